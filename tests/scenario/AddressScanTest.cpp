// The search for an inverter's address on the simulated line, ticked every
// millisecond of a virtual clock: who is found, and that the next request
// follows an answer at the line's pace, not at a poll period.
#include <gtest/gtest.h>

#include "SimPort.h"
#include "Simulator.h"
#include "pages/AddressScan.h"
#include "support/RecordingPort.h"

namespace pel {
namespace {

struct ScanRig {
  explicit ScanRig(uint8_t address, uint32_t baud = 9600) : sim(Options(address, baud)) {
    PortFailure failure;
    port.Open("/dev/ttyS0", failure);
  }
  static sim::SimulatorOptions Options(uint8_t address, uint32_t baud) {
    sim::SimulatorOptions o;
    o.address = address;
    o.baud = baud;
    return o;
  }
  // Ticks every millisecond until the scan is done (or `limitMs`).
  void Run(AddressScan& scan, uint64_t limitMs = 10000) {
    while (!scan.Done() && clock.NowMs() < limitMs) {
      scan.Tick(clock.NowMs());
      clock.Advance(1);
    }
  }
  sim::Simulator sim;
  test::RecordingSimClock clock;
  sim::SimPort simPort{sim.line(), clock};
  test::RecordingPort port{simPort, clock};
};

TEST(AddressScan, FindsTheUnitWithItsIdentityAndOnlyReads) {
  ScanRig rig(7);
  rig.sim.inverter().SetText(sim::Bank::Holding, 23, "AB12345678");
  rig.sim.inverter().SetText(sim::Bank::Holding, 9, "CS123");
  rig.sim.inverter().Set(sim::Bank::Holding, 28, 0x0012);
  rig.sim.inverter().Set(sim::Bank::Holding, 29, 0x3A5F);
  AddressScan scan(rig.port, {5, 9});
  rig.Run(scan);
  ASSERT_TRUE(scan.Done());
  ASSERT_EQ(scan.Found().size(), 1u);
  const FoundUnit& u = scan.Found()[0];
  EXPECT_EQ(u.address, 7);
  EXPECT_EQ(u.serial, "AB12345678");
  EXPECT_EQ(u.model, "D1T2P3UAM5SF");
  EXPECT_EQ(u.firmware, "CS123");
  ASSERT_EQ(rig.port.requests.size(), 5u);
  for (size_t i = 0; i < 5; ++i)
    EXPECT_EQ(rig.port.requests[i], (test::Request{static_cast<uint8_t>(5 + i), 3, 0, 45}));
  EXPECT_EQ(scan.Tried(), 5u);
}

TEST(AddressScan, TheNextRequestFollowsTheAnswerByTheGapAndSilenceByTheBound) {
  ScanRig rig(6);
  AddressScan scan(rig.port, {5, 7}, 300, 4);
  rig.Run(scan);
  const std::vector<uint64_t>& at = rig.port.writtenAtMs;
  ASSERT_EQ(at.size(), 3u);
  // Address 5 is silent: its bound, then the gap.
  EXPECT_GE(at[1] - at[0], 304u);
  EXPECT_LE(at[1] - at[0], 306u);
  // Address 6 answers: 8 request bytes and 95 answer bytes at 1.04 ms each
  // (107 ms), then the gap; far less than the bound or a poll period.
  EXPECT_GE(at[2] - at[1], 111u);
  EXPECT_LE(at[2] - at[1], 114u);
}

TEST(AddressScan, AGarbledAnswerIsNoUnitAndAnEmptyRangeIsDone) {
  ScanRig rig(1, 0);
  std::string error;
  rig.sim.line().SetFaults(*sim::FaultPlan::Parse("corrupt=1", 3, &error));
  AddressScan scan(rig.port, {1, 2});
  rig.Run(scan);
  EXPECT_TRUE(scan.Done());
  EXPECT_TRUE(scan.Found().empty());

  AddressScan none(rig.port, {9, 8});
  EXPECT_TRUE(none.Done());
  EXPECT_EQ(none.Total(), 0u);
}

}  // namespace
}  // namespace pel
