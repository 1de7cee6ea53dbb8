// The form's ticker: ticks on the UI thread, the next sleep only once a tick
// is over (even one that runs an event loop of its own), and a stop that ends
// the thread at once, in its sleep or while it waits for a tick.

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTest>
#include <QTimer>

#include "FormPollThread.h"

namespace pel::test {
namespace {

// Waits, without running the event loop, until the thread has handed a tick
// to the UI thread, which cannot run it meanwhile.
bool TickHandedOver(const FormPollThread& ticker) {
  QElapsedTimer timer;
  timer.start();
  while (ticker.HandedOver() == 0 && timer.elapsed() < 5000) QThread::yieldCurrentThread();
  return ticker.HandedOver() > 0;
}

TEST(FormPollThread, EachTickIsHandledWholeBeforeTheNextAndNoneIsDropped) {
  int depth = 0, deepest = 0, ticks = 0, ticksDuringLongOne = -1;
  bool onUiThread = true;
  FormPollThread ticker(
      [&] {
        ++ticks;
        ++depth;
        deepest = std::max(deepest, depth);
        onUiThread = onUiThread && QThread::currentThread() == qApp->thread();
        if (ticks == 2) {
          // Like a message box shown from a tick: forty periods of event loop.
          const int before = ticks;
          QEventLoop loop;
          QTimer::singleShot(200, &loop, &QEventLoop::quit);
          loop.exec();
          ticksDuringLongOne = ticks - before;
        }
        --depth;
      },
      5);
  ASSERT_TRUE(ticker.Start());
  EXPECT_TRUE(QTest::qWaitFor([&] { return ticks >= 5; }, 5000));
  ticker.Stop();
  EXPECT_EQ(deepest, 1);
  EXPECT_EQ(ticksDuringLongOne, 0) << "the thread waited for the long tick";
  EXPECT_TRUE(onUiThread);
  EXPECT_EQ(ticker.Ticks(), static_cast<uint64_t>(ticks)) << "every tick handed over was run";
}

TEST(FormPollThread, StopEndsTheSleepAndTheWaitForATickAtOnce) {
  // In a sleep of an hour.
  int ticks = 0;
  FormPollThread sleeper([&] { ++ticks; }, 3600 * 1000);
  ASSERT_TRUE(sleeper.Start());
  QElapsedTimer timer;
  timer.start();
  sleeper.Stop();
  EXPECT_LT(timer.elapsed(), 1000);
  EXPECT_FALSE(sleeper.Running());

  // Waiting for a tick the event loop has not run yet: the stop does not wait
  // for it, and the tick, run later, does nothing.
  FormPollThread waiter([&] { ++ticks; }, 1);
  ASSERT_TRUE(waiter.Start());
  ASSERT_TRUE(TickHandedOver(waiter));
  timer.restart();
  waiter.Stop();
  EXPECT_LT(timer.elapsed(), 1000);
  EXPECT_FALSE(waiter.Running());
  QCoreApplication::processEvents();
  EXPECT_EQ(ticks, 0);
}

TEST(FormPollThread, RestartedTickerRunsNoTickOfItsEarlierRun) {
  int ticks = 0;
  FormPollThread ticker([&] { ++ticks; }, 1);
  ASSERT_TRUE(ticker.Start());
  ASSERT_TRUE(TickHandedOver(ticker));  // it waits in the event queue
  ticker.Stop();
  ASSERT_TRUE(ticker.Start());
  QCoreApplication::processEvents();  // runs the stale tick, if it were run at all
  const int afterStale = ticks;
  EXPECT_TRUE(QTest::qWaitFor([&] { return ticks >= afterStale + 3; }, 2000));
  ticker.Stop();
  EXPECT_EQ(afterStale, 0);
}

}  // namespace
}  // namespace pel::test
