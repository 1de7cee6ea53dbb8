// The Grid CMD page against the in-process simulator: the unlock, recall,
// data and PF mode writes in their order, the reads, each step's retries and
// failure path, and the unlock code as a setting.

#include <gtest/gtest.h>

#include <algorithm>

#include "pages/UnlockCode.h"
#include "support/Rig.h"

namespace pel {
namespace {

using Writes = std::vector<std::pair<uint16_t, uint16_t>>;

// The unlock sequence with the built-in code, as the simulator expects it.
Writes Unlock(const std::string& code = kDefaultUnlockCode) {
  // Packs two characters into one register, the first in the high byte: "OT" gives 0x4F54. The
  // inner casts keep a negative char from spreading its sign into the high byte. The code needs
  // six characters, since k = 2 reads indexes 4 and 5.
  auto pair = [&](int k) {
    return static_cast<uint16_t>(static_cast<uint8_t>(code[2 * k]) << 8 |
                                 static_cast<uint8_t>(code[2 * k + 1]));
  };
  return {{135, 0}, {136, pair(0)}, {137, pair(1)}, {138, pair(2)}};
}

// Takes the first list by value, so appending to it leaves the caller's list unchanged.
Writes Then(Writes first, const Writes& more) {
  first.insert(first.end(), more.begin(), more.end());
  return first;
}

// The code given here is the one the simulated inverter expects, not the one the page sends. A
// test that passes another code gets a page that can't unlock the inverter until its own code is
// changed to match; an empty string gives an inverter without the lock.
sim::SimulatorOptions Options(const std::string& unlockCode = kDefaultUnlockCode) {
  sim::SimulatorOptions o = test::QuietInverter();
  o.grid.unlockCode = unlockCode;
  return o;
}

// Opens the Grid CMD page on a simulated inverter before each test. Tests that need other
// simulator options build a second rig of their own.
class GridCmdPageTest : public ::testing::Test {
 protected:
  explicit GridCmdPageTest(const sim::SimulatorOptions& options = Options())
      : bench(test::PageRig(options)) {
    bench.ShowPage(page::kGridCmd);
  }
  // Selects the row and then sets the value and both options, even to empty or unticked, so that
  // nothing is left over from the previous case on the same bench.
  void Choose(int row, const std::string& value = "", bool recall = false, bool read = false) {
    bench.SelectRow(id::kGridCmdList, row);
    bench.SetValue(value);
    bench.Check(id::kFirstOption, recall);
    bench.Check(id::kSecondOption, read);
  }
  // The eight point edits have consecutive ids and hold four pairs, a load followed by its power
  // factor.
  void SetPoints(const std::array<std::string, 8>& points) {
    for (int e = 0; e < 8; ++e)
      bench.dlg.dlg.SetText(id::kFirstPointEdit + e, points[static_cast<size_t>(e)]);
  }
  std::string Point(int e) const { return bench.dlg.dlg.Text(id::kFirstPointEdit + e); }
  test::Rig bench;
};

// Power factors are written as an offset from 10000: 0.95 becomes 10000 - 9500 = 500 in row 3 and
// 10000 + 9500 = 19500 in row 4. Voltages are sent in tenths (253.0 as 2530) and frequencies in
// hundredths (50.2 as 5020). Where a row writes register 2, it carries the recall option as 1 or
// 0, and it comes before the data.
TEST_F(GridCmdPageTest, CommandsWriteTheirRegistersInOrder) {
  const struct {
    int row;
    const char* value;
    bool recall;
    Writes writes;
  } cases[] = {
      {3, "0.95", true, Then(Unlock(), {{2, 1}, {5, 500}, {99, 1}})},
      {4, "0.95", false, Then(Unlock(), {{2, 0}, {5, 19500}, {99, 1}})},
      {2, "", false, Then(Unlock(), {{2, 0}, {99, 0}})},
      {0, "1", true, Then(Unlock(), {{2, 1}, {0, 257}})},
      {21, "253.0", false, Then(Unlock(), {{108, 2530}, {99, 6}})},
      {1, "150", false, Then(Unlock(), {{2, 0}, {3, 150}})},
      {1, "255", false, Then(Unlock(), {{2, 0}, {3, 255}})},
      {8, "30", true, Then(Unlock(), {{2, 1}, {4, 30}, {99, 5}})},
      {37, "", false, Then(Unlock(), {{2, 0}, {99, 6}})},
      {35, "50.2", false, Then(Unlock(), {{81, 5020}})},
      {41, "30", false, Then(Unlock(), {{165, 30}})},
      // The frequency-load rate as Read CMD shows it: 4.0 % is 40.
      {11, "4", false, Then(Unlock(), {{100, 40}})},
      {11, "2.4", false, Then(Unlock(), {{100, 24}})},
  };
  for (const auto& c : cases) {
    // The cases share one bench, so the log is emptied to leave only this command's requests.
    bench.port.requests.clear();
    Choose(c.row, c.value, c.recall);
    EXPECT_GE(bench.Run(), 0);
    EXPECT_EQ(bench.port.Writes(), c.writes) << c.row;
    EXPECT_EQ(bench.Status(), "OK") << c.row;
    // The first four writes are the unlock sequence; only the registers after it are read back
    // from the simulator.
    for (size_t i = 4; i < c.writes.size(); ++i)
      EXPECT_EQ(bench.Holding(c.writes[i].first), c.writes[i].second) << c.row;
    EXPECT_EQ(bench.dlg.dlg.Text(id::kStartStop), "Set");
    EXPECT_FALSE(bench.dlg.PortOpen());
  }
}

TEST_F(GridCmdPageTest, FrequencyLoadRateReadsBackAsTyped) {
  // Typed here, read back here and on Read CMD: one number in all three.
  Choose(11, "4.5");
  EXPECT_GE(bench.Run(), 0);
  EXPECT_EQ(bench.Holding(100), 45);
  // The old text "stale" makes sure the value seen afterwards came from the read and not from what
  // was typed.
  Choose(11, "stale", false, true);
  EXPECT_GE(bench.Run(), 0);
  EXPECT_EQ(bench.dlg.dlg.Text(id::kValueText), "4.5");
  bench.ShowPage(page::kReadCmd);
  EXPECT_GE(bench.Run(), 0);
  EXPECT_EQ(bench.dlg.dlg.Text(1204), "4.5");  // "FLoad Rate:"
}

// The seven writes are four to unlock and one each for recall, data and PF mode. The eighth tick
// only takes the last answer, so a needless repeat would raise both counts.
TEST_F(GridCmdPageTest, EachRequestGoesOutOnceWhenAnswered) {
  Choose(3, "0.95", true);
  // Seven writes, each judged on the tick after it went out.
  EXPECT_EQ(bench.Run(), 8);
  EXPECT_EQ(bench.port.requests.size(), 7u);
}

// Each pair goes out as the load followed by the power factor above 10000: 0.9 becomes 10000 +
// 9000 = 19000. The blank fourth pair is still written, as 255 and 20000, so all of registers 90
// to 97 are replaced. The mode in register 99 comes last.
TEST_F(GridCmdPageTest, UserPfCurveWritesEightRegisters) {
  Choose(6);
  SetPoints({"20", "0.9", "50", "0.95", "100", "1", "", ""});
  EXPECT_GE(bench.Run(), 0);
  EXPECT_EQ(bench.port.Writes(), Then(Unlock(), {{2, 0},
                                                 {90, 20},
                                                 {91, 19000},
                                                 {92, 50},
                                                 {93, 19500},
                                                 {94, 100},
                                                 {95, 20000},
                                                 {96, 255},
                                                 {97, 20000},
                                                 {99, 3}}));
  EXPECT_EQ(bench.Status(), "OK");
  EXPECT_EQ(Point(0), "20");  // the entries stay as typed
  EXPECT_EQ(Point(6), "");
  EXPECT_TRUE(bench.dlg.dlg.At(id::kFirstPointEdit).enabled);
}

// Input is judged on the first tick, before the unlock sequence, so a bad value never unlocks the
// inverter. Rows 3 and 4 refuse a minus sign because the row itself decides the direction. Row 1
// refuses 151 although it accepts both 150 and 255.
TEST_F(GridCmdPageTest, InputErrorsSendNothing) {
  const struct {
    int row;
    const char* value;
    std::array<std::string, 8> points;
  } cases[] = {
      {1, "151", {}},
      {11, "101", {}},
      {11, "40", {}},  // a whole 40 % would be 400: beyond any rate
      {11, "10.1", {}},
      {3, "1.01", {}},
      {3, "-0.95", {}},
      {4, "-0.5", {}},
      {21, "500.1", {}},
      {0, "2", {}},
      {9, "", {}},
      {26, "x", {}},
      {6, "", {"50", "", "40", "", "", "", "", ""}},
      {6, "", {"30", "", "60", "", "", "", "", ""}},
  };
  for (const auto& c : cases) {
    Choose(c.row, c.value);
    // Only row 6 takes its input from the point edits; the other rows use the value edit.
    if (c.row == 6) SetPoints(c.points);
    EXPECT_EQ(bench.Run(), 1) << c.row << " " << c.value;
    EXPECT_EQ(bench.Status(), "Input Data Error") << c.row << " " << c.value;
  }
  // The log isn't emptied between the cases, so this one check covers them all.
  EXPECT_TRUE(bench.port.requests.empty());
  EXPECT_TRUE(bench.dlg.dlg.At(id::kFirstPointEdit).enabled);
}

// A read sends a single request for one register to station 1 with function 3 and needs no unlock
// first. The scaling is the reverse of the write: 500 in register 5 gives (500 - 10000) / 10000 =
// -0.95, and 5020 in register 81 gives 50.20.
TEST_F(GridCmdPageTest, ReadsShowTheValueByTheRowsType) {
  // These two registers are set by the test; the other rows show what the simulator starts with.
  bench.sim.inverter().Set(sim::Bank::Holding, 0, 0x0101);  // on, autostart
  bench.sim.inverter().Set(sim::Bank::Holding, 5, 500);
  const struct {
    int row;
    uint16_t reg;
    const char* shown;
  } cases[] = {
      {0, 0, "1"},   {3, 5, "-0.95"},  {21, 108, "248.0"}, {17, 114, "241.5"}, {35, 81, "50.20"},
      {1, 3, "100"}, {26, 122, "150"}, {36, 82, "10.0"},   {11, 100, "4.0"},
  };
  for (const auto& c : cases) {
    bench.port.requests.clear();
    Choose(c.row, "stale", false, true);
    EXPECT_GE(bench.Run(), 0);
    EXPECT_EQ(bench.dlg.dlg.Text(id::kValueText), c.shown) << c.row;
    EXPECT_EQ(bench.Status(), "OK");
    const std::vector<test::Request> one = {{1, 3, c.reg, 1}};
    EXPECT_EQ(bench.port.requests, one) << c.row;
    // Choose left this box unticked, so a tick here can only come from the autostart part of
    // register 0.
    if (c.row == 0) {
      EXPECT_TRUE(bench.dlg.dlg.Checked(id::kFirstOption));
    }
  }
}

// The whole curve is read in one request for eight registers from 90. The first tick sends it and
// the second fills the edits, so the state in between can be checked. The edits hold other numbers
// beforehand to show that they are really cleared.
TEST_F(GridCmdPageTest, CurveReadFillsThePointEdits) {
  Choose(6, "", false, true);
  SetPoints({"1", "1", "2", "1", "3", "1", "4", "1"});
  bench.dlg.OnStartStop();
  bench.Tick();
  // Cleared and locked while the read is under way.
  EXPECT_EQ(Point(0), "");
  EXPECT_FALSE(bench.dlg.dlg.At(id::kFirstPointEdit + 3).enabled);
  bench.Tick();
  EXPECT_EQ(bench.dlg.cycle.PollStep, 0);
  const std::array<std::string, 8> shown = {"20", "1.00", "50", "1.00", "100", "-0.95", "", ""};
  for (int e = 0; e < 8; ++e) EXPECT_EQ(Point(e), shown[static_cast<size_t>(e)]) << e;
  EXPECT_TRUE(bench.dlg.dlg.At(id::kFirstPointEdit + 3).enabled);
  const std::vector<test::Request> one = {{1, 3, 90, 8}};
  EXPECT_EQ(bench.port.requests, one);
}

// With everything dropped, the read can't finish by itself. The second OnStartStop stops it, and
// the edits locked by the first tick must be usable again.
TEST_F(GridCmdPageTest, StopDuringACurveReadGivesThePointEditsBack) {
  test::Rig silent(test::PageRig(Options()));
  silent.sim.line().SetFaults(sim::FaultPlan(sim::FaultSettings{.drop = 1}, 1));
  silent.ShowPage(page::kGridCmd);
  silent.SelectRow(id::kGridCmdList, 6);
  silent.Check(id::kSecondOption, true);
  silent.dlg.OnStartStop();
  silent.Tick();
  EXPECT_FALSE(silent.dlg.dlg.At(id::kFirstPointEdit).enabled);
  silent.dlg.OnStartStop();
  EXPECT_TRUE(silent.dlg.dlg.At(id::kFirstPointEdit).enabled);
}

// A silent inverter at each step: it falls silent after `answers` answers
// and stays so. The unlock steps give up and the command goes on; the
// recall, data and PF mode steps end it with their error.
struct SilentCase {
  uint32_t answers;
  std::vector<uint16_t> registers;
  const char* result;
};

class GridSilentTest : public ::testing::TestWithParam<SilentCase> {};

// A step is sent four times before it gives up, except the very first unlock write, which is sent
// once. With one answer, 135 is answered, 136 goes out four times, 137 and 138 are left out, and
// register 2 is tried four times before the run ends with "Set Recall Fail".
TEST_P(GridSilentTest, EachStepRepeatsThenTakesItsPath) {
  const SilentCase& c = GetParam();
  sim::SimulatorOptions o = Options();
  sim::FaultSettings f;
  // No answers at all is set up by dropping everything; the other cases count the answers before
  // the silence begins.
  if (c.answers == 0)
    f.drop = 1;
  else
    f.silenceAfter = c.answers;
  // The faults go into the options before the rig is built, so they apply from the first request.
  o.faults = sim::FaultPlan(f, 3);
  test::Rig bench(test::PageRig(o));
  bench.ShowPage(page::kGridCmd);
  // Row 3 writes recall, data and PF mode, so this one command reaches every step that can fail.
  bench.SelectRow(id::kGridCmdList, 3);
  bench.SetValue("0.95");
  EXPECT_GE(bench.Run(), 0);
  EXPECT_EQ(bench.port.Registers(), c.registers);
  EXPECT_EQ(bench.Status(), c.result);
  EXPECT_FALSE(bench.dlg.PortOpen());
}

INSTANTIATE_TEST_SUITE_P(
    Steps, GridSilentTest,
    ::testing::Values(
        // Step 11: the first unlock write unanswered: no repeat.
        SilentCase{0, {135, 2, 2, 2, 2}, "Set Recall Fail"},
        SilentCase{1, {135, 136, 136, 136, 136, 2, 2, 2, 2}, "Set Recall Fail"},
        SilentCase{2, {135, 136, 137, 137, 137, 137, 2, 2, 2, 2}, "Set Recall Fail"},
        SilentCase{3, {135, 136, 137, 138, 138, 138, 138, 2, 2, 2, 2}, "Set Recall Fail"},
        SilentCase{4, {135, 136, 137, 138, 2, 2, 2, 2}, "Set Recall Fail"},
        SilentCase{5, {135, 136, 137, 138, 2, 5, 5, 5, 5}, "Set Data Fail"},
        SilentCase{6, {135, 136, 137, 138, 2, 5, 99, 99, 99, 99}, "Set PF Mode Fail"}));

// A read is tried four times like a write, but ends with a plain "Fail".
TEST_F(GridCmdPageTest, SilentReadEndsWithFail) {
  bench.sim.line().SetFaults(sim::FaultPlan(sim::FaultSettings{.drop = 1}, 1));
  Choose(21, "", false, true);
  EXPECT_GE(bench.Run(), 0);
  EXPECT_EQ(bench.port.Registers(), (std::vector<uint16_t>{108, 108, 108, 108}));
  EXPECT_EQ(bench.Status(), "Fail");
}

TEST_F(GridCmdPageTest, UnlockThatGetsNoAnswerIsSkippedAtOnce) {
  // An inverter without the lock that lets the first unlock write go unheard:
  // the recall write follows on the very same tick.
  test::Rig open(test::PageRig(Options("")));
  // Only requests for register 135 are lost. Registers 136 to 138 are missing from the log because
  // the page gives up the unlock, not because the line dropped them.
  open.port.lost = [](const test::Request& r, size_t) { return r.reg == 135; };
  open.ShowPage(page::kGridCmd);
  open.SelectRow(id::kGridCmdList, 3);
  open.SetValue("0.95");
  EXPECT_EQ(open.Run(), 5);  // one tick per write, and the last answer
  EXPECT_EQ(open.port.Writes(), (Writes{{135, 0}, {2, 0}, {5, 500}, {99, 1}}));
  EXPECT_EQ(open.Status(), "OK");
  EXPECT_EQ(open.Holding(5), 500);
}

// The unlock writes themselves go out once each, so a wrong code shows only at the first locked
// register, whose write is repeated four times. That is the data write for row 21, which has no
// recall step, and the recall write for row 3.
TEST_F(GridCmdPageTest, WrongCodeLeavesTheGridRegistersLocked) {
  test::Rig other(test::PageRig(Options("OTHER1")));
  other.ShowPage(page::kGridCmd);
  other.SelectRow(id::kGridCmdList, 21);
  other.SetValue("253.0");
  EXPECT_GE(other.Run(), 0);
  // Written with parentheses, Writes(4, {108, 2530}) is four copies of one pair, the first try and
  // three repeats.
  EXPECT_EQ(other.port.Writes(), Then(Unlock(), Writes(4, {108, 2530})));
  EXPECT_EQ(other.Status(), "Set Data Fail");
  // The register still holds 248.0 V, its value before the command.
  EXPECT_EQ(other.Holding(108), 2480);

  other.port.requests.clear();
  other.SelectRow(id::kGridCmdList, 3);
  other.SetValue("0.95");
  other.Run();
  EXPECT_EQ(other.port.Writes(), Then(Unlock(), Writes(4, {2, 0})));
  EXPECT_EQ(other.Status(), "Set Recall Fail");
}

// The page starts with the built-in code while the inverter expects another. After a refused entry
// and a cancelled one, the third prompt sets the matching code, and the next command must unlock
// with it and succeed.
TEST_F(GridCmdPageTest, UnlockCodeIsChangedThroughAMaskedPrompt) {
  test::Rig other(test::PageRig(Options("OTHER1")));
  other.ShowPage(page::kGridCmd);
  other.SelectRow(id::kGridCmdList, 21);
  EXPECT_TRUE(other.dlg.dlg.Visible(id::kPageButton));
  EXPECT_EQ(other.dlg.dlg.Text(id::kPageButton), "Password");

  other.ui.secretAnswer = "abc";  // not six characters: refused, the code stays
  other.dlg.OnPageButton();
  ASSERT_EQ(other.ui.messages.size(), 1u);
  EXPECT_EQ(other.ui.messages[0].text, "Grid Passowrd Type Rrong");
  // No value means the prompt was cancelled, which is different from entering an empty code.
  other.ui.secretAnswer = std::nullopt;  // cancelled: nothing changes
  other.dlg.OnPageButton();
  other.ui.secretAnswer = "OTHER1";
  other.dlg.OnPageButton();
  EXPECT_EQ(other.ui.secretPrompts, std::vector<std::string>(3, "Unlock code (6 characters):"));

  other.SetValue("253.0");
  EXPECT_GE(other.Run(), 0);
  EXPECT_EQ(other.port.Writes(), Then(Unlock("OTHER1"), {{108, 2530}, {99, 6}}));
  EXPECT_EQ(other.Status(), "OK");

  // The code shows nowhere: no control text and no message holds it.
  for (const Control& c : other.dlg.dlg.Controls()) {
    EXPECT_EQ(c.text.find("OTHER1"), std::string::npos) << c.tpl.id;
    for (const std::string& item : c.items) EXPECT_EQ(item.find("OTHER1"), std::string::npos);
  }
  for (const Message& m : other.ui.messages) EXPECT_EQ(m.text.find("OTHER1"), std::string::npos);
}

// The button is hidden when row 6 brings up the curve points, returns with another row, and must
// also go when the page is left.
TEST_F(GridCmdPageTest, CodeButtonGivesWayToTheCurvePoints) {
  bench.SelectRow(id::kGridCmdList, 6);
  EXPECT_FALSE(bench.dlg.dlg.Visible(id::kPageButton));
  bench.SelectRow(id::kGridCmdList, 0);
  EXPECT_TRUE(bench.dlg.dlg.Visible(id::kPageButton));
  bench.ShowPage(page::kParameter);
  EXPECT_FALSE(bench.dlg.dlg.Visible(id::kPageButton));
}

// The command is started but never ticked, so the button has to be refused from the moment of the
// start. An answer is ready, so an empty prompt list shows that the question was never asked.
TEST_F(GridCmdPageTest, CodeIsNotChangedWhileACommandRuns) {
  bench.sim.line().SetFaults(sim::FaultPlan(sim::FaultSettings{.drop = 1}, 1));
  Choose(21, "253");
  bench.dlg.OnStartStop();
  bench.ui.secretAnswer = "OTHER1";
  bench.dlg.OnPageButton();
  EXPECT_TRUE(bench.ui.secretPrompts.empty());
}

}  // namespace
}  // namespace pel
