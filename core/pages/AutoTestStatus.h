#pragma once
// The self-test status block (input registers 135..144) and how the Auto Test
// page shows and records one answer of it.

#include <cstdint>
#include <string>

#include "text/Texts.h"

namespace pel {

constexpr uint16_t kTestStatusRegister = 135;
constexpr uint16_t kTestStatusCount = 10;
constexpr uint16_t kTestStartRegister = 34;

namespace test_result {
constexpr uint8_t kStarting = 0;
constexpr uint8_t kTesting = 1;
constexpr uint8_t kTestOk = 2;
constexpr uint8_t kTestStop = 3;
constexpr uint8_t kTestFail = 4;
constexpr uint8_t kAllPassed = 5;
}  // namespace test_result

constexpr uint8_t kTestStateTesting = 2;

struct TestStatus {
  uint8_t state = 0;                  // 135 high byte; 2 while testing
  uint8_t step = 0;                   // 135 low byte; 0 waiting, 1..8 a step
  uint8_t result = 0;                 // 138 low byte
  uint16_t limit = 0, limitTime = 0;  // 139, 140
  uint16_t test1 = 0, test2 = 0;      // 141, 142
  uint16_t trip = 0, tripTime = 0;    // 143, 144
};

// Registers 135..144 as they stand in a read answer (register k at 3 + 2k).
TestStatus DecodeTestStatus(const uint8_t* answer);

enum class StepKind : uint8_t { Waiting, Voltage, Frequency, Unknown };
StepKind KindOfStep(uint8_t step);

// A result that ends the step: it is shown with a trip value and recorded.
inline bool StepFinished(uint8_t result) {
  return result == test_result::kTestOk || result == test_result::kTestStop ||
         result == test_result::kTestFail;
}

// The three value texts of a step: limit and its time, the two test values,
// and the trip value and time (empty until the step has finished).
struct StepValueTexts {
  std::string limit;
  std::string test;
  std::string trip;
};
StepValueTexts FormatStepValues(const TestStatus& s);

// The step's name; a step the tool has no name for is shown by its number.
std::string StepTitle(const Texts& texts, uint8_t step);
// The step's name followed by its result's text, for "TestStep:".
std::string StepCaption(const Texts& texts, const TestStatus& s);

}  // namespace pel
