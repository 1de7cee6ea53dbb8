#include "link/RequestLedger.h"

#include <algorithm>
#include <cstring>

#include "link/ModbusFunction.h"

namespace pel {
namespace {

uint32_t RegisterCount(const uint8_t* request) {
  return static_cast<uint32_t>(request[4] << 8 | request[5]);
}

bool IsRead(uint8_t function) {
  return function == fn::kReadHolding || function == fn::kReadInput;
}

}  // namespace

bool FitsRequest(const uint8_t* answer, const uint8_t* request) {
  if (answer[0] != request[0]) return false;
  const uint8_t function = request[1];
  if (IsRead(function)) return answer[1] == function && answer[2] == 2 * RegisterCount(request);
  if (function == fn::kWriteSingle)
    return answer[1] == fn::kWriteSingle && std::memcmp(answer, request, 6) == 0;
  return true;
}

bool SameAnswerShape(const uint8_t* a, const uint8_t* b) {
  if (a[0] != b[0] || a[1] != b[1]) return false;
  if (IsRead(a[1])) return RegisterCount(a) == RegisterCount(b);
  // A write is answered by its echo: two writes differ in their answers
  // unless they are the same write.
  return std::memcmp(a, b, 6) == 0;
}

size_t AnswerLength(const uint8_t* request) {
  if (IsRead(request[1])) return 2 * static_cast<size_t>(RegisterCount(request)) + 5;
  return 8;  // the echo of a write
}

void RequestLedger::Clear() {
  count_ = 0;
  haveLatest_ = false;
  slowestMs_ = 0;
}

uint32_t RequestLedger::WaitMs() const {
  return std::max<uint32_t>(kMinWaitMs, 2 * slowestMs_);
}

void RequestLedger::OnTick(uint32_t periodMs) {
  nowMs_ += periodMs;
  const uint32_t wait = WaitMs();
  size_t kept = 0;
  for (size_t i = 0; i < count_; ++i)
    if (nowMs_ - waiting_[i].lastAtMs <= wait) waiting_[kept++] = waiting_[i];
  count_ = kept;
}

void RequestLedger::OnSent(const uint8_t* request, size_t length) {
  if (length != 8) return;
  std::copy(request, request + 8, latest_.begin());
  haveLatest_ = true;
  if (count_ > 0 && std::memcmp(waiting_[count_ - 1].bytes.data(), request, 8) == 0) {
    Sent& s = waiting_[count_ - 1];
    ++s.copies;
    s.lastAtMs = nowMs_;
    return;
  }
  if (count_ == kCapacity) Forget(1);
  Sent& s = waiting_[count_++];
  std::copy(request, request + 8, s.bytes.begin());
  s.lastAtMs = nowMs_;
  s.copies = 1;
}

RequestLedger::Owner RequestLedger::Settle(const uint8_t* answer, size_t length) {
  const bool exception = length == 5 && (answer[1] & fn::kExceptionBit) != 0;
  for (size_t i = 0; i < count_; ++i) {
    const uint8_t* asked = waiting_[i].bytes.data();
    const bool fits = exception
                          ? answer[0] == asked[0] && (answer[1] & ~fn::kExceptionBit) == asked[1]
                          : FitsRequest(answer, asked);
    if (!fits) continue;
    // The line answers in order: requests before this one will not be
    // answered any more. Of a request's copies the oldest is answered first;
    // the newer copies' answers may still come.
    const bool latest = haveLatest_ && std::memcmp(asked, latest_.data(), 8) == 0;
    slowestMs_ =
        std::max<uint32_t>(slowestMs_, static_cast<uint32_t>(nowMs_ - waiting_[i].lastAtMs));
    Forget(i);
    if (--waiting_[0].copies == 0) Forget(1);
    return latest ? Owner::Latest : Owner::Earlier;
  }
  // The oldest request's slave and function, but not the shape it asked for
  // (fewer registers): that request's answer, of no use, but it came.
  if (count_ > 0 && !exception && answer[0] == waiting_[0].bytes[0] &&
      answer[1] == waiting_[0].bytes[1] && --waiting_[0].copies == 0)
    Forget(1);
  return Owner::None;
}

void RequestLedger::OnDamagedAnswer(const uint8_t* answer, size_t length) {
  if (count_ == 0 || length < 2) return;
  const uint8_t* oldest = waiting_[0].bytes.data();
  const bool exception = length == 5 && answer[1] == (oldest[1] | fn::kExceptionBit);
  if (length != AnswerLength(oldest) && !exception) return;
  if (--waiting_[0].copies == 0) Forget(1);
}

bool RequestLedger::Conflicts(const uint8_t* request, size_t length) const {
  if (length != 8) return false;
  for (size_t i = 0; i < count_; ++i) {
    const uint8_t* w = waiting_[i].bytes.data();
    if (std::memcmp(w, request, 8) != 0 && SameAnswerShape(w, request)) return true;
  }
  return false;
}

void RequestLedger::Forget(size_t n) {
  if (n == 0) return;
  std::move(waiting_.begin() + static_cast<std::ptrdiff_t>(n),
            waiting_.begin() + static_cast<std::ptrdiff_t>(count_), waiting_.begin());
  count_ -= n;
}

}  // namespace pel
