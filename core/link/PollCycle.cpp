#include "link/PollCycle.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "link/AnswerVerdict.h"

namespace pel {

PortOpenResult PollCycle::OpenPort(const std::string& name, PortFailure& failure) {
  const PortOpenResult result = port_.Open(name, failure);
  if (port_.IsOpen()) port_.Discard();
  frame_.RxStart = 0;
  frame_.RxLen = 0;
  frame_.RxAnswersEarlier = false;
  return result;
}

void PollCycle::ClosePort() {
  if (port_.IsOpen()) port_.Close();
}

void PollCycle::DiscardWaiting() {
  uint8_t scratch[SerialPort::kMaxRead];
  for (int reads = 0; reads < 4 && port_.IsOpen(); ++reads)
    if (port_.ReadAvailable(scratch, sizeof scratch) == 0) break;
}

void PollCycle::Write(const uint8_t* bytes, size_t length) {
  if (port_.IsOpen()) port_.Write(bytes, length);
}

void PollCycle::Start(uint32_t periodMs) {
  PollStep = 1;
  RetryCount = 0;
  AuxCounter = 0;
  frame_.RxStart = 0;
  frame_.RxAnswersEarlier = false;
  ledger_.NewRun();
  failed_ = false;
  held_ = false;
  awaitingAnswer_ = false;
  judgedSinceSent_ = false;
  sentThisRun_ = false;
  gather_ = false;
  gathered_ = 0;
  delayMs_ = 0;
  delayed_ = false;
  PollPeriodMs = periodMs;
  if (watch_) watch_->OnRunStart();
  if (pacer_) pacer_->OnRunStart();
}

void PollCycle::Stop() {
  if (port_.IsOpen()) {
    PollStep = 0;
    ClosePort();
    frame_.TxLen = 0;
  }
  PollPeriodMs = kIdlePeriodMs;
  PollStep = 0;
  frame_.RxAnswersEarlier = false;
  held_ = false;
  awaitingAnswer_ = false;
  gather_ = false;
  gathered_ = 0;
  delayMs_ = 0;
  delayed_ = false;
  if (pacer_) pacer_->OnRunEnd();
}

bool PollCycle::Collect(bool readPort) {
  if (readPort && PollStep != 0 && port_.Failed(failure_)) {
    failed_ = true;
    return false;
  }
  // A frame still kept for its pause is overdue by now.
  DeliverDelayed();
  ledger_.OnTick(PollPeriodMs);
  frame_.RxAnswersEarlier = false;
  if (readPort) {
    uint8_t* rx = frame_.RxBuf();
    if (frame_.RxStart > 160) frame_.RxStart = 0;
    // The start of an answer read on the tick before stays in front.
    const bool joining = frame_.RxStart == 0 && gathered_ > 0;
    if (joining) frame_.RxStart = gathered_;
    gathered_ = 0;
    frame_.RxLen = frame_.RxStart;
    std::memset(rx + frame_.RxStart, 0xFF, 10);
    if (port_.IsOpen() && frame_.RxLen < FrameBuf::kRxSize) {
      uint8_t scratch[SerialPort::kMaxRead] = {};
      const size_t got = port_.ReadAvailable(scratch, sizeof scratch);
      const size_t copied = std::min<size_t>(got, FrameBuf::kRxSize - frame_.RxLen);
      std::memcpy(rx + frame_.RxLen, scratch, copied);
      frame_.RxLen = static_cast<uint8_t>(frame_.RxLen + copied);
    }
    if (joining) frame_.RxStart = 0;
    Judge();
  }
  frame_.RxStart = 0;
  if (!held_) return true;
  // The request left on an earlier tick goes out once nothing still
  // waiting could answer in its place; its answer is for the next tick.
  if (!ledger_.Conflicts(frame_.TxBuf(), frame_.TxLen)) Transmit();
  return false;
}

void PollCycle::Judge() {
  // Loader and service dialogues judge their own answers; so does a page
  // that collects an answer over several ticks. Before a run has sent
  // anything, what arrives can only answer an earlier run's requests.
  const bool modbus = awaitingAnswer_ || (!sentThisRun_ && ledger_.Waiting());
  if (!modbus || frame_.RxStart != 0) return;
  const uint8_t* latest = ledger_.Latest();
  uint8_t* rx = frame_.RxBuf();
  const size_t received = frame_.RxLen;
  std::array<AnswerPiece, 16> pieces;
  const size_t count = SplitAnswers(rx, received, pieces.data(), pieces.size());
  if (count > 0 && KeepGathering(received, pieces[0])) return;
  if (count == 0) {
    if (awaitingAnswer_ && !judgedSinceSent_ && watch_)
      watch_->OnAnswerJudged(AnswerVerdict::NoAnswer, nullptr, 0);
    judgedSinceSent_ = true;
    return;
  }
  judgedSinceSent_ = true;
  size_t chosen = count;  // the piece the page gets: the answer to its request
  for (size_t i = 0; i < count; ++i) {
    const AnswerPiece& p = pieces[i];
    const uint8_t* bytes = rx + p.start;
    RequestLedger::Owner owner = RequestLedger::Owner::None;
    if (p.whole) {
      owner = ledger_.Settle(bytes, p.length);
      if (owner == RequestLedger::Owner::Latest && chosen == count) chosen = i;
    } else {
      ledger_.OnDamagedAnswer(bytes, p.length);
    }
    // An answer no waiting request claims came for one given up on: late,
    // where it has the shape of the latest request's answer.
    const AnswerVerdict verdict =
        owner == RequestLedger::Owner::Earlier || latest == nullptr
            ? AnswerVerdict::Late
            : JudgeAnswer(bytes, p.length, latest, owner == RequestLedger::Owner::None);
    if (watch_) watch_->OnAnswerJudged(verdict, bytes, p.length);
  }
  if (chosen < count) {
    const AnswerPiece& p = pieces[chosen];
    if (p.start != 0) std::memmove(rx, rx + p.start, p.length);
    frame_.RxLen = static_cast<uint8_t>(p.length);
    return;
  }
  // Nothing answers the request sent last: what the read holds must not pass
  // for its answer.
  frame_.RxAnswersEarlier = pieces[0].whole;
  if (count > 1) frame_.RxLen = static_cast<uint8_t>(pieces[0].length);
}

bool PollCycle::KeepGathering(size_t received, const AnswerPiece& first) {
  // Fewer bytes than the answer to the request sent last, and no whole
  // answer among them: the rest is still on the line.
  const uint8_t* latest = ledger_.Latest();
  if (!gather_ || !awaitingAnswer_ || latest == nullptr || first.whole ||
      received >= AnswerLength(latest))
    return false;
  gathered_ = static_cast<uint8_t>(received);
  return true;
}

void PollCycle::Deliver() {
  const uint32_t delay = delayMs_;
  delayMs_ = 0;
  if (frame_.TxLen == 0) return;
  if (IsModbusRequest(frame_.TxBuf(), frame_.TxLen) &&
      ledger_.Conflicts(frame_.TxBuf(), frame_.TxLen)) {
    // A held frame goes out a tick or more later: its pause has passed.
    held_ = true;
    return;
  }
  if (delay > 0) {
    delayMs_ = delay;
    delayed_ = true;
    return;
  }
  Transmit();
}

void PollCycle::DeliverDelayed() {
  if (!delayed_) return;
  delayed_ = false;
  delayMs_ = 0;
  Transmit();
}

void PollCycle::Transmit() {
  held_ = false;
  if (frame_.TxLen == 0 || !port_.IsOpen()) return;
  // The start of an answer that never came whole: damaged on the line.
  if (gathered_ > 0) {
    const uint8_t* latest = ledger_.Latest();
    ledger_.OnDamagedAnswer(frame_.RxBuf(), gathered_);
    if (watch_ && latest != nullptr)
      watch_->OnAnswerJudged(JudgeAnswer(frame_.RxBuf(), gathered_, latest, false), frame_.RxBuf(),
                             gathered_);
    gathered_ = 0;
  }
  // What still waits when a new request goes out belongs to an earlier one;
  // a page that collects an answer over several ticks keeps its bytes.
  if (frame_.RxStart == 0) DiscardWaiting();
  port_.Write(frame_.TxBuf(), frame_.TxLen);
  awaitingAnswer_ = IsModbusRequest(frame_.TxBuf(), frame_.TxLen);
  sentThisRun_ = true;
  judgedSinceSent_ = false;
  if (awaitingAnswer_) ledger_.OnSent(frame_.TxBuf(), frame_.TxLen);
  if (watch_ && port_.IsOpen()) watch_->OnFrameSent(frame_.TxBuf(), frame_.TxLen);
}

}  // namespace pel
