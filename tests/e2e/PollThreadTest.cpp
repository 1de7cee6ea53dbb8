// The poll ticker: ticks only while a polling run is under way, a period read
// before each sleep, a stop that does not wait for the sleep, no spinning at a
// period of 0, and no tick inside another.

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTest>
#include <QTimer>

#include "PollThread.h"
#include "support/ScriptedPort.h"

namespace pel::test {
namespace {

TEST(PollThread, TicksReachTheUiThreadOnlyWhilePolling) {
  ScriptedPort port;
  PollCycle run(port);
  run.PollPeriodMs = 10;
  int ticks = 0;
  bool onUiThread = true;
  PollThread ticker(run, [&] {
    ++ticks;
    onUiThread = onUiThread && QThread::currentThread() == qApp->thread();
  });
  ASSERT_TRUE(ticker.Start());
  QTest::qWait(100);
  EXPECT_EQ(ticks, 0) << "no polling run, no tick";
  run.PollStep = 1;
  EXPECT_TRUE(QTest::qWaitFor([&] { return ticks >= 3; }, 2000));
  EXPECT_TRUE(onUiThread);
  run.PollStep = 0;
  QTest::qWait(30);  // a tick posted just before may still arrive
  const int stopped = ticks;
  QTest::qWait(100);
  EXPECT_EQ(ticks, stopped);
}

TEST(PollThread, StopEndsALongSleepAtOnceAndANewPeriodCountsFromTheNextSleep) {
  ScriptedPort port;
  PollCycle run(port);
  run.PollPeriodMs = 3600 * 1000;
  run.PollStep = 1;
  int ticks = 0;
  PollThread ticker(run, [&] { ++ticks; });
  ASSERT_TRUE(ticker.Start());
  QTest::qWait(20);
  run.PollPeriodMs = 10;  // the hour's sleep under way is not cut short by this
  QTest::qWait(100);
  EXPECT_EQ(ticks, 0);
  QElapsedTimer timer;
  timer.start();
  ticker.Stop();
  EXPECT_LT(timer.elapsed(), 1000);
  EXPECT_FALSE(ticker.Running());
}

TEST(PollThread, PeriodZeroDoesNotSpin) {
  ScriptedPort port;
  PollCycle run(port);
  run.PollPeriodMs = 0;
  run.PollStep = 1;
  int ticks = 0;
  PollThread ticker(run, [&] { ++ticks; });
  ASSERT_TRUE(ticker.Start());
  QElapsedTimer timer;
  timer.start();
  QTest::qWait(200);
  ticker.Stop();
  const auto elapsed = timer.elapsed();
  EXPECT_GT(ticks, 0);
  // At most one tick per floor period (plus a few for the edges).
  EXPECT_LE(ticks, elapsed / static_cast<int>(PollThread::kMinPeriodMs) + 5) << ticks;
}

TEST(PollThread, ATickThatRunsAnEventLoopGetsNoTickInsideIt) {
  ScriptedPort port;
  PollCycle run(port);
  run.PollPeriodMs = 5;
  run.PollStep = 1;
  int depth = 0, deepest = 0, ticks = 0;
  PollThread* self = nullptr;
  PollThread ticker(run, [&] {
    ++ticks;
    ++depth;
    deepest = std::max(deepest, depth);
    if (ticks == 1) {
      // Like a message box shown from a tick.
      QEventLoop loop;
      QTimer::singleShot(100, &loop, &QEventLoop::quit);
      loop.exec();
    }
    --depth;
  });
  self = &ticker;
  ASSERT_TRUE(ticker.Start());
  EXPECT_TRUE(QTest::qWaitFor([&] { return ticks >= 3; }, 2000));
  ticker.Stop();
  EXPECT_EQ(deepest, 1);
  EXPECT_GT(self->DroppedTicks(), 0);
}

}  // namespace
}  // namespace pel::test
