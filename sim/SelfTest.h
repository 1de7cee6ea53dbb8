#pragma once
// The inverter's built-in protection self-test (CEI 0-21 interface
// protection): writing 1 into holding register 34 starts it, and the status
// block in input registers 135..144 follows it.
//
// The test checks eight thresholds in turn. For each it first reports the
// step as starting, then moves its test quantity from the grid's value
// towards the threshold over a few status reads ("testing"), and then
// reports the trip: the value at which the protection acted and the time it
// took ("Test OK", held for two reads). After the eighth step it reports the
// whole test passed (result 5). A step chosen to fail trips too late and
// reports "Test Fail", which ends the test. The verdict (with the test state
// no longer testing) stays in the block until the next start.
//
// The test moves on by status reads, not by wall time, so a run looks the
// same at any poll period and in a test on a virtual clock.
//
// Status block: 135 high byte 2 while testing, low byte the step (0 waiting,
// 1..8); 136, 137 zero; 138 low byte the step result (0 starting, 1 testing,
// 2 test OK, 3 test stop, 4 test fail, 5 all passed); 139/140 threshold and
// its time (ms); 141/142 the grid's value and the test quantity now; 143/144
// trip value and trip time (ms). Volts in 0.1 V, hertz in 0.01 Hz.

#include <cstdint>

#include "Inverter.h"

namespace pel::sim {

struct SelfTestOptions {
  uint8_t failStep = 0;       // 1..8: this step trips too late; 0: every step passes
  bool neverStart = false;    // the start command is taken, but no test begins
  uint32_t testingReads = 3;  // status reads a step spends ramping towards its threshold
};

class SelfTest {
 public:
  static constexpr uint16_t kStartRegister = 34;
  static constexpr uint16_t kStatusRegister = 135;
  static constexpr uint16_t kStatusCount = 10;
  static constexpr uint8_t kStepCount = 8;

  SelfTestOptions options;

  void Install(Inverter& inverter);
  void Start();
  bool Running() const { return phase_ != Phase::Idle; }

  // One status read: moves the test on and writes the block.
  void OnStatusRead(Inverter& inverter);

 private:
  enum class Phase : uint8_t { Idle, Waiting, Starting, Testing, Tripped, Passed, Failed };

  void Publish(Inverter& inverter) const;

  Phase phase_ = Phase::Idle;
  uint8_t step_ = 0;    // 1..8 while a step runs
  uint32_t reads_ = 0;  // status reads spent in the current phase
};

}  // namespace pel::sim
