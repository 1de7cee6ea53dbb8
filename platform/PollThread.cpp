#include "PollThread.h"

#include <algorithm>
#include <chrono>
#include <system_error>

namespace pel {

PollThread::PollThread(const PollCycle& cycle, std::function<void()> tick, QObject* parent)
    : QObject(parent), cycle_(cycle), tick_(std::move(tick)) {}

PollThread::~PollThread() {
  Stop();
}

bool PollThread::Start() {
  if (thread_.joinable()) return true;
  {
    std::lock_guard lock(mutex_);
    stop_ = false;
  }
  try {
    thread_ = std::thread([this] { Loop(); });
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

void PollThread::Stop() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void PollThread::Loop() {
  std::unique_lock lock(mutex_);
  while (!stop_) {
    // Read afresh before every sleep: a new period counts from the next sleep on.
    const uint32_t period = std::max(cycle_.PollPeriodMs.load(), kMinPeriodMs);
    if (wake_.wait_for(lock, std::chrono::milliseconds(period), [this] { return stop_; })) break;
    if (cycle_.PollStep.load() != 0)
      QMetaObject::invokeMethod(this, &PollThread::Deliver, Qt::QueuedConnection);
  }
}

void PollThread::Deliver() {
  // A tick that shows a message box runs a nested event loop, which would hand
  // the next tick into the middle of the one still being handled.
  if (inTick_) {
    ++dropped_;
    return;
  }
  struct Guard {
    bool& flag;
    explicit Guard(bool& f) : flag(f) { flag = true; }
    ~Guard() { flag = false; }
  } guard(inTick_);
  tick_();
}

}  // namespace pel
