#pragma once
// The buffer a poll cycle builds its frames in and collects its answers in.

#include <array>
#include <cstdint>

namespace pel {

struct FrameBuf {
  static constexpr int kRxSize = 180;
  static constexpr int kTxSize = 180;

  std::array<uint8_t, kRxSize + kTxSize> bytes{};
  uint8_t TxLen = 0;    // TxBuf bytes to write when the page handler returns
  uint8_t RxStart = 0;  // RxBuf position at which the next read appends
  uint8_t RxLen = 0;    // RxBuf position after the last read

  // The answer this tick read belongs to an earlier request than the one in
  // TxBuf (the poll cycle settles it each tick).
  bool RxAnswersEarlier = false;

  uint8_t* RxBuf() { return bytes.data(); }
  const uint8_t* RxBuf() const { return bytes.data(); }
  uint8_t* TxBuf() { return bytes.data() + kRxSize; }
  const uint8_t* TxBuf() const { return bytes.data() + kRxSize; }
};

}  // namespace pel
