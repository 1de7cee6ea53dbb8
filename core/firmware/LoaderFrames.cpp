/*
 * Builds the loaders' request frames in the transmit part of a FrameBuf and recognises their
 * acknowledgements in the receive part. Each builder adds length, command and sum and sets TxLen.
 * A check that finds only a correct beginning returns false and sets RxStart, so that later bytes
 * join it.
 */
#include "firmware/LoaderFrames.h"

#include <cstring>

namespace pel {
namespace {

// The last two bytes follow BuildLoaderFrame's sum rule: 0x0A + 0x00 + 0x4F = 0x0059.
constexpr uint8_t kHexAck[5] = {0x0A, 0x00, hexcmd::kAck, 0x00, 0x59};

}  // namespace

void BuildLoaderFrame(FrameBuf& frame, uint8_t command, uint8_t length) {
  uint8_t* tx = frame.TxBuf();
  tx[0] = 0x0A;
  tx[1] = length;
  tx[2] = command;
  uint32_t sum = 0;
  for (int i = 0; i < length + 3; ++i) sum += tx[i];
  tx[length + 3] = static_cast<uint8_t>(sum >> 8);
  tx[length + 4] = static_cast<uint8_t>(sum);
  // Three bytes stand before the payload and two after it; above a `length` of 250 the 8-bit TxLen
  // would wrap.
  frame.TxLen = static_cast<uint8_t>(length + 5);
}

bool CheckLoaderAck(FrameBuf& frame) {
  const uint8_t n = frame.RxLen;
  if (n == 0 || n > sizeof kHexAck) return false;
  if (std::memcmp(frame.RxBuf(), kHexAck, n) != 0) return false;
  if (n == sizeof kHexAck) return true;
  frame.RxStart = n;  // the rest comes with a later tick
  return false;
}

void BuildBinShortFrame(FrameBuf& frame, uint8_t command, const uint8_t* payload, uint8_t length) {
  uint8_t* tx = frame.TxBuf();
  // Without a payload n is 3: kReady goes out as 03 40 40.
  const uint8_t n = static_cast<uint8_t>(length + 3);
  tx[0] = n;
  tx[2] = command;
  if (length) std::memcpy(tx + 3, payload, length);
  uint8_t sum = 0;
  for (int i = 2; i < n; ++i) sum = static_cast<uint8_t>(sum + tx[i]);
  tx[1] = sum;
  frame.TxLen = n;
}

void BuildBinLongFrame(FrameBuf& frame, uint8_t command, const uint8_t* data, uint8_t length) {
  uint8_t* tx = frame.TxBuf();
  const uint8_t n = static_cast<uint8_t>(length + 3);
  tx[0] = bincmd::kLongFrame;
  tx[1] = n;
  tx[3] = command;
  if (length) std::memcpy(tx + 4, data, length);
  uint8_t sum = 0;
  for (int i = 3; i <= n; ++i) sum = static_cast<uint8_t>(sum + tx[i]);
  tx[2] = sum;
  // n does not count the 0xCC marker, hence one byte more.
  frame.TxLen = static_cast<uint8_t>(n + 1);
}

bool CheckBinAck(FrameBuf& frame) {
  const uint8_t* rx = frame.RxBuf();
  if (frame.RxLen >= 2 && rx[0] == 0x00 && rx[1] == bincmd::kLongFrame) return true;
  if (frame.RxLen == 1 && rx[0] == 0x00) frame.RxStart = 1;
  return false;
}

}  // namespace pel
