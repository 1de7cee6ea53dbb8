#pragma once
// The one buffer every serial frame is built in and every answer collected in.

#include <array>
#include <cstdint>

#include "link/RequestLedger.h"

namespace pel {

struct FrameBuf {
  static constexpr int kRxSize = 180;
  static constexpr int kTxSize = 180;

  std::array<uint8_t, kRxSize + kTxSize> bytes{};
  uint8_t TxLen = 0;    // TxBuf bytes to write when the page handler returns
  uint8_t RxStart = 0;  // RxBuf position at which the next read appends
  uint8_t RxLen = 0;    // RxBuf position after the last read

  // The requests on the line still waiting for their answers, and whether
  // the answer this tick read belongs to one of them rather than to the
  // request in TxBuf (settled once per tick, see SettleAnswer).
  RequestLedger ledger;
  bool RxAnswersEarlier = false;

  uint8_t* RxBuf() { return bytes.data(); }
  const uint8_t* RxBuf() const { return bytes.data(); }
  uint8_t* TxBuf() { return bytes.data() + kRxSize; }
  const uint8_t* TxBuf() const { return bytes.data() + kRxSize; }
};

}  // namespace pel
