#pragma once
// The instruments on the line of one window or one CLI run: it watches the
// frames (as a FrameObserver) and the poll cycle (as a PollWatch), keeps the
// last frames in a ring for the line monitor, counts the run, and hands each
// frame's line to a sink (the CLI's trace) when one is set.

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "link/FrameObserver.h"
#include "link/FrameRing.h"
#include "link/PollWatch.h"
#include "link/RunCounters.h"

namespace pel {

class LineInstruments : public FrameObserver, public PollWatch {
 public:
  using LineSink = std::function<void(const std::string& line)>;

  explicit LineInstruments(size_t ringCapacity = FrameRing::kDefaultCapacity)
      : ring_(ringCapacity) {}

  void SetLineSink(LineSink sink) { sink_ = std::move(sink); }
  // While paused the monitor keeps no frames; the counters and the sink go on.
  void SetPaused(bool paused) { paused_ = paused; }
  bool Paused() const { return paused_; }

  FrameRing& Ring() { return ring_; }
  const FrameRing& Ring() const { return ring_; }
  const RunCounts& Counts() const { return counters_.Counts(); }
  // Frames are timed from here; the first frame sets it when no run has.
  void MarkRunStart(Clock::time_point at) { origin_ = at; }

  void OnFrame(FrameDirection direction, const uint8_t* bytes, size_t length,
               Clock::time_point at) override;
  void OnRunStart() override;
  void OnAnswerJudged(AnswerVerdict verdict, const uint8_t* answer, size_t length) override {
    counters_.OnAnswerJudged(verdict, answer, length);
  }
  void OnFrameSent(const uint8_t* bytes, size_t length) override {
    counters_.OnFrameSent(bytes, length);
  }

 private:
  FrameRing ring_;
  RunCounters counters_;
  std::optional<Clock::time_point> origin_;
  LineSink sink_;
  bool paused_ = false;
};

}  // namespace pel
