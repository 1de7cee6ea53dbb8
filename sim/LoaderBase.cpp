/*
 * Runs the timed side of a loader: NextTickMs names the next moment that matters, and Tick acts on
 * it, sending queued bytes first, then ending a busy period, then checking for a dialogue left
 * idle.
 */
#include "LoaderBase.h"

#include <algorithm>

namespace pel::sim {

uint64_t LoaderBase::NextTickMs() const {
  uint64_t next = busyUntilMs_;
  if (!later_.empty()) next = std::min(next, later_.front().atMs);
  if (Owner() && !Busy()) next = std::min(next, lastActivityMs_ + loaders_.options.idleResetMs);
  return next;
}

void LoaderBase::Tick(uint64_t nowMs, std::vector<uint8_t>& answer) {
  while (!later_.empty() && later_.front().atMs <= nowMs) {
    answer.insert(answer.end(), later_.front().bytes.begin(), later_.front().bytes.end());
    later_.pop_front();
  }
  if (busyUntilMs_ <= nowMs) {
    // Cleared before the hook runs, so that OnBusyDone may start a new busy period without it
    // being wiped.
    busyUntilMs_ = kNoTick;
    Touch(nowMs);
    OnBusyDone(nowMs, answer);
  }
  if (Owner() && !Busy() && lastActivityMs_ + loaders_.options.idleResetMs <= nowMs) {
    DropPending();
    OnIdleReset();
    Touch(nowMs);
  }
}

void LoaderBase::StartBusy(uint64_t nowMs, uint32_t ms) {
  busyUntilMs_ = nowMs + ms;
}

void LoaderBase::Later(uint64_t nowMs, uint32_t delayMs, std::vector<uint8_t> bytes) {
  if (bytes.empty()) return;
  uint64_t at = nowMs + delayMs;
  // Send times never go backwards: with a piece due at 120, one asked for at 110 also leaves at
  // 120, which keeps later_ sorted for Tick.
  if (!later_.empty()) at = std::max(at, later_.back().atMs);
  later_.push_back({at, std::move(bytes)});
}

void LoaderBase::Ack(uint64_t nowMs, std::vector<uint8_t> ack, std::vector<uint8_t>& answer,
                     bool splittable) {
  std::vector<uint8_t> rest;
  loaders_.ShapeAck(std::move(ack), answer, rest);
  if (!splittable) {
    answer.insert(answer.end(), rest.begin(), rest.end());
    rest.clear();
  }
  Later(nowMs, loaders_.options.splitGapMs, std::move(rest));
}

void LoaderBase::DropPending() {
  busyUntilMs_ = kNoTick;
  later_.clear();
}

}  // namespace pel::sim
