#pragma once
// The function codes the tool speaks on the line, named once.

#include <cstdint>

namespace pel::fn {

constexpr uint8_t kReadHolding = 3;      // read holding registers
constexpr uint8_t kReadInput = 4;        // read input registers
constexpr uint8_t kWriteSingle = 6;      // write single register
constexpr uint8_t kWriteMultiple = 16;   // write multiple registers: answered by a six-byte echo
constexpr uint8_t kExceptionBit = 0x80;  // set in the function of an exception answer

}  // namespace pel::fn
