#pragma once
// What one self-test run found: the inverter, the start, each step it
// recorded (read or not read) and how the run ended. The page keeps it; the
// certificate is drawn from it.

#include <cstdint>
#include <string>
#include <vector>

#include "pages/AutoTestStatus.h"
#include "shell/Clock.h"

namespace pel {

// One step as the report records it; a step whose result was not read comes
// with `read` false and no verdict.
struct AutoTestStep {
  uint8_t step;
  std::string title;
  StepValueTexts values;
  std::string verdict;
  bool read = true;
};

struct AutoTestRun {
  bool identified = false;  // the identity was read and the report opened
  std::string serial;
  std::string model;
  std::string fw;
  LocalTime start{};
  std::vector<AutoTestStep> steps;  // in rising step order, read and not read
  bool started = false;             // this run sent the start command
  // How the run ended, as "TestState:" shows it; empty while it runs or when
  // the user stopped it.
  std::string verdict;
  // The inverter said the test is over (passed, failed, not started): a step
  // the run has no record of did not run. Otherwise (the line failed) it is
  // only not known.
  bool testEnded = false;
  bool reportIncomplete = false;
};

}  // namespace pel
