#pragma once
// Hex digits of the text firmware files, either case. Any other character in
// a digit position reads as 0, as the inverters' build tools have always been
// read, except a line end: that marks the record as cut short.

#include <array>
#include <cstdint>

namespace pel {

// Set in a digit's table value when the character ends a line.
constexpr uint8_t kLineEndDigit = 0x10;

constexpr std::array<uint8_t, 256> MakeRecordDigitTable() {
  std::array<uint8_t, 256> t{};
  for (int c = '0'; c <= '9'; ++c) t[c] = static_cast<uint8_t>(c - '0');
  for (int c = 'A'; c <= 'F'; ++c) t[c] = static_cast<uint8_t>(c - 'A' + 10);
  for (int c = 'a'; c <= 'f'; ++c) t[c] = static_cast<uint8_t>(c - 'a' + 10);
  t['\r'] = kLineEndDigit;
  t['\n'] = kLineEndDigit;
  return t;
}

// Value (0..15) of each character, or kLineEndDigit.
inline constexpr std::array<uint8_t, 256> kRecordDigits = MakeRecordDigitTable();

}  // namespace pel
