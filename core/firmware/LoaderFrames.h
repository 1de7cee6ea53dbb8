#pragma once
// The frames of the HEX and binary loaders, built in TxBuf, and the checks of
// their acknowledgements in RxBuf (which may arrive in pieces).

#include <cstddef>
#include <cstdint>

#include "link/FrameBuf.h"

namespace pel {

// HEX loader commands.
namespace hexcmd {
constexpr uint8_t kPrepare = 'F';
constexpr uint8_t kErase = 'W';
constexpr uint8_t kStart = 'S';
constexpr uint8_t kData = 'D';
constexpr uint8_t kEnd = 'E';
constexpr uint8_t kAck = 'O';
}  // namespace hexcmd

// Binary loader commands.
namespace bincmd {
constexpr uint8_t kErase = 0x20;
constexpr uint8_t kHeader = 0x21;
constexpr uint8_t kNext = 0x23;
constexpr uint8_t kBlock = 0x24;
constexpr uint8_t kEnd = 0x25;
constexpr uint8_t kReady = 0x40;
constexpr uint8_t kLongFrame = 0xCC;
}  // namespace bincmd

// HEX frame around the `length` payload bytes already at TxBuf[3..]:
// 0x0A, length, command, payload, 16-bit sum of all before it, high byte first.
void BuildLoaderFrame(FrameBuf& frame, uint8_t command, uint8_t length);
// True when exactly the acknowledgement 0A 00 4F 00 59 has been collected.
// A correct beginning of it asks the next tick to append the rest (RxStart).
bool CheckLoaderAck(FrameBuf& frame);

// Binary short frame: length n, 8-bit sum of bytes 2..n-1, command, payload.
void BuildBinShortFrame(FrameBuf& frame, uint8_t command, const uint8_t* payload, uint8_t length);
// Binary long frame: 0xCC, n, 8-bit sum of bytes 3..n, command, data; n = length + 3.
void BuildBinLongFrame(FrameBuf& frame, uint8_t command, const uint8_t* data, uint8_t length);
// True when RxBuf begins with the acknowledgement 00 CC. A lone 00 asks the
// next tick to append the rest.
bool CheckBinAck(FrameBuf& frame);

}  // namespace pel
