// The one ticker of every poll cycle, on a virtual clock: it wakes only while
// a run is under way, reads the period before each sleep, starts a tick a
// period after the one before started, never hands a tick over after the run
// it was meant for has ended, never runs one inside another, and wakes once
// more for a frame that its tick left to go out after a pause.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

#include "link/PollCycle.h"
#include "link/Ticker.h"
#include "support/ScriptedPort.h"

namespace pel::test {
namespace {

// A one-shot timer on a virtual clock: the test moves the clock, and the
// timer calls back when the clock passes its time. A call back that is due
// can also be fired by hand, as an event loop may deliver one that was
// under way when the timer was stopped.
class VirtualTimer : public TickTimer {
 public:
  void Arm(uint32_t ms) override {
    armed = true;
    dueMs = nowMs + ms;
    ++arms;
  }
  void Disarm() override { armed = false; }
  uint64_t NowMs() const override { return nowMs; }

  // The clock moves on by `ms`, calling back whenever the timer comes due.
  void Advance(uint64_t ms) {
    const uint64_t end = nowMs + ms;
    while (armed && dueMs <= end) {
      nowMs = dueMs;
      armed = false;
      ticker->OnTimer();
    }
    nowMs = std::max(nowMs, end);
  }
  // Time spent inside a tick.
  void Spend(uint64_t ms) { nowMs += ms; }

  Ticker* ticker = nullptr;
  bool armed = false;
  uint64_t dueMs = 0;
  uint64_t nowMs = 0;
  int arms = 0;
};

struct TickerRig {
  explicit TickerRig(uint32_t periodMs = 100)
      : cycle(port), ticker(cycle, timer, [this] { Tick(); }) {
    timer.ticker = &ticker;
    cycle.PollPeriodMs = periodMs;
  }
  void Tick() {
    tickTimes.push_back(timer.NowMs());
    if (onTick) onTick();
  }
  void StartRun(uint32_t periodMs) {
    PortFailure failure;
    cycle.OpenPort("COM1", failure);
    cycle.Start(periodMs);
  }

  ScriptedPort port;
  PollCycle cycle;
  VirtualTimer timer;
  Ticker ticker;
  std::vector<uint64_t> tickTimes;
  std::function<void()> onTick;
};

TEST(Ticker, WakesOnlyWhileARunIsUnderWayAPeriodApart) {
  TickerRig rig;
  rig.timer.Advance(60'000);
  EXPECT_EQ(rig.timer.arms, 0) << "an idle cycle arms no timer";
  EXPECT_EQ(rig.ticker.Wakeups(), 0u);

  rig.StartRun(200);
  rig.timer.Advance(1000);
  EXPECT_EQ(rig.tickTimes, (std::vector<uint64_t>{60'200, 60'400, 60'600, 60'800, 61'000}));

  rig.cycle.Stop();
  EXPECT_FALSE(rig.ticker.Armed());
  const uint64_t wakeups = rig.ticker.Wakeups();
  rig.timer.Advance(60'000);
  EXPECT_EQ(rig.ticker.Wakeups(), wakeups) << "nothing wakes once the run has ended";
  EXPECT_EQ(rig.tickTimes.size(), 5u);
}

TEST(Ticker, ReadsThePeriodBeforeEachSleepAndCountsItFromTheTickBefore) {
  TickerRig rig;
  rig.onTick = [&] {
    rig.timer.Spend(30);  // a tick takes time of its own
    if (rig.tickTimes.size() == 2) rig.cycle.PollPeriodMs = 50;
  };
  rig.StartRun(200);
  rig.timer.Advance(500);
  // 200, 400 (the new period from here on), 450, 500: the 30 ms inside each
  // tick do not stretch the cycle.
  EXPECT_EQ(rig.tickTimes, (std::vector<uint64_t>{200, 400, 450, 500}));
}

TEST(Ticker, APeriodOfZeroIsTheFloorAndASlowTickIsFollowedAtOnceNotOverlapped) {
  TickerRig rig;
  int depth = 0, deepest = 0;
  rig.onTick = [&] {
    ++depth;
    deepest = std::max(deepest, depth);
    if (rig.tickTimes.size() == 2) {
      // Like a message box shown from a tick: its own event loop runs, and
      // a call back arriving there does not start a tick inside this one.
      rig.timer.Spend(40);
      rig.ticker.OnTimer();
    }
    --depth;
  };
  rig.StartRun(0);
  rig.timer.Advance(60);
  EXPECT_EQ(deepest, 1);
  // 5, 10 (which lasts 40 ms), then 50 at once, 55 ... on the 5 ms floor.
  ASSERT_GE(rig.tickTimes.size(), 3u);
  EXPECT_EQ(rig.tickTimes[0], Ticker::kMinPeriodMs);
  EXPECT_EQ(rig.tickTimes[1], 2 * Ticker::kMinPeriodMs);
  EXPECT_EQ(rig.tickTimes[2], 2 * Ticker::kMinPeriodMs + 40);
}

TEST(Ticker, ACallBackUnderWayWhenTheRunEndsNeverReachesTheOwner) {
  TickerRig rig;
  rig.StartRun(100);
  rig.timer.Advance(100);
  ASSERT_EQ(rig.tickTimes.size(), 1u);
  rig.cycle.Stop();
  rig.ticker.OnTimer();  // delivered by the event loop after the stop
  EXPECT_EQ(rig.tickTimes.size(), 1u);
  // A run that starts again gets its first tick a whole period later, not
  // from a call back of the run before.
  rig.StartRun(100);
  rig.timer.Advance(99);
  EXPECT_EQ(rig.tickTimes.size(), 1u);
  rig.timer.Advance(1);
  EXPECT_EQ(rig.tickTimes.size(), 2u);
}

TEST(Ticker, ARunEndedByItsOwnTickOrAHaltedTickerArmsNothing) {
  TickerRig rig;
  rig.onTick = [&] { rig.cycle.PollStep = 0; };  // a page that ends its run
  rig.StartRun(100);
  rig.timer.Advance(1000);
  EXPECT_EQ(rig.tickTimes.size(), 1u);
  EXPECT_FALSE(rig.timer.armed);

  rig.onTick = [&] { rig.ticker.Halt(); };  // the owner goes away in a tick
  rig.StartRun(100);
  rig.timer.Advance(1000);
  EXPECT_EQ(rig.tickTimes.size(), 2u);
  rig.StartRun(100);
  rig.timer.Advance(1000);
  EXPECT_EQ(rig.tickTimes.size(), 2u) << "a halted ticker paces no later run";
}

TEST(Ticker, AFrameLeftForAPauseGoesOutThatLongAfterItsTickAndTheCycleKeepsItsPeriod) {
  TickerRig rig;
  rig.onTick = [&] {
    rig.timer.Spend(3);
    const uint8_t frame[] = {0x3A, 0x01, 0x02};
    std::copy(std::begin(frame), std::end(frame), rig.cycle.frame().TxBuf());
    rig.cycle.frame().TxLen = sizeof frame;
    rig.cycle.DelayDelivery(20);
    const size_t before = rig.port.written.size();
    rig.cycle.Deliver();
    EXPECT_EQ(rig.port.written.size(), before) << "nothing goes out inside the tick";
  };
  std::vector<uint64_t> writtenAt;
  rig.StartRun(100);
  for (int i = 0; i < 300; ++i) {
    const size_t before = rig.port.written.size();
    rig.timer.Advance(1);
    if (rig.port.written.size() != before) writtenAt.push_back(rig.timer.NowMs());
  }
  EXPECT_EQ(rig.tickTimes, (std::vector<uint64_t>{100, 200, 300}));
  EXPECT_EQ(writtenAt, (std::vector<uint64_t>{123, 223}));
  EXPECT_EQ(rig.ticker.Wakeups(), 5u) << "three ticks and two pauses";
}

TEST(Ticker, AFrameStillInItsPauseWhenTheRunEndsNeverGoesOut) {
  TickerRig rig;
  rig.onTick = [&] {
    rig.cycle.frame().TxBuf()[0] = 0x55;
    rig.cycle.frame().TxLen = 1;
    rig.cycle.DelayDelivery(20);
    rig.cycle.Deliver();
  };
  rig.StartRun(100);
  rig.timer.Advance(110);
  rig.cycle.Stop();  // Stop pressed within the pause
  EXPECT_EQ(rig.cycle.DelayedDeliveryMs(), 0u);
  rig.timer.Advance(1000);
  rig.ticker.OnTimer();
  // Nor at the start of the next run's first tick.
  rig.onTick = nullptr;
  rig.StartRun(100);
  rig.cycle.Collect();
  EXPECT_TRUE(rig.port.written.empty());
}

}  // namespace
}  // namespace pel::test
