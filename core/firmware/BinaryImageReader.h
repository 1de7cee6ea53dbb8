#pragma once
// Raw binary firmware files (".bin"): the file is the image, byte for byte.

#include <cstddef>
#include <cstdint>
#include <string>

#include "firmware/FilePieces.h"
#include "firmware/FwFileFailure.h"
#include "firmware/FwImage.h"

namespace pel {

class BinaryImageReader {
 public:
  // Clears the image to 0xFF and its size to 0.
  explicit BinaryImageReader(FwImage& fw);

  // Refuses a file larger than the image.
  PieceResult Feed(const uint8_t* data, size_t length);
  // True when the file is longer than 2048 bytes; FwImageSize is its length.
  bool Finish();
  const FwFileFailure& Failure() const { return failure_; }

  static constexpr uint32_t kMinLength = 2049;

 private:
  FwImage& fw_;
  FwFileFailure failure_;
};

bool ReadBinaryImage(const std::string& path, FwImage& fw);
// The same, with the reason of a refusal.
bool ReadBinaryImage(const std::string& path, FwImage& fw, FwFileFailure& why);

}  // namespace pel
