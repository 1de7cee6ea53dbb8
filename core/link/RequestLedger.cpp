#include "link/RequestLedger.h"

#include <algorithm>
#include <cstring>

namespace pel {

bool FitsRequest(const uint8_t* answer, const uint8_t* request) {
  if (answer[0] != request[0]) return false;
  const uint8_t function = request[1];
  if (function == 3 || function == 4) {
    const uint32_t count = static_cast<uint32_t>(request[4] << 8 | request[5]);
    return answer[1] == function && answer[2] == 2 * count;
  }
  if (function == 6) return answer[1] == 6 && std::memcmp(answer, request, 6) == 0;
  return true;
}

void RequestLedger::Clear() {
  count_ = 0;
  answersLate_ = true;
}

void RequestLedger::OnTick() {
  ++tick_;
  // On a line that answers within a tick, what was not answered by now was lost.
  const uint32_t wait = answersLate_ ? kWaitTicks : 1;
  size_t expired = 0;
  while (expired < count_ && tick_ - waiting_[expired].tick > wait) ++expired;
  Forget(expired);
}

void RequestLedger::OnSent(const uint8_t* request, size_t length) {
  if (length != 8) return;
  if (count_ == kCapacity) Forget(1);
  Sent& s = waiting_[count_++];
  std::copy(request, request + 8, s.bytes.begin());
  s.tick = tick_;
}

bool RequestLedger::AnswersEarlierRequest(const uint8_t* answer, const uint8_t* latest) {
  for (size_t i = 0; i < count_; ++i) {
    const uint8_t* fitting = waiting_[i].bytes.data();
    if (!FitsRequest(answer, fitting)) continue;
    // The copies of a resent request that follow it fit as well.
    size_t last = i;
    while (last + 1 < count_ && std::memcmp(waiting_[last + 1].bytes.data(), fitting, 8) == 0)
      ++last;
    // A request sent once tells how this line answers: within a tick, or later.
    if (last == i) answersLate_ = tick_ - waiting_[i].tick >= 2;
    const bool earlier = std::memcmp(fitting, latest, 8) != 0;
    // Requests before the answered one will not be answered any more: the
    // line answers in order. Of a resent request's copies, on a line that
    // answers within a tick the answer is the newest one's and the others
    // were lost; on a line that answers late it is the oldest one's and the
    // newer copies' answers are still to come.
    Forget(answersLate_ ? i + 1 : last + 1);
    return earlier;
  }
  return false;
}

void RequestLedger::OnDamagedAnswer(const uint8_t* answer, size_t length) {
  if (count_ == 0 || length < 2) return;
  const uint8_t* oldest = waiting_[0].bytes.data();
  const uint8_t function = oldest[1];
  size_t answerLength = 8;  // the echo of a write
  if (function == 3 || function == 4)
    answerLength = 2 * static_cast<size_t>(oldest[4] << 8 | oldest[5]) + 5;
  const bool exception = length == 5 && answer[1] == (function | 0x80);
  if (length == answerLength || exception) Forget(1);
}

void RequestLedger::Forget(size_t n) {
  if (n == 0) return;
  std::move(waiting_.begin() + static_cast<std::ptrdiff_t>(n),
            waiting_.begin() + static_cast<std::ptrdiff_t>(count_), waiting_.begin());
  count_ -= n;
}

}  // namespace pel
