// The Read CMD page against the in-process simulator: its two block reads
// and every display rule of its pairs.

#include <gtest/gtest.h>

#include "support/Rig.h"

namespace pel {
namespace {

// Shows the page once for each test. The rig holds both the window and the simulated inverter, and
// the expected texts of the first test rest on the registers the simulator starts with.
class ReadCmdPageTest : public ::testing::Test {
 protected:
  ReadCmdPageTest() { bench.ShowPage(page::kReadCmd); }
  void Set(uint16_t reg, uint16_t value) {
    bench.sim.inverter().Set(sim::Bank::Holding, reg, value);
  }
  const std::string& Text(int id) const { return bench.dlg.dlg.Text(id); }
  test::Rig bench;
};

// The upper block is read first: 45 registers from 90, then 45 from 0. The requests are unit,
// function, register and count, and the run ends by itself on the third tick.
TEST_F(ReadCmdPageTest, ReadsBothBlocksAndShowsEveryPair) {
  EXPECT_EQ(bench.Run(), 3);
  const std::vector<test::Request> reads = {{1, 3, 90, 45}, {1, 3, 0, 45}};
  EXPECT_EQ(bench.port.requests, reads);
  EXPECT_EQ(bench.dlg.Page(page::kReadCmd)->Outcome().state, PageOutcome::State::Done);
  EXPECT_FALSE(bench.dlg.PortOpen());
  EXPECT_EQ(Text(id::kStartStop), "Read");

  const struct {
    int control;
    const char* caption;  // of the pair's label, where it has one
    const char* value;
  } pairs[] = {
      {1007, "On/Off Start:", "On -- CMD Start"},
      {1202, "LVFRT Enable:", "Enable"},
      {1009, "SPI Enable:", "Disable"},
      {1204, "FLoad Rate:", "4.0"},
      {1011, "Q(v) IO Power:", "20% - 5%"},
      {1206, "Q(v) IO Volt:", "241 - 230"},
      {1013, "Fac Narrow:", "Disable"},
      {1015, "Active Mode:", "PF = 1"},
      {1208, "Active Power:", "100 %"},
      {1017, "Reactive P:", "0 %"},
      {1210, "Power Factor:", "1.00"},
      {1019, "FrqLoadEnable:", "Enable"},
      {1211, nullptr, "P1: 20% [1.00]"},
      {1212, nullptr, "P2: 50% [1.00]"},
      {1020, nullptr, "P3: 100% [-0.95]"},
      {1021, nullptr, ""},  // point 4 is not in use
  };
  // Where a pair has a label, it is the control just before the value, so 1006 belongs to 1007.
  // Entries without one are skipped because the control before them may be another value: 1211
  // comes before 1212.
  for (const auto& p : pairs) {
    EXPECT_EQ(Text(p.control), p.value) << p.control;
    if (p.caption) {
      EXPECT_EQ(Text(p.control - 1), p.caption) << p.control;
    }
  }
}

TEST_F(ReadCmdPageTest, DisplayRules) {
  // Power factors are offset by 10000 and scaled by 10000: 19500 gives 0.95, 9500 gives -0.05, and
  // 0 or 21000 fall back to 1.00. Register 4 counts under modes 4 and 5 but not under mode 1;
  // there 120 is cut to 100 and 255 reads as 0. Voltages are in tenths and lose the fraction
  // without rounding, so 2079 shows 207.
  const struct {
    std::vector<std::pair<uint16_t, uint16_t>> registers;
    int control;
    const char* shown;
  } cases[] = {
      {{{0, 0x0001}}, 1007, "On -- CMD Start"},
      {{{0, 0x0100}}, 1007, "Off -- Auto start"},
      {{{0, 0x0002}}, 1007, "Off -- CMD Start"},
      {{{1, 1}}, 1009, "Enable"},
      {{{3, 255}}, 1208, "100 %"},
      {{{3, 65535}}, 1208, "100 %"},
      {{{3, 42}}, 1208, "42 %"},
      {{{99, 1}, {4, 30}}, 1017, "0 %"},
      {{{99, 4}, {4, 30}}, 1017, "30 %"},
      {{{99, 5}, {4, 255}}, 1017, "0 %"},
      {{{99, 5}, {4, 120}}, 1017, "100 %"},
      {{{5, 0}}, 1210, "1.00"},
      {{{5, 9500}}, 1210, "-0.05"},
      {{{5, 21000}}, 1210, "1.00"},
      {{{5, 19500}}, 1210, "0.95"},
      {{{99, 6}}, 1015, "Q(v) Mode"},
      {{{99, 9}}, 1015, "9"},
      {{{98, 2}}, 1013, "Enable"},
      {{{107, 2}}, 1202, "Disable"},
      {{{100, 15}}, 1204, "1.5"},
      {{{113, 30}, {118, 60}}, 1011, "30% - 60%"},
      {{{114, 2530}, {115, 2079}}, 1206, "253 - 207"},
      {{{91, 0}}, 1211, "P1: 20% [1.00]"},
      {{{96, 40}, {97, 9000}}, 1021, "P4: 40% [-0.10]"},
      {{{96, 149}}, 1021, "P4: 149% [1.00]"},
      {{{94, 255}}, 1020, ""},  // not written: keeps the text it had after the start
  };
  for (const auto& c : cases) {
    // A new rig for each case keeps one case's registers out of the next; those not named keep the
    // simulator's starting values.
    test::Rig fresh;
    fresh.ShowPage(page::kReadCmd);
    for (const auto& [reg, value] : c.registers)
      fresh.sim.inverter().Set(sim::Bank::Holding, reg, value);
    EXPECT_EQ(fresh.Run(), 3);
    EXPECT_EQ(fresh.dlg.dlg.Text(c.control), c.shown) << c.registers[0].first;
  }
}

// -1 means the run was still going after 12 ticks. One request went out per tick, each for the
// first block, so the page does not move on to the second without an answer. The same button that
// starts a run ends it here.
TEST_F(ReadCmdPageTest, UnansweredReadGoesOutAgainUntilStopped) {
  bench.sim.line().SetFaults(sim::FaultPlan(sim::FaultSettings{.drop = 1}, 1));
  EXPECT_EQ(bench.Run(12), -1);
  EXPECT_EQ(bench.port.requests.size(), 12u);
  for (const test::Request& r : bench.port.requests) EXPECT_EQ(r, (test::Request{1, 3, 90, 45}));
  bench.dlg.OnStartStop();
  EXPECT_EQ(bench.dlg.cycle.PollStep, 0);
  EXPECT_FALSE(bench.dlg.PortOpen());
}

}  // namespace
}  // namespace pel
