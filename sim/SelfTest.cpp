#include "SelfTest.h"

namespace pel::sim {
namespace {

// The thresholds of the interface protection with the limits of the Italian
// grid code for a 230 V, 50 Hz connection, in the order the test runs them.
struct StepRow {
  uint16_t limit;      // 0.1 V or 0.01 Hz
  uint16_t limitTime;  // ms
  uint16_t gridValue;  // where the test quantity starts
  int8_t direction;    // +1 an over-threshold, -1 an under-threshold
  uint16_t tripTime;   // ms, what the protection takes when it passes
};
constexpr StepRow kSteps[SelfTest::kStepCount] = {
    {2645, 200, 2302, +1, 196},    // 1 59.S2, 1.15 Un
    {1955, 1500, 2302, -1, 1488},  // 2 27.S1, 0.85 Un
    {5150, 100, 5001, +1, 98},     // 3 81>S2, 51.5 Hz
    {4750, 100, 5001, -1, 97},     // 4 81<S2, 47.5 Hz
    {2530, 3000, 2302, +1, 2984},  // 5 59.S1, 1.10 Un
    {920, 200, 2302, -1, 195},     // 6 27.S2, 0.40 Un
    {5020, 100, 5001, +1, 99},     // 7 81>S1, 50.2 Hz
    {4980, 100, 5001, -1, 96},     // 8 81<S1, 49.8 Hz
};

constexpr uint32_t kTrippedReads = 2;  // the trip is reported twice

enum : uint8_t { kStarting = 0, kTesting = 1, kTestOk = 2, kTestFail = 4, kAllPassed = 5 };

}  // namespace

void SelfTest::Install(Inverter& inverter) {
  inverter.afterWrite.push_back([this](uint16_t reg, uint16_t value) {
    if (reg == kStartRegister && value == 1) Start();
  });
  inverter.beforeRead.push_back(
      [this, &inverter](uint8_t function, uint16_t start, uint16_t count) {
        if (function == 4 && start <= kStatusRegister && start + count > kStatusRegister)
          OnStatusRead(inverter);
      });
  Publish(inverter);
}

void SelfTest::Start() {
  if (options.neverStart) return;
  phase_ = Phase::Waiting;
  step_ = 0;
  reads_ = 0;
}

void SelfTest::OnStatusRead(Inverter& inverter) {
  // The read reports the phase it finds; then the test moves on.
  Publish(inverter);
  ++reads_;
  auto enter = [this](Phase p) {
    phase_ = p;
    reads_ = 0;
  };
  switch (phase_) {
    case Phase::Idle:
      break;
    case Phase::Waiting:
      step_ = 1;
      enter(Phase::Starting);
      break;
    case Phase::Starting:
      enter(Phase::Testing);
      break;
    case Phase::Testing:
      if (reads_ >= options.testingReads) enter(Phase::Tripped);
      break;
    case Phase::Tripped:
      if (step_ == options.failStep) {
        enter(Phase::Failed);  // a failed step ends the test
      } else if (reads_ >= kTrippedReads) {
        if (step_ < kStepCount) {
          ++step_;
          enter(Phase::Starting);
        } else {
          enter(Phase::Passed);
        }
      }
      break;
    case Phase::Passed:
    case Phase::Failed:
      break;  // the verdict stays until the next start
  }
}

void SelfTest::Publish(Inverter& inverter) const {
  uint16_t block[kStatusCount] = {};
  if (phase_ != Phase::Idle) {
    // Once the verdict is in, the test is over: no longer testing.
    const bool over = phase_ == Phase::Passed || phase_ == Phase::Failed;
    block[0] = static_cast<uint16_t>((over ? 0 : 2) << 8 | step_);
    if (step_ != 0) {
      const StepRow& row = kSteps[step_ - 1];
      const bool failing = step_ == options.failStep;
      block[4] = row.limit;
      block[5] = row.limitTime;
      block[6] = row.gridValue;
      block[7] = row.gridValue;
      switch (phase_) {
        case Phase::Starting:
          block[3] = kStarting;
          break;
        case Phase::Testing: {
          // The test quantity walks from the grid's value towards the threshold.
          const int span = row.limit - row.gridValue;
          const int k = static_cast<int>(reads_ + 1);
          const int n = static_cast<int>(options.testingReads + 1);
          block[3] = kTesting;
          block[7] = static_cast<uint16_t>(row.gridValue + span * k / n);
          break;
        }
        case Phase::Tripped:
        case Phase::Passed:
        case Phase::Failed:
          block[3] = phase_ == Phase::Passed                ? kAllPassed
                     : (phase_ == Phase::Failed || failing) ? kTestFail
                                                            : kTestOk;
          block[7] = static_cast<uint16_t>(row.limit + row.direction);
          block[8] = static_cast<uint16_t>(row.limit + row.direction);
          // A failing protection acts half as late again as it may.
          block[9] = failing ? static_cast<uint16_t>(row.limitTime * 3 / 2) : row.tripTime;
          break;
        default:
          break;
      }
    }
  }
  for (uint16_t i = 0; i < kStatusCount; ++i)
    inverter.Set(Bank::Input, static_cast<uint16_t>(kStatusRegister + i), block[i]);
}

}  // namespace pel::sim
