// The Parameter page against the in-process simulator: the registers it
// writes and in which order, what a read shows, the retry limits and the
// address change through the broadcast address.

#include <gtest/gtest.h>

#include "support/Rig.h"

namespace pel {
namespace {

using Writes = std::vector<std::pair<uint16_t, uint16_t>>;

// Each test gets its own rig with the Parameter page already open. One box, kSecondOption, decides
// the direction of a run: ticked it reads the chosen row, unticked it writes the value entered.
class ParameterPageTest : public ::testing::Test {
 protected:
  explicit ParameterPageTest(const sim::SimulatorOptions& options = test::QuietInverter())
      : bench(test::PageRig(options)) {
    bench.ShowPage(page::kParameter);
  }
  // Writes `text` to parameter `row`; returns the ticks the run took.
  int Write(int row, const std::string& text) {
    // The row is chosen before the box is set, because choosing a row can change the box itself,
    // as row 30 does.
    bench.SelectRow(id::kParamList, row);
    bench.Check(id::kSecondOption, false);
    bench.SetValue(text);
    return bench.Run();
  }
  std::string Read(int row) {
    bench.SelectRow(id::kParamList, row);
    bench.Check(id::kSecondOption, true);
    EXPECT_GE(bench.Run(), 0);
    return bench.dlg.dlg.Text(id::kValueText);
  }
  test::Rig bench;
};

TEST_F(ParameterPageTest, WritesReachTheirRegistersInOrder) {
  // Values go out as scaled whole numbers: 47.5 as 4750 hundredths, 22.95 as 230 tenths, rounded
  // up from 229.5. A date takes six registers with the year counted from 2000. An IP address packs
  // two bytes to a register, so 10.0 gives 10 * 256 + 0 = 2560. The 32-bit total energy goes high
  // word first.
  const struct {
    int row;
    const char* text;
    Writes writes;
  } cases[] = {
      {10, "47.5", {{41, 4750}}},
      {8, "22.95", {{39, 230}}},
      {4, "2016-10-20 08:05:00", {{45, 16}, {46, 10}, {47, 20}, {48, 8}, {49, 5}, {50, 0}}},
      {33, "10.0.0.5", {{181, 2560}, {182, 5}}},
      {30, "1000.5", {{4124, 0}, {4125, 10005}}},
      {21, "60000", {{51, 60000}}},
  };
  for (const auto& c : cases) {
    // All rows share one rig, so the writes of the row before must go or they would count here.
    bench.port.requests.clear();
    EXPECT_GE(Write(c.row, c.text), 0);
    EXPECT_EQ(bench.port.Writes(), c.writes) << c.text;
    EXPECT_EQ(bench.Status(), "OK") << c.text;
    for (const auto& [reg, value] : c.writes) EXPECT_EQ(bench.Holding(reg), value) << c.text;
    EXPECT_EQ(bench.dlg.dlg.Text(id::kStartStop), "Operate");
    EXPECT_FALSE(bench.dlg.PortOpen());
  }
}

TEST_F(ParameterPageTest, OneWritePerRegisterAndOneTickEach) {
  // Six registers: each answer is judged on the next tick and the next write
  // goes out in the same tick, so nothing is sent twice.
  EXPECT_EQ(Write(4, "2016-10-20 08:05:00"), 7);
  // Tick 1 sends the first write, ticks 2 to 6 each judge an answer and send the next, and tick 7
  // judges the last.
  EXPECT_EQ(bench.port.requests.size(), 6u);
}

TEST_F(ParameterPageTest, PcTakesTheLocalClock) {
  bench.clock.Advance(0);
  const LocalTime now = bench.clock.Now();
  Write(4, "pc");
  ASSERT_EQ(bench.port.Writes().size(), 6u);
  EXPECT_EQ(bench.port.Writes()[0],
            std::make_pair(uint16_t{45}, static_cast<uint16_t>(now.year - 2000)));
  EXPECT_EQ(bench.port.Writes()[3], std::make_pair(uint16_t{48}, static_cast<uint16_t>(now.hour)));
  // The box keeps the word as entered; the time taken shows only in the registers.
  EXPECT_EQ(bench.dlg.dlg.Text(id::kValueText), "pc");
}

TEST_F(ParameterPageTest, EntryErrorsSendNothing) {
  // Two results are told apart: text that does not parse, such as a one-digit second or an IP byte
  // of 300, and a value that parses but lies outside the limits. The year 2000 counts as an input
  // error, 2099 as out of range.
  const struct {
    int row;
    const char* text;
    const char* result;
  } cases[] = {
      {10, "44.99", "Set Value Outrange"},
      {5, "49.9", "Set Value Outrange"},
      {4, "2000-01-01 00:00:00", "Input Data Error"},
      {4, "2016-10-20 08:05:0", "Input Data Error"},
      {4, "2099-01-01 00:00:00", "Set Value Outrange"},
      {33, "192.168.1.300", "Input Data Error"},
      {0, "", "Input Data Error"},
      {0, "seven", "Input Data Error"},
  };
  for (const auto& c : cases) {
    // The entry is judged on the first tick, which also ends the run.
    EXPECT_EQ(Write(c.row, c.text), 1) << c.text;
    EXPECT_EQ(bench.Status(), c.result) << c.text;
  }
  // Nothing clears the requests between the rows, so this one check covers them all.
  EXPECT_TRUE(bench.port.requests.empty());
  EXPECT_FALSE(bench.dlg.PortOpen());
}

TEST_F(ParameterPageTest, ReadsShowTheValueAsTheInverterHoldsIt) {
  // Sets a known date for row 4; the other rows show what the simulator starts with.
  bench.sim.inverter().Set(sim::Bank::Holding, 45, 16);
  bench.sim.inverter().Set(sim::Bank::Holding, 46, 10);
  bench.sim.inverter().Set(sim::Bank::Holding, 47, 20);
  bench.sim.inverter().Set(sim::Bank::Holding, 48, 8);
  bench.sim.inverter().Set(sim::Bank::Holding, 49, 5);
  bench.sim.inverter().Set(sim::Bank::Holding, 50, 0);
  const struct {
    int row;
    uint16_t reg, count;
    const char* shown;
  } cases[] = {
      {9, 40, 1, "253.0"},   // Connect Vac High, 2530
      {11, 42, 1, "50.10"},  // Connect Fac High, 5010
      {4, 45, 6, "  16-10-20-08-05-00"},
      {33, 181, 2, "192.168.1.50"},
      {22, 52, 1, "200"},    // R1 Vac High Time
      {36, 89, 1, "500.0"},  // PID Volt Option, 5000
  };
  for (const auto& c : cases) {
    bench.port.requests.clear();
    EXPECT_EQ(Read(c.row), c.shown) << c.row;
    EXPECT_EQ(bench.Status(), "OK");
    // A value of several registers is read in one request, the date with a count of 6, though it
    // is written one register at a time.
    ASSERT_EQ(bench.port.requests.size(), 1u);
    EXPECT_EQ(bench.port.requests[0].function, 3);
    EXPECT_EQ(bench.port.requests[0].reg, c.reg);
    EXPECT_EQ(bench.port.requests[0].value, c.count);
  }
}

TEST_F(ParameterPageTest, ReadBoxIsHiddenForTheTotalEnergy) {
  // Ticked first, so that choosing row 30 has something to clear. A box hidden but still ticked
  // would turn the next run into a read.
  bench.Check(id::kSecondOption, true);
  bench.SelectRow(id::kParamList, 30);
  EXPECT_FALSE(bench.dlg.dlg.Visible(id::kSecondOption));
  EXPECT_FALSE(bench.dlg.dlg.Checked(id::kSecondOption));
  bench.SelectRow(id::kParamList, 29);
  EXPECT_TRUE(bench.dlg.dlg.Visible(id::kSecondOption));
}

TEST_F(ParameterPageTest, WriteAfterAReadStartsAfresh) {
  // The read leaves the box ticked and a value shown; the write after it must send its own 2400
  // once and nothing else.
  EXPECT_EQ(Read(9), "253.0");
  bench.port.requests.clear();
  Write(9, "240");
  EXPECT_EQ(bench.port.Writes(), (Writes{{40, 2400}}));
  EXPECT_EQ(Read(9), "240.0");
}

TEST_F(ParameterPageTest, RefusedWriteEndsWithSetDataFailAfterThreeRepeats) {
  // The inverter refuses address 0 with an exception answer.
  EXPECT_EQ(Write(1, "0"), 5);
  // The first write and three repeats. Tick 1 sends, ticks 2 to 4 each judge a refusal and send
  // again, and tick 5 judges the fourth refusal and ends the run.
  EXPECT_EQ(bench.port.Writes(), (Writes(4, {30, 0})));
  EXPECT_EQ(bench.Status(), "Set Data Fail");
  EXPECT_EQ(bench.sim.inverter().address, 1);
}

struct SilentCase {
  uint32_t answersBefore;  // the inverter falls silent after this many answers
  bool read;
  int row;
  const char* text;
  std::vector<uint16_t> registers;  // of the requests sent
  const char* result;
};

// Does not build on ParameterPageTest: the fault plan depends on the case, so the test body makes
// its own rig.
class ParameterSilentTest : public ::testing::TestWithParam<SilentCase> {};

sim::SimulatorOptions SilentAfter(uint32_t answers) {
  sim::SimulatorOptions o = test::QuietInverter();
  sim::FaultSettings f;
  // No answer at all is expressed as a drop rate of 1, any other count through silenceAfter.
  if (answers == 0)
    f.drop = 1;
  else
    f.silenceAfter = answers;
  o.faults = sim::FaultPlan(f, 7);
  return o;
}

TEST_P(ParameterSilentTest, GivesUpOnTheFourthFailure) {
  const SilentCase& c = GetParam();
  test::Rig bench(test::PageRig(SilentAfter(c.answersBefore)));
  bench.ShowPage(page::kParameter);
  bench.SelectRow(id::kParamList, c.row);
  bench.Check(id::kSecondOption, c.read);
  bench.SetValue(c.text);
  EXPECT_GE(bench.Run(), 0);
  EXPECT_EQ(bench.port.Registers(), c.registers);
  EXPECT_EQ(bench.Status(), c.result);
  EXPECT_FALSE(bench.dlg.PortOpen());
}

// The limit is one request and three repeats for the same register. In the last case 45 and 46 are
// answered, 47 goes out four times, and 48 to 50 are never tried.
INSTANTIATE_TEST_SUITE_P(
    Steps, ParameterSilentTest,
    ::testing::Values(
        SilentCase{0, true, 9, "", {40, 40, 40, 40}, "Read Fail"},
        SilentCase{0, false, 9, "240", {40, 40, 40, 40}, "Set Data Fail"},
        // A write of several registers that fails part-way.
        SilentCase{2, false, 4, "2016-10-20 08:05:00", {45, 46, 47, 47, 47, 47}, "Set Data Fail"}));

TEST_F(ParameterPageTest, PartWayFailureLeavesTheEarlierRegistersChanged) {
  test::Rig silent(test::PageRig(SilentAfter(2)));
  silent.ShowPage(page::kParameter);
  silent.SelectRow(id::kParamList, 4);
  silent.SetValue("2016-10-20 08:05:00");
  silent.Run();
  // Nothing is rolled back. The date is left mixed: year and month are new, while the day stays 18
  // although 20 was sent four times.
  EXPECT_EQ(silent.Holding(45), 16);
  EXPECT_EQ(silent.Holding(46), 10);
  EXPECT_EQ(silent.Holding(47), 18);  // as the unit had it
}

TEST_F(ParameterPageTest, BroadcastAddressChangeFollowsTheInverter) {
  bench.SetInvAddr(0);
  EXPECT_GE(Write(1, "5"), 0);
  // The broadcast gets no answer, so the page moves on to address 5 and sends the same write
  // there; that answer confirms the change.
  const std::vector<test::Request> expected = {{0, 6, 30, 5}, {5, 6, 30, 5}};
  EXPECT_EQ(bench.port.requests, expected);
  EXPECT_EQ(bench.Status(), "OK");
  EXPECT_EQ(bench.dlg.settings.InvAddr, 5u);
  EXPECT_EQ(bench.dlg.dlg.Text(id::kInvAddr), "5");
  EXPECT_EQ(bench.sim.inverter().address, 5);

  // The next operation talks to the new address.
  bench.port.requests.clear();
  EXPECT_EQ(Read(9), "253.0");
  EXPECT_EQ(bench.port.requests.at(0).address, 5);
}

TEST_F(ParameterPageTest, BroadcastIsOnlyForTheAddressChange) {
  bench.SetInvAddr(0);
  Write(9, "250.0");  // every inverter on the line would take it
  EXPECT_TRUE(bench.port.requests.empty());
  EXPECT_NE(bench.Status(), "OK");
  // Row 1 may be written by broadcast but not read by it.
  bench.SelectRow(id::kParamList, 1);
  bench.Check(id::kSecondOption, true);
  bench.Run();
  EXPECT_TRUE(bench.port.requests.empty());
  EXPECT_EQ(bench.dlg.settings.InvAddr, 0u);
}

TEST_F(ParameterPageTest, BroadcastOfAddressZeroDoesNotLoopForever) {
  // 0 stays the broadcast address after the change: the second write gets no
  // answer either and the operation ends after its repeats.
  bench.SetInvAddr(0);
  EXPECT_GE(Write(1, "0"), 0);
  // One broadcast, then the write to the new address, again 0, with its three repeats.
  EXPECT_EQ(bench.port.requests.size(), 5u);
  EXPECT_EQ(bench.Status(), "Set Data Fail");
  EXPECT_EQ(bench.dlg.settings.InvAddr, 0u);
}

TEST_F(ParameterPageTest, StopDuringAReadEndsTheRun) {
  test::Rig silent(test::PageRig(SilentAfter(0)));
  silent.ShowPage(page::kParameter);
  silent.SelectRow(id::kParamList, 9);
  silent.Check(id::kSecondOption, true);
  silent.dlg.OnStartStop();
  silent.Tick();
  silent.Tick();
  silent.dlg.OnStartStop();  // Stop
  // Stop takes effect at once, without waiting for a tick.
  EXPECT_EQ(silent.dlg.cycle.PollStep, 0);
  silent.Tick();
  // The first read and one repeat; the tick after Stop sends nothing.
  EXPECT_EQ(silent.port.requests.size(), 2u);
  EXPECT_EQ(silent.dlg.dlg.Text(id::kStartStop), "Operate");
}

}  // namespace
}  // namespace pel
