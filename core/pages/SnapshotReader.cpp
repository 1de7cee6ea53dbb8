#include "pages/SnapshotReader.h"

#include <algorithm>

#include "link/LineTiming.h"
#include "link/ModbusFunction.h"

namespace pel {
namespace {

constexpr size_t kRequestLength = 8;

// The earliest an answer of `count` registers can be whole after its
// request went out: both frames on the wire and the silence between them.
uint32_t AnswerDueMs(uint16_t count) {
  return CeilMs(WireMicros(kRequestLength + 5 + 2 * count) + FrameGapMicros());
}

// How often a tick looks for the rest of an answer, and the silence that must
// follow an answer before the next request: both 3.5 characters.
const uint32_t kGapMs = CeilMs(FrameGapMicros());

}  // namespace

SnapshotReader::SnapshotReader(PollCycle& cycle, uint8_t slave, uint32_t boundMs)
    : cycle_(cycle), slave_(slave), boundMs_(boundMs) {}

void SnapshotReader::Start() {
  registers_ = {};
  block_ = 0;
  done_ = false;
  failure_ = SnapshotFailure::None;
  // The port has just opened with nothing on the line: the first request
  // goes out at once.
  cycle_.Start(1);
  cycle_.GatherAnswers(true);
}

void SnapshotReader::OnTick() {
  if (!Running()) return;
  // A request held back (an earlier run's request with an answer of the
  // same shape still waits) goes out from Collect; its answer comes later.
  if (!cycle_.Collect()) {
    waitedMs_ = 0;
    cycle_.PollPeriodMs = cycle_.Holding() ? kGapMs : AnswerDueMs(kBlocks[block_].count);
    return;
  }
  Step();
  cycle_.Deliver();
}

void SnapshotReader::Step() {
  switch (cycle_.Step()) {
    case kAsk:
      Ask();
      break;
    case kAwait:
      if (cycle_.Answered() && cycle_.frame().RxBuf()[1] == fn::kReadHolding) {
        Take();
      } else {
        Wait();
      }
      break;
    case kGap:
      if (++block_ == kBlocks.size()) {
        done_ = true;
        End(SnapshotFailure::None);
        return;
      }
      Ask();
      break;
    default:
      break;
  }
}

void SnapshotReader::Ask() {
  const Block& b = kBlocks[block_];
  cycle_.Send(slave_, fn::kReadHolding, b.first, b.count, kAwait);
  waitedMs_ = 0;
  cycle_.PollPeriodMs = AnswerDueMs(b.count);
}

void SnapshotReader::Wait() {
  const Block& b = kBlocks[block_];
  waitedMs_ += cycle_.PollPeriodMs;
  if (waitedMs_ < boundMs_) {
    // Nothing goes out: the answer may still be on its way.
    cycle_.Silence();
    cycle_.PollPeriodMs = std::min(kGapMs, boundMs_ - waitedMs_);
    return;
  }
  if (b.repeats != kUntilTimeOut && ++cycle_.RetryCount > b.repeats) {
    End(b.failure);
    return;
  }
  // The request goes out again (the frame still holds it).
  const uint32_t retries = cycle_.RetryCount;
  Ask();
  cycle_.RetryCount = retries;
}

void SnapshotReader::Take() {
  const Block& b = kBlocks[block_];
  for (int k = 0; k < b.count; ++k)
    registers_[b.first + static_cast<size_t>(k)] = AnswerRegister(cycle_.frame(), k);
  cycle_.Silence();
  cycle_.GoTo(kGap);
  cycle_.PollPeriodMs = kGapMs;
}

void SnapshotReader::End(SnapshotFailure failure) {
  failure_ = failure;
  cycle_.Silence();
  cycle_.Stop();
}

}  // namespace pel
