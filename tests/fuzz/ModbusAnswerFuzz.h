#pragma once
// Shared by the targets that play the serial line: the CRC as the protocol
// defines it, bit by bit (not the tables under test), and the fix-up that puts
// the right CRC behind an answer, so that mutated inputs keep reaching the
// paths that accept an answer.

#include <cstddef>
#include <cstdint>

namespace pel::fuzz {

// CRC-16/MODBUS; the low byte is sent first.
inline uint16_t BitwiseCrc(const uint8_t* bytes, size_t length) {
  uint16_t crc = 0xFFFF;
  for (size_t i = 0; i < length; ++i) {
    crc ^= bytes[i];
    for (int bit = 0; bit < 8; ++bit)
      crc = static_cast<uint16_t>((crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1);
  }
  return crc;
}

// How many bytes the CRC of the answer at `rx` covers by its function code and
// byte count; 0 for an answer that is refused without one (an exception answer,
// a byte count above 147).
inline size_t CoveredLength(const uint8_t* rx) {
  if (rx[1] == 6 || rx[1] == 16) return 6;
  if (rx[1] > 128 || rx[2] > 147) return 0;
  return rx[2] + 3u;
}

// Writes the right CRC behind the answer at `rx` (which holds at least 152 bytes).
inline void PutCrc(uint8_t* rx) {
  const size_t covered = CoveredLength(rx);
  if (covered == 0) return;
  const uint16_t crc = BitwiseCrc(rx, covered);
  rx[covered] = static_cast<uint8_t>(crc & 0xFF);
  rx[covered + 1] = static_cast<uint8_t>(crc >> 8);
}

}  // namespace pel::fuzz
