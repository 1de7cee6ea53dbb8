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
// The same for the `got` bytes of one answer at `rx`; `answersEarlier` when
// the poll cycle found it answers an earlier request.
AnswerVerdict JudgeAnswer(const uint8_t* rx, size_t got, const uint8_t* request,
                          bool answersEarlier);

// One answer in the bytes of a read: where it starts, how long it is, and
// whether it is whole with a correct CRC. A read may bring several answers
// one after another (a late one, then the one asked for).
struct AnswerPiece {
  size_t start = 0;
  size_t length = 0;
  bool whole = false;
};
// Splits the `length` bytes of a read into the whole answers they hold one
// after another, by each answer's own shape; what follows the last whole
// answer (damaged, cut short or noise) is one last piece that is not whole.
// Returns the number of pieces, at most `capacity`.
size_t SplitAnswers(const uint8_t* bytes, size_t length, AnswerPiece* pieces, size_t capacity);

// True for an eight-byte Modbus request of a function the tool speaks with
// good check bytes: only such requests have answers that can be judged. The
// loaders' and service frames have dialogues of their own.
bool IsModbusRequest(const uint8_t* bytes, size_t length);

}  // namespace pel
