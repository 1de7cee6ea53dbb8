// The ticker on a Qt event loop: ticks reach the thread that owns the cycle
// only while a run is under way, and a tick that runs an event loop of its
// own (a message box) gets no tick inside it. The pacing rules themselves
// are held on a virtual clock (tests/unit/TickerTest.cpp).

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QTest>
#include <QThread>
#include <QTimer>

#include "PollTicker.h"
#include "support/ScriptedPort.h"

namespace pel::test {
namespace {

void StartRun(PollCycle& cycle, uint32_t periodMs) {
  PortFailure failure;
  cycle.OpenPort("COM1", failure);
  cycle.Start(periodMs);
}

TEST(PollTicker, TicksReachTheOwnersThreadOnlyWhileARunIsUnderWay) {
  ScriptedPort port;
  PollCycle cycle(port);
  int ticks = 0;
  bool onOwnersThread = true;
  PollTicker ticker(cycle, [&] {
    ++ticks;
    onOwnersThread = onOwnersThread && QThread::currentThread() == qApp->thread();
  });
  EXPECT_FALSE(ticker.Armed());
  StartRun(cycle, 10);
  EXPECT_TRUE(ticker.Armed());
  EXPECT_TRUE(QTest::qWaitFor([&] { return ticks >= 3; }, 2000));
  EXPECT_TRUE(onOwnersThread);
  cycle.Stop();
  EXPECT_FALSE(ticker.Armed());
  const int stopped = ticks;
  QCoreApplication::processEvents();
  EXPECT_EQ(ticks, stopped) << "no tick after the run has ended";
  EXPECT_EQ(ticker.Wakeups(), static_cast<uint64_t>(stopped));
}

TEST(PollTicker, ATickThatRunsAnEventLoopGetsNoTickInsideIt) {
  ScriptedPort port;
  PollCycle cycle(port);
  int depth = 0, deepest = 0, ticks = 0;
  PollTicker ticker(cycle, [&] {
    ++ticks;
    ++depth;
    deepest = std::max(deepest, depth);
    if (ticks == 1) {
      // Like a message box shown from a tick: forty periods of event loop.
      QEventLoop loop;
      QTimer::singleShot(200, &loop, &QEventLoop::quit);
      loop.exec();
    }
    --depth;
  });
  StartRun(cycle, 5);
  EXPECT_TRUE(QTest::qWaitFor([&] { return ticks >= 3; }, 2000));
  cycle.Stop();
  EXPECT_EQ(deepest, 1);
}

}  // namespace
}  // namespace pel::test
