#pragma once
// The body shared by the firmware reader fuzz targets: the first input byte
// chooses the piece size (0: all at once), the rest is the file. Any write
// outside the image trips the bounds checks these targets are built with,
// and the result must be what the plain whole-file decoder of the tests makes
// of the same file: the same image and figures, or the same refusal.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "firmware/FilePieces.h"
#include "firmware/FwChecksum.h"
#include "firmware/FwFileFailure.h"
#include "firmware/FwImage.h"
#include "support/FirmwareDecoder.h"

namespace pel::fuzz {

// What a reader's result is judged by: S-records give the loaded length in
// FwOffset, HEX in FwImageSize with its base address, binary in FwImageSize.
enum class Figures { SRecord, IntelHex, Binary };

template <typename Reader>
bool FeedInPieces(const uint8_t* data, size_t size, size_t piece, FwImage& fw, FwFileFailure& why) {
  Reader reader(fw);
  for (size_t at = 0; at < size; at += piece) {
    const size_t n = size - at < piece ? size - at : piece;
    const PieceResult r = reader.Feed(data + at, n);
    if (r == PieceResult::Failed) {
      why = reader.Failure();
      return false;
    }
    if (r == PieceResult::Done) break;
  }
  const bool ok = reader.Finish();
  why = reader.Failure();
  return ok;
}

[[noreturn]] inline void Mismatch(const char* what, const FwFileFailure& ours,
                                  const FwFileFailure& plain) {
  std::fprintf(stderr, "reader and plain decoder differ in %s: \"%s\" against \"%s\"\n", what,
               DescribeFwFileFailure(ours).c_str(), DescribeFwFileFailure(plain).c_str());
  std::abort();
}

template <typename Reader>
int FeedReader(const uint8_t* data, size_t size, Figures figures,
               bool (*decode)(const std::string&, FwImage&, FwFileFailure&)) {
  static auto fw = std::make_unique<FwImage>();
  static auto plain = std::make_unique<FwImage>();
  if (size == 0) return 0;
  const size_t piece = data[0] == 0 ? size : data[0];
  ++data;
  --size;
  FwFileFailure why, plainWhy;
  const bool ok = FeedInPieces<Reader>(data, size, piece, *fw, why);
  if (fw->FwOffset > kFwImageCapacity || fw->FwImageSize > kFwImageCapacity) std::abort();
  if (ok) ComputeFwChecksum(*fw);

  const bool plainOk =
      decode(std::string(reinterpret_cast<const char*>(data), size), *plain, plainWhy);
  if (ok != plainOk || why != plainWhy) Mismatch("the result", why, plainWhy);
  if (!ok) return 0;
  if (fw->bytes != plain->bytes) Mismatch("the image", why, plainWhy);
  const bool same = figures == Figures::SRecord ? fw->FwOffset == plain->FwOffset
                                                : fw->FwImageSize == plain->FwImageSize &&
                                                      (figures == Figures::Binary ||
                                                       fw->FwBaseAddress == plain->FwBaseAddress);
  if (!same) Mismatch("the figures", why, plainWhy);
  return 0;
}

}  // namespace pel::fuzz
