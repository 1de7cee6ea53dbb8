#pragma once
// Answers with their Modbus CRC, computed bit by bit (reflected 0xA001, start
// 0xFFFF), low byte first on the wire: another way than the codec's byte
// tables, so a test's frames do not come from the code under test.

#include <cstdint>
#include <vector>

namespace pel::test {

inline std::vector<uint8_t> WithBitwiseCrc(std::vector<uint8_t> b) {
  uint16_t crc = 0xFFFF;
  for (uint8_t byte : b) {
    crc ^= byte;
    for (int i = 0; i < 8; ++i)
      crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0xA001) : crc >> 1;
  }
  b.push_back(static_cast<uint8_t>(crc & 0xFF));
  b.push_back(static_cast<uint8_t>(crc >> 8));
  return b;
}

}  // namespace pel::test
