#pragma once
// Modbus RTU: the CRC, the eight-byte request and the check of an answer.
// Nothing here allocates.

#include <cstddef>
#include <cstdint>

#include "link/FrameBuf.h"

namespace pel {

// CRC-16/MODBUS over bytes [0, length). The high half of the result is the
// byte sent first, the low half the byte sent second.
uint16_t Crc16(const uint8_t* source, size_t length);

// Leaves address, function, register, value and CRC in TxBuf; TxLen = 8.
void BuildRequest(FrameBuf& frame, uint8_t address, uint8_t function, uint16_t reg,
                  uint16_t value);

// True when RxBuf holds one whole answer with a correct CRC. Compares neither
// the address nor the function with the request.
bool CheckAnswer(const FrameBuf& frame);

// Register k of a read answer, high byte first.
inline uint16_t AnswerRegister(const FrameBuf& frame, int k) {
  return static_cast<uint16_t>(frame.RxBuf()[3 + 2 * k] << 8 | frame.RxBuf()[4 + 2 * k]);
}

}  // namespace pel
