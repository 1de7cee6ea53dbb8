// Answers that come a period late, on the in-process simulator: every value
// the page shows must be the value a clean line shows, never the answer of
// the block before.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/Rig.h"

namespace pel {
namespace {

std::vector<std::string> DeviceInfoValues(uint32_t delayMs, double drop) {
  sim::SimulatorOptions options;
  options.baud = 9600;
  options.live = false;
  sim::FaultSettings faults;
  faults.delayMs = delayMs;
  faults.drop = drop;
  options.faults = sim::FaultPlan(faults, 7);
  test::Rig rig(test::FixedPeriodRig(options));
  // Every register of the live blocks different, so that one block's answer
  // shown for another's cannot pass for it.
  for (uint16_t r = 0; r < 90; ++r)
    rig.sim.inverter().Set(sim::Bank::Input, r, static_cast<uint16_t>(1000 + 37 * r));
  rig.ShowPage(page::kDeviceInfo);
  rig.dlg.OnStartStop();
  // Long enough for each block to arrive, late or resent, several times.
  for (int t = 0; t < 60; ++t) rig.Tick();
  std::vector<std::string> values;
  for (int entry = 1; entry < 28; entry += 2) values.push_back(rig.Text(LabelControl(entry)));
  return values;
}

TEST(LateAnswers, DeviceInfoShowsWhatACleanLineShows) {
  const std::vector<std::string> clean = DeviceInfoValues(0, 0);
  ASSERT_FALSE(clean[0].empty());
  struct Case {
    const char* what;
    uint32_t delayMs;
    double drop;
  };
  const Case cases[] = {
      {"every answer 600 ms late at a 495 ms period", 600, 0},
      {"late and lossy", 600, 0.3},
      {"a little late", 300, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(DeviceInfoValues(c.delayMs, c.drop), clean) << c.what;
}

}  // namespace
}  // namespace pel
