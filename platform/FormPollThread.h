#pragma once
// The grid-code form's ticker: a thread that sleeps the form's period and then
// hands one tick to the UI thread and waits until it has been handled, so
// that ticks never overlap, not even when a tick runs an event loop of its
// own (a message box). Each form has its own, started when the form opens and
// ended and joined before it closes: a form opened again at once never meets
// the ticker of the one before, and no ticker outlives its form.

#include <QObject>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace pel {

class FormPollThread : public QObject {
  Q_OBJECT

 public:
  // `tick` runs on the thread this object lives on (create it on the UI
  // thread); it decides there whether a sequence runs, so the thread reads
  // nothing of the form.
  static constexpr const char* kThreadName = "pel-formpoll";

  FormPollThread(std::function<void()> tick, uint32_t periodMs, QObject* parent = nullptr);
  ~FormPollThread() override;

  // False when the thread cannot be created.
  bool Start();
  // Ends the thread at once, in its sleep or while it waits for a tick, and
  // joins it. A tick handed over but not yet begun is dropped.
  void Stop();
  bool Running() const { return thread_.joinable(); }
  // Ticks handled since Start (read it on the UI thread).
  uint64_t Ticks() const { return handled_; }
  // Ticks the thread has handed to the UI thread since Start, run or not yet.
  uint64_t HandedOver() const { return handedOver_.load(); }

 private:
  void Loop();
  void Deliver(uint64_t generation, uint64_t serial);

  std::function<void()> tick_;
  const uint32_t periodMs_;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
  uint64_t handled_ = 0;     // the serial of the last tick handled (guarded by mutex_)
  uint64_t generation_ = 0;  // one per Start (guarded by mutex_)
  std::atomic<uint64_t> handedOver_{0};
};

}  // namespace pel
