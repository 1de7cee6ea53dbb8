/*
 * Picks a reader by the end of the file name, derives block count and sizes from the length it
 * loaded, and computes the checksum last. FwFileKind is set only after a reader succeeds, so it
 * also decides the return value.
 */
#include "firmware/ReadFwFile.h"

#include "firmware/BinaryImageReader.h"
#include "firmware/FwChecksum.h"
#include "firmware/IntelHexReader.h"
#include "firmware/SRecordReader.h"

namespace pel {

bool ReadFwFile(const std::string& path, FwImage& fw, FwFileFailure& why) {
  fw.FwFileKind = fwkind::kNone;
  fw.FwOffset = 0;
  why = {};
  // The last three characters, compared exactly: "x.MOT" is not read.
  const std::string extension = path.size() >= 3 ? path.substr(path.size() - 3) : path;
  if (extension == "mot") {
    if (ParseSRecord(path, fw, why)) {
      fw.FwFileKind = fwkind::kSRecord;
      // Rounds up: one byte past a block boundary adds a block. FwOffset keeps the exact length.
      fw.FwBlockCount = (fw.FwOffset + kFwBlockSize - 1) / kFwBlockSize;
      fw.FwImageSize = fw.FwBlockCount * kFwBlockSize;
    }
  } else if (extension == "hex") {
    if (ParseIntelHex(path, fw, why)) {
      // The HEX reader leaves FwOffset at the start of the last data record; the loaded length
      // must replace it before FwImageSize is rounded up below.
      fw.FwOffset = fw.FwImageSize;
      fw.FwFileKind = fwkind::kIntelHex;
      fw.FwBlockCount = (fw.FwImageSize + kFwBlockSize - 1) / kFwBlockSize;
      fw.FwImageSize = fw.FwBlockCount * kFwBlockSize;
    }
  } else if (extension == "bin") {
    if (ReadBinaryImage(path, fw, why)) {
      fw.FwFileKind = fwkind::kBinary;
      fw.FwBlockCount = (fw.FwImageSize + kFwBinBlockSize - 1) / kFwBinBlockSize;
    }
    fw.FwOffset = fw.FwImageSize;
  } else {
    why = {0, FwFileCause::UnknownKind};
  }
  fw.FwBlockIndex = 0;
  ComputeFwChecksum(fw);
  return fw.FwFileKind != fwkind::kNone;
}

}  // namespace pel
