/*
 * Sorts out what a read brought in after a Modbus request. SplitAnswers cuts the bytes into
 * answers by their own shape, and JudgeAnswer gives one answer its verdict. Its tests run from
 * whole answers through exception answers to damaged ones, so a later reason is reached once the
 * earlier ones are ruled out. No state is kept here.
 */
#include "link/AnswerVerdict.h"

#include "link/ModbusCodec.h"
#include "link/ModbusFunction.h"
#include "link/RequestLedger.h"

namespace pel {
namespace {

// Needs covered + 2 readable bytes; the first check byte is compared as the high half.
bool CrcGood(const uint8_t* bytes, size_t covered) {
  return Crc16(bytes, covered) == (bytes[covered] << 8 | bytes[covered + 1]);
}

}  // namespace

bool IsModbusRequest(const uint8_t* b, size_t length) {
  if (length != 8 ||
      !(b[1] == fn::kReadHolding || b[1] == fn::kReadInput || b[1] == fn::kWriteSingle))
    return false;
  return CrcGood(b, 6);
}

AnswerVerdict JudgeAnswer(const FrameBuf& frame, const uint8_t* request) {
  return JudgeAnswer(frame.RxBuf(), frame.RxLen, request, frame.RxAnswersEarlier);
}

AnswerVerdict JudgeAnswer(const uint8_t* rx, size_t got, const uint8_t* request,
                          bool answersEarlier) {
  if (got == 0) return AnswerVerdict::NoAnswer;
  if (WholeAnswer(rx, got)) {
    if (!FitsRequest(rx, request))
      return rx[0] != request[0] ? AnswerVerdict::Address : AnswerVerdict::Function;
    return answersEarlier ? AnswerVerdict::Late : AnswerVerdict::Accepted;
  }
  // An exception answer: slave, function with its top bit, code, check bytes.
  if (got >= 2 && (rx[1] & fn::kExceptionBit)) {
    if (got != 5) return AnswerVerdict::Length;
    if (!CrcGood(rx, 3)) return AnswerVerdict::Crc;
    if (rx[0] != request[0]) return AnswerVerdict::Address;
    return (rx[1] & 0x7F) == request[1] ? AnswerVerdict::Exception : AnswerVerdict::Function;
  }
  // The length the answer's own bytes promise: the echo of a write, or a
  // read's byte count with slave, function and check bytes around it.
  size_t shape = 8;
  // With fewer than three bytes the shape stays 8, so the verdict is Length; a byte count of 4
  // promises 4 + 5 = 9 bytes.
  if (got >= 3 && rx[1] != fn::kWriteSingle && rx[1] != fn::kWriteMultiple)
    shape = static_cast<size_t>(rx[2]) + 5;
  if (got != shape || shape > FrameBuf::kRxSize) return AnswerVerdict::Length;
  return AnswerVerdict::Crc;
}

size_t SplitAnswers(const uint8_t* bytes, size_t length, AnswerPiece* pieces, size_t capacity) {
  size_t count = 0;
  size_t at = 0;
  while (at < length && count < capacity) {
    const uint8_t* b = bytes + at;
    const size_t left = length - at;
    size_t shape = 0;
    if (left >= 5 && (b[1] & fn::kExceptionBit) != 0) {
      shape = CrcGood(b, 3) ? 5 : 0;
    } else if (WholeAnswer(b, left)) {
      shape = b[1] == fn::kWriteSingle || b[1] == fn::kWriteMultiple ? 8 : b[2] + 5u;
    }
    // Without a confirmed shape the start of a next answer is unknown, so the rest stays one
    // piece.
    if (shape == 0) {
      pieces[count++] = {at, left, false};
      break;
    }
    pieces[count++] = {at, shape, true};
    at += shape;
  }
  return count;
}

}  // namespace pel
