#include "firmware/BinaryImageReader.h"

#include <cstring>

namespace pel {

BinaryImageReader::BinaryImageReader(FwImage& fw) : fw_(fw) {
  fw_.bytes.fill(0xFF);
  fw_.FwImageSize = 0;
}

PieceResult BinaryImageReader::Feed(const uint8_t* data, size_t length) {
  if (failed_) return PieceResult::Failed;
  if (length > kFwImageCapacity - fw_.FwImageSize) {
    failed_ = true;
    return PieceResult::Failed;
  }
  std::memcpy(fw_.bytes.data() + fw_.FwImageSize, data, length);
  fw_.FwImageSize += static_cast<uint32_t>(length);
  return PieceResult::More;
}

bool BinaryImageReader::Finish() {
  return !failed_ && fw_.FwImageSize >= kMinLength;
}

bool ReadBinaryImage(const std::string& path, FwImage& fw) {
  BinaryImageReader reader(fw);
  const FileReadResult r = ReadFileInPieces(
      path, [&reader](const uint8_t* data, size_t n) { return reader.Feed(data, n); });
  if (r == FileReadResult::Failed || r == FileReadResult::ReadFailed) return false;
  return reader.Finish();
}

}  // namespace pel
