#pragma once
// What the poll cycle tells an onlooker (the run counters, the line
// monitor): a run has begun, a tick's read has filled RxBuf and been settled
// against the requests waiting, a frame has gone out. An onlooker only
// watches; it changes nothing in the frame buffer.

#include <cstddef>
#include <cstdint>

#include "link/FrameBuf.h"

namespace pel {

class PollWatch {
 public:
  virtual ~PollWatch() = default;
  virtual void OnRunStart() = 0;
  // Called once per tick, after SettleAnswer and before the page judges it;
  // TxBuf still holds the request the read answers.
  virtual void OnAnswerRead(const FrameBuf& frame) = 0;
  virtual void OnFrameSent(const uint8_t* bytes, size_t length) = 0;
};

}  // namespace pel
