#include "firmware/FwChecksum.h"

#include <algorithm>

namespace pel {

void ComputeFwChecksum(FwImage& fw) {
  // The size may come from a peer's header as well as from our own readers.
  const uint32_t size = std::min(fw.FwImageSize, kFwImageCapacity);
  uint8_t sum = 0;
  for (uint32_t i = 0; i < size; ++i) {
    if (i >= kFwSkipStart && i < kFwSkipEnd) {
      i = kFwSkipEnd - 1;
      continue;
    }
    sum = static_cast<uint8_t>(sum + fw.bytes[i]);
  }
  fw.FwChecksum = static_cast<uint8_t>(0xFF - sum);
}

}  // namespace pel
