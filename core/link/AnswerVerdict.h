#pragma once
// Why the poll cycle would take or refuse what a tick's read brought in
// answer to a Modbus request: the same test as CheckAnswer, with the reason
// when it fails.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "link/FrameBuf.h"

namespace pel {

enum class AnswerVerdict : uint8_t {
  Accepted,
  NoAnswer,   // nothing arrived
  Crc,        // check bytes wrong
  Length,     // fewer or more bytes than the answer's own shape says
  Address,    // another slave answered
  Function,   // another function, byte count or echo than the request asks
  Exception,  // the inverter refused the request with an exception code
  Late,       // a whole answer, but to a request sent earlier
};
constexpr size_t kAnswerVerdictCount = 8;

// `request` is the eight-byte request the read answers (usually TxBuf).
AnswerVerdict JudgeAnswer(const FrameBuf& frame, const uint8_t* request);

// True for an eight-byte Modbus request of a function the tool speaks with
// good check bytes: only such requests have answers that can be judged. The
// loaders' and service frames have dialogues of their own.
bool IsModbusRequest(const uint8_t* bytes, size_t length);

}  // namespace pel
