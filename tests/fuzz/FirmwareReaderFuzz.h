#pragma once
// The body shared by the firmware reader fuzz targets: the first input byte
// chooses the piece size (0: all at once), the rest is the file. Any write
// outside the image trips the bounds checks these targets are built with.

#include <cstdint>
#include <cstdlib>
#include <memory>

#include "firmware/FilePieces.h"
#include "firmware/FwChecksum.h"
#include "firmware/FwImage.h"

namespace pel::fuzz {

template <typename Reader>
int FeedReader(const uint8_t* data, size_t size) {
  static auto fw = std::make_unique<FwImage>();
  if (size == 0) return 0;
  const size_t piece = data[0] == 0 ? size : data[0];
  ++data;
  --size;
  Reader reader(*fw);
  bool ok = true;
  for (size_t at = 0; at < size; at += piece) {
    const size_t n = size - at < piece ? size - at : piece;
    const PieceResult r = reader.Feed(data + at, n);
    if (r == PieceResult::Failed) {
      ok = false;
      break;
    }
    if (r == PieceResult::Done) break;
  }
  if (ok) ok = reader.Finish();
  if (fw->FwOffset > kFwImageCapacity || fw->FwImageSize > kFwImageCapacity) std::abort();
  if (ok) ComputeFwChecksum(*fw);
  return 0;
}

}  // namespace pel::fuzz
