#pragma once
// The one pacer of a poll cycle, for the main window, the record form and
// every CLI command alike. It wakes only while the cycle runs: the cycle
// tells it when a run begins and ends, and it then hands the owner one tick
// a period, reading the period afresh before each sleep. A tick starts a
// period after the one before started, never inside another tick (a tick
// that shows a message box runs an event loop of its own), and never after
// the run it was meant for has ended.
//
// A tick may leave its frame to go out a little later (a loader that needs a
// pause before each frame): the ticker then wakes once more for that, so
// that nothing sleeps on the owner's thread.
//
// The ticker owns no thread and never sleeps itself: a TickTimer of the front
// end wakes it on the owner's thread (a Qt timer in the programs, the test's
// own hand in a test on a virtual clock).

#include <cstdint>
#include <functional>

#include "link/PollCycle.h"

namespace pel {

// A one-shot timer on the owner's thread.
class TickTimer {
 public:
  virtual ~TickTimer() = default;
  // Calls back once, `ms` from now; arming again replaces the earlier time.
  virtual void Arm(uint32_t ms) = 0;
  // No call back until armed again.
  virtual void Disarm() = 0;
  // A monotonic time in ms.
  virtual uint64_t NowMs() const = 0;
};

class Ticker final : public PollCycle::Pacer {
 public:
  // A period below this is taken as this, so that a period of 0 cannot keep
  // the owner's thread busy with ticks.
  static constexpr uint32_t kMinPeriodMs = 1;

  // `tick` is one tick of the owner: Collect, the page's handler, Deliver.
  // The ticker hooks itself to `cycle` until it is destroyed, and paces the
  // runs that start from then on.
  Ticker(PollCycle& cycle, TickTimer& timer, std::function<void()> tick);
  ~Ticker();
  Ticker(const Ticker&) = delete;
  Ticker& operator=(const Ticker&) = delete;

  // The timer has called back.
  void OnTimer();
  // No tick any more, whatever the cycle does from now on (its owner has
  // gone). Safe from within a tick.
  void Halt();

  // Paces a run that began before the ticker was made.
  void FollowRun() {
    if (cycle_.Running()) OnRunStart();
  }
  // PollCycle::Pacer.
  void OnRunStart() override;
  void OnRunEnd() override;

  // Whether the timer is armed: false whenever no run is under way.
  bool Armed() const { return armed_; }
  // Ticks handed to the owner, and times the timer woke the ticker.
  uint64_t Ticks() const { return ticks_; }
  uint64_t Wakeups() const { return wakeups_; }

 private:
  uint32_t Period() const;
  void Arm(uint32_t ms);
  void ArmNext();

  PollCycle& cycle_;
  TickTimer& timer_;
  std::function<void()> tick_;
  bool armed_ = false;
  bool halted_ = false;
  bool inTick_ = false;
  uint64_t tickStartedMs_ = 0;
  uint64_t ticks_ = 0;
  uint64_t wakeups_ = 0;
};

}  // namespace pel
