#include "link/AnswerVerdict.h"

#include "link/ModbusCodec.h"

namespace pel {
namespace {

bool CrcGood(const uint8_t* bytes, size_t covered) {
  return Crc16(bytes, covered) == (bytes[covered] << 8 | bytes[covered + 1]);
}

}  // namespace

bool IsModbusRequest(const uint8_t* b, size_t length) {
  if (length != 8 || !(b[1] == 3 || b[1] == 4 || b[1] == 6)) return false;
  return CrcGood(b, 6);
}

AnswerVerdict JudgeAnswer(const FrameBuf& frame, const uint8_t* request) {
  const uint8_t* rx = frame.RxBuf();
  const size_t got = frame.RxLen;
  if (got == 0) return AnswerVerdict::NoAnswer;
  if (WholeAnswer(frame)) {
    if (!FitsRequest(rx, request))
      return rx[0] != request[0] ? AnswerVerdict::Address : AnswerVerdict::Function;
    return frame.RxAnswersEarlier ? AnswerVerdict::Late : AnswerVerdict::Accepted;
  }
  // An exception answer: slave, function with its top bit, code, check bytes.
  if (got >= 2 && (rx[1] & 0x80)) {
    if (got != 5) return AnswerVerdict::Length;
    if (!CrcGood(rx, 3)) return AnswerVerdict::Crc;
    if (rx[0] != request[0]) return AnswerVerdict::Address;
    return (rx[1] & 0x7F) == request[1] ? AnswerVerdict::Exception : AnswerVerdict::Function;
  }
  // The length the answer's own bytes promise: the echo of a write, or a
  // read's byte count with slave, function and check bytes around it.
  size_t shape = 8;
  if (got >= 3 && rx[1] != 6 && rx[1] != 16) shape = static_cast<size_t>(rx[2]) + 5;
  if (got != shape || shape > FrameBuf::kRxSize) return AnswerVerdict::Length;
  return AnswerVerdict::Crc;
}

}  // namespace pel
