/*
 * Holds a code that starts as the default, is replaced only as a whole once checked, is read out
 * two characters per register, and is overwritten on destruction.
 */
#include "pages/UnlockCode.h"

namespace pel {

const char kDefaultUnlockCode[UnlockCode::kLength + 1] = "PEL135";

void WipeSecret(char* bytes, size_t length) {
  // Volatile writes stay even though the buffer is not read again.
  volatile char* p = bytes;
  for (size_t i = 0; i < length; ++i) p[i] = 0;
}

UnlockCode::UnlockCode() {
  Reset();
}

UnlockCode::~UnlockCode() {
  WipeSecret(chars_.data(), chars_.size());
}

bool UnlockCode::Acceptable(std::string_view code) {
  if (code.size() != kLength) return false;
  for (const char ch : code)
    if (ch < 0x20 || ch > 0x7E) return false;
  return true;
}

bool UnlockCode::Set(std::string_view code) {
  if (!Acceptable(code)) return false;
  for (size_t i = 0; i < kLength; ++i) chars_[i] = code[i];
  return true;
}

void UnlockCode::Reset() {
  for (size_t i = 0; i < kLength; ++i) chars_[i] = kDefaultUnlockCode[i];
}

uint16_t UnlockCode::Register(int k) const {
  // The cast to uint8_t prevents sign extension. k runs from 0 to 2; the pair 'A', 'B' gives
  // 0x4142.
  const auto hi = static_cast<uint8_t>(chars_[static_cast<size_t>(2 * k)]);
  const auto lo = static_cast<uint8_t>(chars_[static_cast<size_t>(2 * k + 1)]);
  return static_cast<uint16_t>(hi << 8 | lo);
}

}  // namespace pel
