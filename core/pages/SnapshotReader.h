#pragma once
// Reads the holding registers of a settings snapshot with function 3 only (a
// snapshot never writes to the inverter), each block once, at the speed of
// the line: a request goes out as soon as the answer before it is whole and
// the 3.5 characters of silence after it have passed, or when its bound (the
// user's poll period) has run out without an answer, and then again up to
// the block's repeats. It runs on a poll cycle of its own; no page takes
// part. Each tick it names the wait before the next in the cycle's period,
// so whoever ticks it (the CLI's loop, a test's virtual clock) keeps its pace.

#include <array>
#include <cstdint>

#include "link/PollCycle.h"
#include "pages/SettingsSnapshot.h"

namespace pel {

// Which part of the snapshot a block that stayed unanswered leaves out.
enum class SnapshotFailure : uint8_t { None, Identity, ReadCmd, Settings };

class SnapshotReader {
 public:
  // A block read until the caller's time-out ends the run, as the Device
  // Info and Read CMD pages read theirs.
  static constexpr uint32_t kUntilTimeOut = UINT32_MAX;
  static constexpr uint32_t kRepeats = 5;

  struct Block {
    uint16_t first;
    uint16_t count;
    uint32_t repeats;         // resends after the first request before it fails
    SnapshotFailure failure;  // what its failure leaves out
  };
  // Every register the snapshot shows, each block once: the identity
  // (0..44, 45..89), the Read CMD settings (90..134, with 0..44 its control
  // block), the settings of the Parameter and Grid CMD pages (all of them).
  static constexpr std::array<Block, 5> kBlocks = {{
      {0, 45, kUntilTimeOut, SnapshotFailure::Identity},
      {45, 45, kRepeats, SnapshotFailure::Settings},
      {90, 45, kUntilTimeOut, SnapshotFailure::ReadCmd},
      {135, 45, kRepeats, SnapshotFailure::Settings},
      {180, 3, kRepeats, SnapshotFailure::Settings},
  }};

  // Steps.
  static constexpr uint8_t kAsk = 1;    // the next block's request goes out
  static constexpr uint8_t kAwait = 2;  // its answer is coming
  static constexpr uint8_t kGap = 3;    // the silence after the answer

  // `boundMs`: how long one request waits for its whole answer.
  SnapshotReader(PollCycle& cycle, uint8_t slave, uint32_t boundMs);

  // Starts the run on the cycle, whose port is open.
  void Start();
  // One tick: what arrived is judged, the step taken, its request sent.
  void OnTick();
  bool Running() const { return cycle_.Running(); }
  // True when every block was read.
  bool Done() const { return done_; }
  // Of a run that ended without every block: what it leaves out.
  SnapshotFailure Failure() const { return failure_; }
  // Of a run still under way: what it would leave out, ended now.
  SnapshotFailure Pending() const {
    return done_ ? SnapshotFailure::None : kBlocks[block_ < kBlocks.size() ? block_ : 0].failure;
  }
  const std::array<uint16_t, kSnapshotRegisters>& Registers() const { return registers_; }

 private:
  void Step();
  void Ask();
  void Wait();
  void Take();
  void End(SnapshotFailure failure);

  PollCycle& cycle_;
  uint8_t slave_;
  uint32_t boundMs_;
  std::array<uint16_t, kSnapshotRegisters> registers_{};
  size_t block_ = 0;
  uint32_t waitedMs_ = 0;  // since the block's latest request went out
  bool done_ = false;
  SnapshotFailure failure_ = SnapshotFailure::None;
};

}  // namespace pel
