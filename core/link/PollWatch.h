#pragma once
// What the poll cycle tells an onlooker (the run counters, the line
// monitor): a run has begun, an answer has been judged, a frame has gone
// out. An onlooker only watches; it changes nothing in the cycle.

#include <cstddef>
#include <cstdint>

#include "link/AnswerVerdict.h"

namespace pel {

class PollWatch {
 public:
  virtual ~PollWatch() = default;
  virtual void OnRunStart() = 0;
  // Every answer a read brought has been judged against the request sent
  // last, in the order they came; a request that got nothing by the tick
  // after it went out is judged NoAnswer once. `answer` holds the `length`
  // bytes judged (none for NoAnswer): an exception answer carries its code.
  virtual void OnAnswerJudged(AnswerVerdict verdict, const uint8_t* answer, size_t length) = 0;
  virtual void OnFrameSent(const uint8_t* bytes, size_t length) = 0;
};

}  // namespace pel
