// The Auto Test page against the simulated inverter: the report's bytes, the
// verdicts, the counters and the file errors.

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "pages/AutoTestPage.h"
#include "support/DiskFull.h"
#include "support/HostPaths.h"
#include "support/Rig.h"

namespace pel {
namespace {

constexpr int kTestState = 1013;
constexpr int kTestStep = 1015;
constexpr int kLimitValue = 1017;
constexpr int kTripValue = 1021;
const char* kReportName = "Auto test report of AB12345678.txt";

// The block of a step whose result the run did not read.
std::string NotRead(const std::string& title, const std::string& limit = "") {
  return "\r\n\r\n    " + title + "\r\n Limit Value  :  " + limit +
         "\r\n Trip Value   :  \r\n Step Result  :  not read";
}

// The report of one passing run of this inverter, written out by hand.
std::string PassedReport(const char* date, const char* time) {
  return std::string("\r\n\r\n\r\n*******************************************************") +
         "\r\n    SerialNO.    :  AB12345678"
         "\r\n    FW Version   :  AB1.2"
         "\r\n    Test Date    :  " +
         date + "\r\n    Start Time   :  " + time +
         "\r\n\r\n    59.S2 1.15Un Volt"
         "\r\n Limit Value  :  264.5 V -- 200 ms"
         "\r\n Trip Value   :  264.6 V -- 196 ms"
         "\r\n Step Result  :   Pass"
         "\r\n\r\n    27.s1 0.85Un Volt"
         "\r\n Limit Value  :  195.5 V -- 1500 ms"
         "\r\n Trip Value   :  195.4 V -- 1488 ms"
         "\r\n Step Result  :   Pass"
         "\r\n\r\n    81>s2 Freqency"
         "\r\n Limit Value  :  51.50 Hz -- 100 ms"
         "\r\n Trip Value   :  51.51 Hz -- 98 ms"
         "\r\n Step Result  :   Pass"
         "\r\n\r\n    81<S2 Freqency"
         "\r\n Limit Value  :  47.50 Hz -- 100 ms"
         "\r\n Trip Value   :  47.49 Hz -- 97 ms"
         "\r\n Step Result  :   Pass"
         "\r\n\r\n    59.S1 1.10Un Volt"
         "\r\n Limit Value  :  253.0 V -- 3000 ms"
         "\r\n Trip Value   :  253.1 V -- 2984 ms"
         "\r\n Step Result  :   Pass"
         "\r\n\r\n    27.s2 0.40Un Volt"
         "\r\n Limit Value  :  92.0 V -- 200 ms"
         "\r\n Trip Value   :  91.9 V -- 195 ms"
         "\r\n Step Result  :   Pass"
         "\r\n\r\n    81>s1 Freqency"
         "\r\n Limit Value  :  50.20 Hz -- 100 ms"
         "\r\n Trip Value   :  50.21 Hz -- 99 ms"
         "\r\n Step Result  :   Pass"
         "\r\n\r\n    81<S1 Freqency"
         "\r\n Limit Value  :  49.80 Hz -- 100 ms"
         "\r\n Trip Value   :  49.79 Hz -- 96 ms"
         "\r\n Step Result  :   Pass";
}

class AutoTestScenario : public ::testing::Test {
 protected:
  explicit AutoTestScenario(const sim::SimulatorOptions& options = {})
      : rig(test::FixedPeriodRig(options)) {
    rig.sim.inverter().SetText(sim::Bank::Holding, 23, "AB12345678");
    rig.sim.inverter().SetText(sim::Bank::Holding, 9, "AB1.2");
    rig.sim.inverter().afterWrite.push_back([this](uint16_t reg, uint16_t value) {
      if (reg == 34 && value == 1) ++startCommands;
    });
    rig.ShowPage(page::kAutoTest);
    page = static_cast<AutoTestPage*>(rig.dlg.Page(page::kAutoTest));
  }

  void Start() { rig.dlg.OnStartStop(); }
  std::string Report() const { return rig.dir.Read(kReportName); }
  bool Incomplete() const { return page->Outcome().recordIncomplete; }

  // The disk fills while the steps are written: the report keeps the last
  // whole block, the window says the report cannot be written, and the outcome
  // says the report is incomplete. `fill` leaves `room` bytes for the report
  // and returns what keeps the disk full (a scope); `because` is the reason the
  // system gives.
  template <typename Fill>
  void ExpectAFullDiskMidRunKeepsTheLastWholeBlock(Fill fill, const std::string& because) {
    const std::string whole = PassedReport("18/12/2026", "09:30:15");
    // Room for the header, two steps and half of the third.
    const size_t thirdStep = whole.find("\r\n\r\n    81>s2");
    const size_t fourthStep = whole.find("\r\n\r\n    81<S2");
    Start();
    {
      [[maybe_unused]] const auto full = fill((thirdStep + fourthStep) / 2);
      ASSERT_GT(rig.RunToEnd(), 0);
    }
    EXPECT_EQ(rig.Text(kTestState), "Auto Test Passed");
    EXPECT_EQ(Report(), whole.substr(0, thirdStep));
    EXPECT_TRUE(Incomplete());
    ASSERT_EQ(rig.ui.messages.size(), 1u);
    EXPECT_EQ(rig.ui.messages[0].text, "The test report cannot be written:\n" + page->ReportPath());
    EXPECT_EQ(rig.ui.messages[0].icon, MessageIcon::Error);
    EXPECT_NE(rig.ui.messages[0].detail.find(because), std::string::npos)
        << rig.ui.messages[0].detail;
  }

  // The status block as the inverter gives it, replayed one status read at a
  // time; the last entry stays.
  struct Status {
    uint8_t state, step, result;
  };
  void Replay(std::vector<Status> script) {
    auto& inv = rig.sim.inverter();
    inv.beforeRead.push_back(
        [&inv, script, read = size_t{0}](uint8_t function, uint16_t start, uint16_t) mutable {
          if (function != 4 || start != 135) return;
          const Status s = script[std::min(read++, script.size() - 1)];
          inv.Set(sim::Bank::Input, 135, static_cast<uint16_t>(s.state << 8 | s.step));
          inv.Set(sim::Bank::Input, 138, s.result);
          inv.Set(sim::Bank::Input, 139, 1955);
          inv.Set(sim::Bank::Input, 140, 400);
          inv.Set(sim::Bank::Input, 143, 1954);
          inv.Set(sim::Bank::Input, 144, 390);
        });
  }

  test::Rig rig;
  AutoTestPage* page = nullptr;
  int startCommands = 0;
};

TEST_F(AutoTestScenario, PassedRunWritesTheReportByteForByte) {
  std::vector<std::string> shownAtStep3;
  page->onStepRecorded = [&](const AutoTestPage::StepRecord& r) {
    if (r.step == 3)
      shownAtStep3 = {rig.Text(kTestStep), rig.Text(kLimitValue), rig.Text(kTripValue)};
  };
  Start();
  ASSERT_GT(rig.RunToEnd(), 0);
  EXPECT_EQ(rig.Text(kTestState), "Auto Test Passed");
  EXPECT_EQ(rig.Text(1007), "AB12345678");
  EXPECT_EQ(rig.Text(1009), "D3T1P1U2M1S5");
  EXPECT_EQ(rig.Text(1011), "AB1.2");
  EXPECT_EQ(Report(), PassedReport("18/12/2026", "09:30:15"));
  EXPECT_EQ(page->Outcome().state, PageOutcome::State::Done);
  EXPECT_FALSE(Incomplete());
  EXPECT_EQ(page->ReportPath(), (rig.dir / kReportName).string());
  EXPECT_EQ(startCommands, 1);
  EXPECT_FALSE(rig.port.IsOpen());
  // The frequency step as the page shows it when it ends.
  EXPECT_EQ(shownAtStep3, (std::vector<std::string>{"81>s2 Freqency Test OK", "51.50 Hz -- 100 ms",
                                                    "51.51 Hz -- 98 ms"}));
  EXPECT_TRUE(rig.ui.messages.empty());
}

TEST_F(AutoTestScenario, SecondRunAppendsToTheSameReport) {
  Start();
  ASSERT_GT(rig.RunToEnd(), 0);
  rig.clock.Advance(3 * 60 * 1000);
  Start();
  ASSERT_GT(rig.RunToEnd(), 0);
  EXPECT_EQ(rig.Text(kTestState), "Auto Test Passed");
  const std::string first = PassedReport("18/12/2026", "09:30:15");
  const std::string second = Report().substr(std::min(first.size(), Report().size()));
  EXPECT_EQ(Report().substr(0, first.size()), first);
  // The second header notes its own start.
  EXPECT_EQ(second.substr(0, second.find("Start Time")), first.substr(0, first.find("Start Time")));
  EXPECT_EQ(second.size(), first.size());
  EXPECT_NE(second.find("Start Time   :  09:33:"), std::string::npos);
  EXPECT_EQ(startCommands, 2);
}

TEST_F(AutoTestScenario, FailedStepIsRecordedAndEndsTheRun) {
  rig.sim.selfTest().options.failStep = 3;
  Start();
  ASSERT_GT(rig.RunToEnd(), 0);
  EXPECT_EQ(rig.Text(kTestState), "Auto Test Failed");
  EXPECT_EQ(rig.Text(kTestStep), "81>s2 Freqency Test Fail");
  const std::string report = Report();
  EXPECT_NE(report.find("    81>s2 Freqency"
                        "\r\n Limit Value  :  51.50 Hz -- 100 ms"
                        "\r\n Trip Value   :  51.51 Hz -- 150 ms"
                        "\r\n Step Result  :   Fail"),
            std::string::npos);
  EXPECT_TRUE(report.ends_with(" Fail"));
  EXPECT_EQ(report.find("81<S2"), std::string::npos);
  EXPECT_NE(report.find("27.s1 0.85Un Volt"), std::string::npos);
  // The steps after the failed one did not run: nothing of them is missing.
  EXPECT_EQ(report.find("not read"), std::string::npos);
  EXPECT_FALSE(Incomplete());
}

TEST_F(AutoTestScenario, NeverStartingShowsWaitingUntilThe21stAnswer) {
  rig.sim.selfTest().options.neverStart = true;
  Start();
  std::vector<std::string> states;
  while (rig.dlg.cycle.PollStep != 0 && states.size() < 100) {
    rig.Tick();
    states.push_back(rig.Text(kTestState));
  }
  // Tick 1 asks for the identity, tick 2 reads it; ticks 3..23 bring the 21
  // not-testing answers (the first status, the start command's echo, then
  // status reads); tick 24 ends the run.
  ASSERT_EQ(states.size(), 24u);
  for (size_t i = 2; i < 23; ++i) EXPECT_EQ(states[i], "Waiting to start") << i;
  EXPECT_EQ(states[23], "Start Failed");
  EXPECT_EQ(startCommands, 1);
  EXPECT_EQ(Report(),
            "\r\n\r\n\r\n*******************************************************"
            "\r\n    SerialNO.    :  AB12345678\r\n    FW Version   :  AB1.2"
            "\r\n    Test Date    :  18/12/2026\r\n    Start Time   :  09:30:15");
}

// Answers that go missing after a number of answers.
class AutoTestSilence : public AutoTestScenario {
 protected:
  static sim::SimulatorOptions SilentAfter(uint32_t answers) {
    sim::SimulatorOptions o;
    o.faults = sim::FaultPlan(sim::FaultSettings{.silenceAfter = answers}, 1);
    return o;
  }
  explicit AutoTestSilence(uint32_t answers) : AutoTestScenario(SilentAfter(answers)) {}
};

class SilentInverter : public AutoTestSilence {
 protected:
  SilentInverter() : AutoTestSilence(1) {}
};

TEST_F(SilentInverter, CommunicationFaultAfter30RepeatsAndNoReport) {
  // The one answer lets the identity through; the status reads go unanswered.
  Start();
  EXPECT_EQ(rig.RunToEnd(), 2 + 31);
  EXPECT_EQ(rig.Text(kTestState), "Communication fault");
  EXPECT_EQ(startCommands, 0);
  EXPECT_FALSE(rig.port.IsOpen());
}

TEST_F(AutoTestScenario, InverterThatNeverAnswersEndsWithCommunicationFault) {
  rig.sim.line().SetFaults(sim::FaultPlan(sim::FaultSettings{.drop = 1.0}, 1));
  Start();
  EXPECT_EQ(rig.RunToEnd(), 1 + 31);
  EXPECT_EQ(rig.Text(kTestState), "Communication fault");
  EXPECT_FALSE(rig.dir.Exists(kReportName));
}

class FallsSilentDuringTheTest : public AutoTestSilence {
 protected:
  FallsSilentDuringTheTest() : AutoTestSilence(12) {}
};

TEST_F(FallsSilentDuringTheTest, FailuresAfterTestingAnswersEndWithCommunicationFault) {
  Start();
  ASSERT_GT(rig.RunToEnd(), 0);
  EXPECT_EQ(rig.Text(kTestState), "Communication fault");
  EXPECT_EQ(startCommands, 1);
  // What was recorded before the line fell silent stays in the report; the
  // step under way when it fell silent is there as not read.
  const std::string report = Report();
  EXPECT_NE(report.find("59.S2 1.15Un Volt\r\n Limit Value  :  264.5 V"), std::string::npos);
  EXPECT_TRUE(report.ends_with(NotRead("27.s1 0.85Un Volt", "195.5 V -- 1500 ms"))) << report;
  EXPECT_TRUE(Incomplete());
  ASSERT_EQ(rig.ui.messages.size(), 1u);
  EXPECT_EQ(rig.ui.messages[0].text, "Report incomplete\n" + page->ReportPath());
  EXPECT_EQ(rig.ui.messages[0].detail, "not read: 27.s1 0.85Un Volt");
}

TEST_F(AutoTestScenario, StepsAreWrittenOnceAndOnlyInRisingOrder) {
  // The inverter's own status, replayed read by read: step 2 ends twice, an
  // earlier step turns up again, a step above 8 has no name.
  Replay({
      {0, 0, 0},
      {0, 0, 0},
      {2, 0, 0},
      {2, 2, 1},
      {2, 2, 2},
      {2, 2, 2},
      {2, 1, 2},
      {2, 9, 1},
      {2, 9, 2},
      {2, 9, 2},
      {2, 9, 5},
      {2, 9, 5},
  });
  std::vector<std::string> captions;
  Start();
  while (rig.dlg.cycle.PollStep != 0 && captions.size() < 100) {
    rig.Tick();
    captions.push_back(rig.Text(kTestStep));
  }
  EXPECT_EQ(rig.Text(kTestState), "Auto Test Passed");
  EXPECT_NE(std::find(captions.begin(), captions.end(), "9 Testing"), captions.end());
  const std::string report = Report();
  const std::string block2 =
      "\r\n\r\n    27.s1 0.85Un Volt\r\n Limit Value  :  195.5 V -- 400 ms"
      "\r\n Trip Value   :  195.4 V -- 390 ms\r\n Step Result  :   Pass";
  const std::string block9 =
      "\r\n\r\n    9\r\n Limit Value  :  1955 -- 400 ms"
      "\r\n Trip Value   :  1954 -- 390 ms\r\n Step Result  :   Pass";
  // Steps skipped over stand in their places as not read; the step that
  // ended after a later one is not written again.
  const std::string skipped = NotRead("81>s2 Freqency") + NotRead("81<S2 Freqency") +
                              NotRead("59.S1 1.10Un Volt") + NotRead("27.s2 0.40Un Volt") +
                              NotRead("81>s1 Freqency") + NotRead("81<S1 Freqency");
  EXPECT_TRUE(report.ends_with(NotRead("59.S2 1.15Un Volt") + block2 + skipped + block9)) << report;
  EXPECT_EQ(page->Outcome().state, PageOutcome::State::Done);
  EXPECT_TRUE(Incomplete());
}

TEST_F(AutoTestScenario, AStepNumberFarAboveTheGridCodesFillsNoGapBeyondIt) {
  // Step 1 ends, then an answer names step 200: the steps of the grid code
  // that were skipped are not read; the numbers between 9 and 199 are no steps.
  Replay({{0, 0, 0}, {0, 0, 0}, {2, 1, 1}, {2, 1, 2}, {2, 200, 2}, {2, 200, 5}});
  Start();
  ASSERT_GT(rig.RunToEnd(), 0);
  const std::string report = Report();
  std::string skipped;
  for (uint8_t step = 2; step <= 8; ++step) skipped += NotRead(rig.texts.sTestTitle[step]);
  EXPECT_TRUE(report.ends_with(skipped +
                               "\r\n\r\n    200\r\n Limit Value  :  1955 -- 400 ms"
                               "\r\n Trip Value   :  1954 -- 390 ms\r\n Step Result  :   Pass"))
      << report;
  EXPECT_EQ(report.find("    9\r\n"), std::string::npos);
  EXPECT_TRUE(Incomplete());
}

TEST_F(AutoTestScenario, InverterAlreadyTestingGetsNoStartCommandAndNoSteps) {
  rig.sim.selfTest().Start();
  rig.sim.selfTest().OnStatusRead(rig.sim.inverter());  // under way since before the press
  Start();
  ASSERT_GT(rig.RunToEnd(), 0);
  EXPECT_EQ(rig.Text(kTestState), "Auto Test Passed");
  EXPECT_EQ(startCommands, 0);
  EXPECT_EQ(Report().find("Limit Value"), std::string::npos);
}

TEST_F(AutoTestScenario, ReportThatCannotBeWrittenStopsBeforeTheStartCommand) {
  std::filesystem::create_directory(rig.dir / kReportName);  // the name is taken by a directory
  Start();
  EXPECT_EQ(rig.RunToEnd(), 2);
  ASSERT_EQ(rig.ui.messages.size(), 1u);
  const Message& m = rig.ui.messages[0];
  EXPECT_NE(m.text.find((rig.dir / kReportName).string()), std::string::npos);
  EXPECT_EQ(m.caption, "Error");
  EXPECT_NE(m.detail.find(test::kWriteOverFolderReason), std::string::npos);
  EXPECT_EQ(startCommands, 0);
  EXPECT_FALSE(rig.port.IsOpen());
  EXPECT_EQ(rig.port.written.size(), 1u);  // the identity read only
}

TEST_F(AutoTestScenario, ReportLostDuringTheRunIsToldOnceAndTheTestIsFollowedToItsEnd) {
  int recorded = 0;
  page->onStepRecorded = [&](const AutoTestPage::StepRecord&) { ++recorded; };
  Start();
  rig.Tick();
  rig.Tick();  // the header is written
  ASSERT_TRUE(rig.dir.Exists(kReportName));
  std::filesystem::remove(rig.dir / kReportName);
  std::filesystem::create_directory(rig.dir / kReportName);
  ASSERT_GT(rig.RunToEnd(), 0);
  EXPECT_EQ(rig.Text(kTestState), "Auto Test Passed");
  ASSERT_EQ(rig.ui.messages.size(), 1u);
  EXPECT_NE(rig.ui.messages[0].text.find((rig.dir / kReportName).string()), std::string::npos);
  EXPECT_NE(rig.ui.messages[0].detail.find(test::kWriteOverFolderReason), std::string::npos);
  EXPECT_EQ(recorded, 0);
}

TEST_F(AutoTestScenario, CancelKeepsWhatWasWritten) {
  Start();
  for (int i = 0; i < 12; ++i) rig.Tick();
  rig.ui.yesNoAnswer = true;  // "Stop anyway?"
  rig.dlg.OnStartStop();
  ASSERT_EQ(rig.ui.questions.size(), 1u);
  EXPECT_EQ(rig.dlg.cycle.PollStep, 0);
  EXPECT_EQ(rig.Text(id::kStartStop), "Test");
  EXPECT_NE(Report().find("59.S2 1.15Un Volt"), std::string::npos);
}

// A line that loses three answers in ten: the inverter's verdict stands, and
// a step whose end fell between two reads that came back is in the report as
// not read. The seeds are ones whose losses hide the step's end.
TEST_F(AutoTestScenario, LossyLineRecordsEveryStepAndSaysWhichWereNotRead) {
  const struct {
    uint32_t seed;
    std::vector<uint8_t> notRead;
  } cases[] = {
      {2, {4, 6, 7}},  // three ends lost
      {5, {8}},        // the last step's end lost, then the whole test passed
      {19, {1, 7}},    // the first step's end lost
      {1, {}},         // losses that hid no step's end: the report is whole
  };
  for (const auto& c : cases) {
    test::Rig lossy(test::FixedPeriodRig());
    lossy.sim.inverter().SetText(sim::Bank::Holding, 23, "AB12345678");
    lossy.sim.inverter().SetText(sim::Bank::Holding, 9, "AB1.2");
    lossy.sim.line().SetFaults(sim::FaultPlan(sim::FaultSettings{.drop = 0.3}, c.seed));
    lossy.ShowPage(page::kAutoTest);
    auto* lossyPage = static_cast<AutoTestPage*>(lossy.dlg.Page(page::kAutoTest));
    lossy.dlg.OnStartStop();
    ASSERT_GT(lossy.RunToEnd(), 0) << c.seed;
    EXPECT_EQ(lossy.Text(kTestState), "Auto Test Passed") << c.seed;
    EXPECT_EQ(lossyPage->Outcome().state, PageOutcome::State::Done) << c.seed;
    EXPECT_EQ(lossyPage->Outcome().recordIncomplete, !c.notRead.empty()) << c.seed;

    // Every one of the eight steps once, in order: passed, or not read.
    const std::string report = lossy.dir.Read(kReportName);
    std::vector<uint8_t> missing;
    size_t at = 0;
    for (uint8_t step = 1; step <= 8; ++step) {
      const std::string title = "\r\n\r\n    " + lossy.texts.sTestTitle[step] + "\r\n";
      const size_t found = report.find(title, at);
      ASSERT_NE(found, std::string::npos) << c.seed << " step " << int(step) << report;
      const size_t next = report.find("\r\n\r\n", found + 4);
      const std::string block = report.substr(found, next - found);
      if (block.ends_with("Step Result  :  not read")) {
        missing.push_back(step);
      } else {
        EXPECT_TRUE(block.ends_with("Step Result  :   Pass")) << c.seed << block;
      }
      at = found + title.size();
    }
    EXPECT_EQ(missing, c.notRead) << c.seed;
    EXPECT_EQ(lossyPage->LastRun().steps.size(), 8u) << c.seed;
  }
}

TEST_F(AutoTestScenario, DiskFullMidRunCutsTheReportBackToTheLastWholeBlock) {
#ifdef _WIN32
  GTEST_SKIP() << test::kDiskFullNeedsPosix;
#else
  ExpectAFullDiskMidRunKeepsTheLastWholeBlock(
      [](size_t room) { return std::make_unique<test::DiskFull>(room); }, "File too large");
#endif
}

// The same full disk made in the file layer, so that it runs on every system.
TEST_F(AutoTestScenario, DiskFullInTheFileLayerMidRunCutsTheReportBackToTheLastWholeBlock) {
  ExpectAFullDiskMidRunKeepsTheLastWholeBlock(
      [this](size_t room) {
        rig.files.Fill(room);
        return 0;
      },
      std::strerror(ENOSPC));
}

}  // namespace
}  // namespace pel
