#include "FormPollThread.h"

#include <system_error>

#if defined(__linux__)
#include <pthread.h>
#endif

namespace pel {

FormPollThread::FormPollThread(std::function<void()> tick, uint32_t periodMs, QObject* parent)
    : QObject(parent), tick_(std::move(tick)), periodMs_(periodMs) {}

FormPollThread::~FormPollThread() {
  Stop();
}

bool FormPollThread::Start() {
  if (thread_.joinable()) return true;
  {
    std::lock_guard lock(mutex_);
    stop_ = false;
    handled_ = 0;
    ++generation_;
  }
  handedOver_ = 0;
  try {
    thread_ = std::thread([this] { Loop(); });
  } catch (const std::system_error&) {
    return false;
  }
#if defined(__linux__)
  // Named for the system's thread lists (ps -L, a debugger), from here so
  // that the name is in place once Start returns.
  pthread_setname_np(thread_.native_handle(), kThreadName);
#endif
  return true;
}

void FormPollThread::Stop() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void FormPollThread::Loop() {
  std::unique_lock lock(mutex_);
  uint64_t serial = handled_;
  const uint64_t generation = generation_;
  while (!stop_) {
    if (wake_.wait_for(lock, std::chrono::milliseconds(periodMs_), [this] { return stop_; })) break;
    ++serial;
    QMetaObject::invokeMethod(
        this, [this, generation, serial] { Deliver(generation, serial); }, Qt::QueuedConnection);
    ++handedOver_;
    // The next sleep begins only once this tick is over.
    wake_.wait(lock, [this, serial] { return stop_ || handled_ >= serial; });
  }
}

void FormPollThread::Deliver(uint64_t generation, uint64_t serial) {
  {
    // A tick of a thread stopped meanwhile (and perhaps started again) is not run.
    std::lock_guard lock(mutex_);
    if (stop_ || generation != generation_) return;
  }
  tick_();
  {
    std::lock_guard lock(mutex_);
    handled_ = serial;
  }
  wake_.notify_all();
}

}  // namespace pel
