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
void BuildRequest(FrameBuf& frame, uint8_t address, uint8_t function, uint16_t reg, uint16_t value);

// True when RxBuf holds one whole answer with a correct CRC, within the bytes
// that arrived (RxLen), that answers the request in TxBuf: the same slave,
// for a read the same function and byte count, for a write its echo; and not
// the late answer of an earlier request (the poll cycle settles that).
bool CheckAnswer(const FrameBuf& frame);

// True when RxBuf holds one whole answer with a correct CRC, whatever it
// answers, within the RxLen bytes that arrived.
bool WholeAnswer(const FrameBuf& frame);
// The same for the `received` bytes at `rx`.
bool WholeAnswer(const uint8_t* rx, size_t received);

// Register k of a read answer, high byte first.
inline uint16_t AnswerRegister(const FrameBuf& frame, int k) {
  return static_cast<uint16_t>(frame.RxBuf()[3 + 2 * k] << 8 | frame.RxBuf()[4 + 2 * k]);
}

}  // namespace pel
