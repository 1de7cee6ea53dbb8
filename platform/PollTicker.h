#pragma once
// The ticker of a poll cycle on a Qt event loop: the core's Ticker woken by a
// one-shot precise timer on the thread this object lives on (create it on
// the thread that owns the cycle). The window, the record form and the CLI
// each pace their cycle with one; no thread of its own, and no wake-up while
// no run is under way.

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <functional>

#include "link/Ticker.h"

namespace pel {

class PollTicker : public QObject, private TickTimer {
  Q_OBJECT

 public:
  // `tick` runs on this object's thread, a period apart while `cycle` runs.
  PollTicker(PollCycle& cycle, std::function<void()> tick, QObject* parent = nullptr);
  ~PollTicker() override;

  // Paces a run that began before the ticker was made.
  void FollowRun() { ticker_.FollowRun(); }
  // No tick any more (the owner has gone); safe from within a tick.
  void Halt() { ticker_.Halt(); }
  // The timer is armed: a run is under way.
  bool Armed() const { return ticker_.Armed(); }
  uint64_t Ticks() const { return ticker_.Ticks(); }
  // Times the timer woke the ticker, ticks and a frame's pause alike.
  uint64_t Wakeups() const { return ticker_.Wakeups(); }

 private:
  void Arm(uint32_t ms) override;
  void Disarm() override;
  uint64_t NowMs() const override;

  QTimer timer_;
  QElapsedTimer clock_;
  Ticker ticker_;
};

}  // namespace pel
