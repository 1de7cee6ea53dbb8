/*
 * Copies a raw binary file into the image piece after piece, with FwImageSize as both write
 * position and final length. ReadFileWith calls Feed until the file ends or a piece is refused,
 * and Finish after a complete read.
 */
#include "firmware/BinaryImageReader.h"

#include <cstring>

namespace pel {

BinaryImageReader::BinaryImageReader(FwImage& fw) : fw_(fw) {
  fw_.bytes.fill(0xFF);
  fw_.FwImageSize = 0;
}

PieceResult BinaryImageReader::Feed(const uint8_t* data, size_t length) {
  if (failure_.cause != FwFileCause::None) return PieceResult::Failed;
  // Compared with the room left, not as a sum, so a huge length cannot wrap round the check.
  if (length > kFwImageCapacity - fw_.FwImageSize) {
    failure_ = {0, FwFileCause::BeyondImage};
    return PieceResult::Failed;
  }
  std::memcpy(fw_.bytes.data() + fw_.FwImageSize, data, length);
  fw_.FwImageSize += static_cast<uint32_t>(length);
  return PieceResult::More;
}

bool BinaryImageReader::Finish() {
  if (failure_.cause != FwFileCause::None) return false;
  if (fw_.FwImageSize < kMinLength) failure_ = {0, FwFileCause::TooShort};
  return failure_.cause == FwFileCause::None;
}

bool ReadBinaryImage(const std::string& path, FwImage& fw) {
  FwFileFailure why;
  return ReadBinaryImage(path, fw, why);
}

bool ReadBinaryImage(const std::string& path, FwImage& fw, FwFileFailure& why) {
  BinaryImageReader reader(fw);
  return ReadFileWith(path, reader, why);
}

}  // namespace pel
