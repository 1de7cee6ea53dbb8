#pragma once
// What the three firmware loaders share: their place in FirmwareLoaders, a
// busy period (erase, programming) that ends with an answer, answers that go
// out later (the second piece of a split acknowledgement, a readiness), and
// the fall-back of a loader left half-way.

#include <cstdint>
#include <deque>
#include <vector>

#include "FirmwareLoaders.h"
#include "LineProtocol.h"

namespace pel::sim {

class LoaderBase : public LineProtocol {
 public:
  LoaderBase(FirmwareLoaders& loaders, LoaderKind kind) : loaders_(loaders), kind_(kind) {}

  bool Active() const override { return loaders_.Armed(kind_); }
  uint64_t NextTickMs() const override;
  void Tick(uint64_t nowMs, std::vector<uint8_t>& answer) override;

 protected:
  bool Owner() const { return loaders_.Owner() == kind_; }
  bool Busy() const { return busyUntilMs_ != kNoTick; }
  // Busy until nowMs + ms; then OnBusyDone gives the answer.
  void StartBusy(uint64_t nowMs, uint32_t ms);
  virtual void OnBusyDone(uint64_t nowMs, std::vector<uint8_t>& answer) = 0;
  // Left half-way for idleResetMs: back to waiting for the first frame.
  virtual void OnIdleReset() = 0;
  // Every byte taken while owning the line keeps the loader from falling back.
  void Touch(uint64_t nowMs) { lastActivityMs_ = nowMs; }
  // Bytes that go out `delayMs` after now, never before those queued earlier.
  void Later(uint64_t nowMs, uint32_t delayMs, std::vector<uint8_t> bytes);
  // A framed acknowledgement, shaped by the faults (split, trailing byte).
  // `splittable` false keeps it whole: the tool looks for that one in a
  // single read.
  void Ack(uint64_t nowMs, std::vector<uint8_t> ack, std::vector<uint8_t>& answer,
           bool splittable = true);
  void DropPending();
  // A frame not yet whole: wait for more, or drop it once the line fell quiet.
  static Result WaitForFrame(const Input& in) {
    return in.idle ? Result{Take::Consumed, in.bytes.size()} : Result{Take::NeedMore, 0};
  }

  FirmwareLoaders& loaders_;
  const LoaderKind kind_;

 private:
  struct Timed {
    uint64_t atMs;
    std::vector<uint8_t> bytes;
  };
  uint64_t busyUntilMs_ = kNoTick;
  uint64_t lastActivityMs_ = 0;
  std::deque<Timed> later_;
};

}  // namespace pel::sim
