#pragma once
// What the S-record and HEX readers share: one record per line, each line
// ended by CR LF, LF or CR, the record's hex-digit pairs decoded into bytes.
// The input may arrive in pieces of any size. A record that lies whole in a
// piece is decoded where it lies; one that straddles pieces is gathered in a
// small carry buffer first, so the digit loop never waits on a piece.
//
// The format (S-record or HEX rules) supplies:
//   kHeadChars            characters before the count byte ("S1", ":")
//   kMaxBytesAfterCount   the most bytes a record has after its count
//   HeadChar(i, c)        may character c stand at head position i?
//   Count(head, count, after)   checks the count, gives the bytes after it
//   Record(head, bytes, n, why) one whole record, bytes[0] its count and
//                         n = 1 + after: Next, End (the read is complete)
//                         or Failed with `why`

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "firmware/FilePieces.h"
#include "firmware/FwFileFailure.h"
#include "firmware/RecordDigits.h"

namespace pel {

enum class RecordStep : uint8_t { Next, End, Failed };

template <typename Format>
class RecordLexer {
 public:
  PieceResult Feed(const uint8_t* data, size_t length, Format& format);
  // The end of the input; false when it stopped inside a record or earlier
  // input was refused.
  bool Finish();
  // Refuses the file at `line` (0: no line applies).
  bool Refuse(FwFileCause cause, uint32_t line);

  // The format's end record was read: what follows it is never looked at.
  bool Ended() const { return state_ == State::Ended; }
  uint32_t Line() const { return line_; }
  const FwFileFailure& Failure() const { return failure_; }

 private:
  enum class State : uint8_t { RecordStart, AfterRecord, AfterCr, Ended, Failed };

  static constexpr size_t kMaxRecordChars =
      Format::kHeadChars + 2 + 2 * Format::kMaxBytesAfterCount;

  // Reads one record from the `available` characters at `p`. Returns the
  // characters it used; 0 when they are not all there yet (needed_ says how
  // many are) or the record was refused.
  size_t ScanRecord(const uint8_t* p, size_t available, Format& format);
  size_t Stop(FwFileCause cause) {
    Refuse(cause, line_);
    return 0;
  }

  State state_ = State::RecordStart;
  uint32_t line_ = 1;
  FwFileFailure failure_;
  std::array<uint8_t, kMaxRecordChars> carry_{};
  size_t carried_ = 0;
  size_t needed_ = 0;
};

template <typename Format>
PieceResult RecordLexer<Format>::Feed(const uint8_t* data, size_t length, Format& format) {
  if (state_ == State::Ended) return PieceResult::Done;
  if (state_ == State::Failed) return PieceResult::Failed;
  const uint8_t* p = data;
  const uint8_t* const end = data + length;

  // First the record begun in an earlier piece, taking from this one only
  // the characters it still lacks.
  while (carried_ != 0) {
    const size_t take = std::min(needed_ - carried_, static_cast<size_t>(end - p));
    std::memcpy(carry_.data() + carried_, p, take);
    carried_ += take;
    p += take;
    const size_t used = ScanRecord(carry_.data(), carried_, format);
    if (state_ == State::Failed) return PieceResult::Failed;
    if (used != 0) {
      carried_ = 0;
    } else if (p == end) {
      return PieceResult::More;
    }
  }

  while (p < end) {
    switch (state_) {
      case State::RecordStart: {
        const size_t available = static_cast<size_t>(end - p);
        const size_t used = ScanRecord(p, available, format);
        if (state_ == State::Failed) return PieceResult::Failed;
        if (used == 0) {
          std::memcpy(carry_.data(), p, available);  // shorter than a record
          carried_ = available;
          return PieceResult::More;
        }
        p += used;
        break;
      }
      case State::AfterRecord:
        if (*p == '\r') {
          state_ = State::AfterCr;
        } else if (*p == '\n') {
          state_ = State::RecordStart;
        } else {
          Refuse(FwFileCause::CharactersAfter, line_);
          return PieceResult::Failed;
        }
        ++line_;
        ++p;
        break;
      case State::AfterCr:
        if (*p == '\n') ++p;  // CR LF; a CR alone ends the line as well
        state_ = State::RecordStart;
        break;
      case State::Ended:
        return PieceResult::Done;
      case State::Failed:
        return PieceResult::Failed;
    }
  }
  return state_ == State::Ended ? PieceResult::Done : PieceResult::More;
}

template <typename Format>
size_t RecordLexer<Format>::ScanRecord(const uint8_t* p, size_t available, Format& format) {
  constexpr size_t kHead = Format::kHeadChars;
  const size_t head = std::min(available, kHead);
  for (size_t i = 0; i < head; ++i)
    if (!format.HeadChar(i, p[i])) return Stop(FwFileCause::NotARecord);
  if (available < kHead + 2) {
    needed_ = kHead + 2;
    return 0;
  }
  const uint8_t countHigh = kRecordDigits[p[kHead]];
  const uint8_t countLow = kRecordDigits[p[kHead + 1]];
  if ((countHigh | countLow) & kLineEndDigit) return Stop(FwFileCause::Truncated);
  uint8_t bytes[1 + Format::kMaxBytesAfterCount];
  bytes[0] = static_cast<uint8_t>(countHigh << 4 | countLow);
  size_t after = 0;
  FwFileCause why = format.Count(p, bytes[0], after);
  if (why != FwFileCause::None) return Stop(why);
  const size_t chars = kHead + 2 + 2 * after;
  if (available < chars) {
    needed_ = chars;
    return 0;
  }

  // The hot loop: locals only, one table look-up per digit.
  const uint8_t* digits = p + kHead + 2;
  uint8_t lineEnds = 0;
  for (size_t i = 0; i < after; ++i) {
    const uint8_t high = kRecordDigits[digits[2 * i]];
    const uint8_t low = kRecordDigits[digits[2 * i + 1]];
    lineEnds = static_cast<uint8_t>(lineEnds | high | low);
    bytes[1 + i] = static_cast<uint8_t>(high << 4 | (low & 0x0F));
  }
  if (lineEnds & kLineEndDigit) return Stop(FwFileCause::Truncated);

  switch (format.Record(p, bytes, 1 + after, why)) {
    case RecordStep::Next:
      state_ = State::AfterRecord;
      return chars;
    case RecordStep::End:
      state_ = State::Ended;
      return chars;
    case RecordStep::Failed:
      break;
  }
  return Stop(why);
}

template <typename Format>
bool RecordLexer<Format>::Finish() {
  if (state_ == State::Failed) return false;
  if (carried_ != 0) return Refuse(FwFileCause::Truncated, line_);
  return true;
}

template <typename Format>
bool RecordLexer<Format>::Refuse(FwFileCause cause, uint32_t line) {
  state_ = State::Failed;
  failure_ = {line, cause};
  return false;
}

}  // namespace pel
