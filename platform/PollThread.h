#pragma once
// The poll ticker: a thread that sleeps the poll period and, while a polling
// run is under way, hands one tick to the UI thread. It touches nothing but
// the period and the step it reads; the tick itself runs on the UI thread.

#include <QObject>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

#include "link/PollCycle.h"

namespace pel {

class PollThread : public QObject {
  Q_OBJECT

 public:
  // A period below this is taken as this, so that a period of 0 cannot keep a
  // core busy and flood the UI thread with ticks.
  static constexpr uint32_t kMinPeriodMs = 5;

  // `tick` runs on the thread this object lives on (create it on the UI thread).
  PollThread(const PollCycle& cycle, std::function<void()> tick, QObject* parent = nullptr);
  ~PollThread() override;

  // False when the thread cannot be created.
  bool Start();
  // Ends the thread at once, even in the middle of a long sleep.
  void Stop();
  bool Running() const { return thread_.joinable(); }

  // Ticks that arrived while the previous one was still being handled (a
  // message box shown from a tick runs its own event loop) and were dropped.
  int DroppedTicks() const { return dropped_; }

 private:
  void Loop();
  void Deliver();

  const PollCycle& cycle_;
  std::function<void()> tick_;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
  bool inTick_ = false;
  int dropped_ = 0;
};

}  // namespace pel
