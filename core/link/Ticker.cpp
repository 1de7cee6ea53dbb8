#include "link/Ticker.h"

#include <algorithm>
#include <utility>

namespace pel {

Ticker::Ticker(PollCycle& cycle, TickTimer& timer, std::function<void()> tick)
    : cycle_(cycle), timer_(timer), tick_(std::move(tick)) {
  cycle_.SetPacer(this);
}

Ticker::~Ticker() {
  Halt();
}

void Ticker::Halt() {
  halted_ = true;
  cycle_.DropPacer(this);
  OnRunEnd();
}

uint32_t Ticker::Period() const {
  return std::max(cycle_.PollPeriodMs.load(), kMinPeriodMs);
}

void Ticker::Arm(uint32_t ms) {
  armed_ = true;
  timer_.Arm(ms);
}

void Ticker::OnRunStart() {
  // A run started from within a tick is armed when that tick is over.
  if (halted_ || inTick_ || armed_) return;
  tickStartedMs_ = timer_.NowMs();
  Arm(Period());
}

void Ticker::OnRunEnd() {
  armed_ = false;
  timer_.Disarm();
}

void Ticker::OnTimer() {
  ++wakeups_;
  // Woken with nothing armed: a call back that was under way when the run
  // ended, or one from within a tick. Neither reaches the owner.
  if (!armed_ || inTick_) return;
  armed_ = false;
  if (cycle_.DelayedDeliveryMs() != 0) {
    cycle_.DeliverDelayed();
    ArmNext();
    return;
  }
  if (!cycle_.Running()) return;
  tickStartedMs_ = timer_.NowMs();
  inTick_ = true;
  tick_();
  inTick_ = false;
  ++ticks_;
  ArmNext();
}

void Ticker::ArmNext() {
  if (halted_ || !cycle_.Running()) {
    timer_.Disarm();
    return;
  }
  if (const uint32_t delay = cycle_.DelayedDeliveryMs(); delay != 0) {
    Arm(delay);
    return;
  }
  // The period runs from the start of the tick before: a slow tick or a
  // frame's pause does not stretch the cycle, and a tick longer than the
  // period is followed by the next at once, never by one inside it.
  const uint64_t spent = timer_.NowMs() - tickStartedMs_;
  const uint32_t period = Period();
  Arm(spent >= period ? 0 : static_cast<uint32_t>(period - spent));
}

}  // namespace pel
