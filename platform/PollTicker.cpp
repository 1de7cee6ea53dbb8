#include "PollTicker.h"

#include <utility>

namespace pel {

PollTicker::PollTicker(PollCycle& cycle, std::function<void()> tick, QObject* parent)
    : QObject(parent), ticker_(cycle, *this, std::move(tick)) {
  clock_.start();
  timer_.setSingleShot(true);
  // A coarse timer may fire up to 5 % of a period late, which the period's
  // answer window cannot spare.
  timer_.setTimerType(Qt::PreciseTimer);
  connect(&timer_, &QTimer::timeout, this, [this] { ticker_.OnTimer(); });
}

PollTicker::~PollTicker() {
  timer_.stop();
}

void PollTicker::Arm(uint32_t ms) {
  timer_.start(static_cast<int>(ms));
}

void PollTicker::Disarm() {
  timer_.stop();
}

uint64_t PollTicker::NowMs() const {
  return static_cast<uint64_t>(clock_.elapsed());
}

}  // namespace pel
