#pragma once
// Whether RxBuf holds the answer to the request left in TxBuf.

#include "link/FrameBuf.h"
#include "link/ModbusCodec.h"

namespace pel {

// An answer with the request's function code (so an exception answer is not
// one) that arrived whole and with a correct CRC.
inline bool AnswersRequest(const FrameBuf& frame) {
  return frame.RxBuf()[1] == frame.TxBuf()[1] && CheckAnswer(frame);
}

// The same for a read of `registerCount` registers, which must also carry
// every register asked for: a shorter answer leaves nothing to show.
inline bool AnswersRead(const FrameBuf& frame, int registerCount) {
  return AnswersRequest(frame) && frame.RxBuf()[2] >= 2 * registerCount;
}

}  // namespace pel
