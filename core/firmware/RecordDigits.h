#pragma once
// Hex digits of the text firmware files: only "0".."9" and "A".."F" count;
// any other character in a digit position reads as 0, as the inverters'
// build tools have always been read.

#include <cstdint>

namespace pel {

constexpr uint8_t RecordDigit(uint8_t c) {
  if (c >= '0' && c <= '9') return static_cast<uint8_t>(c - '0');
  if (c >= 'A' && c <= 'F') return static_cast<uint8_t>(c - 'A' + 10);
  return 0;
}

}  // namespace pel
