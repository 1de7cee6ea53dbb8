// The self-test certificate drawn from real runs against the simulated
// inverter, read back from the recording surface row by row; and the Auto
// Test page's "Save as PDF" button.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "pages/AutoTestCertificate.h"
#include "pages/AutoTestPage.h"
#include "support/Rig.h"
#include "text/LanguageFile.h"

namespace pel {
namespace {

constexpr int kPageButton = 1002;
const std::string kLangDir = std::string(PELLATOR_SOURCE_DIR) + "/lang/";

// The texts of a drawn page, line by line from the top, each line's texts
// from the left.
std::vector<std::vector<std::string>> Lines(const test::RecordingSurface& page) {
  // Texts share a line only when their y1 is exactly equal, so one unit of difference splits a row
  // in two. The map's ascending keys give the order from the top.
  std::map<int, std::vector<std::pair<int, std::string>>> byY;
  for (const test::DrawCall& c : page.Of(test::Draw::Text)) byY[c.y1].push_back({c.x1, c.text});
  std::vector<std::vector<std::string>> lines;
  for (auto& [y, texts] : byY) {
    std::sort(texts.begin(), texts.end());
    std::vector<std::string> line;
    for (auto& [x, text] : texts) line.push_back(text);
    lines.push_back(line);
  }
  return lines;
}

// The line that begins with `first`, or an empty one.
std::vector<std::string> LineOf(const std::vector<std::vector<std::string>>& lines,
                                const std::string& first) {
  // Matches the whole first text and takes the topmost such line. An absent line comes back empty,
  // so comparing it with an expected row fails.
  for (const auto& line : lines)
    if (!line.empty() && line[0] == first) return line;
  return {};
}

// Puts the serial number and firmware version into the simulated inverter before any run starts,
// because the run reads them then. Tests that alter the inverter or the line do so before Run, and
// Draw comes after it, since it draws the page's last run.
class AutoTestCertificate : public ::testing::Test {
 protected:
  AutoTestCertificate() : rig(test::FixedPeriodRig()) {
    rig.sim.inverter().SetText(sim::Bank::Holding, 23, "AB12345678");
    rig.sim.inverter().SetText(sim::Bank::Holding, 9, "AB1.2");
    rig.ShowPage(page::kAutoTest);
    // The cast is unchecked, so the index must stay that of the Auto Test page.
    page = static_cast<AutoTestPage*>(rig.dlg.Page(page::kAutoTest));
  }
  // A failed ASSERT leaves only this helper; the calling test goes on.
  void Run() {
    rig.dlg.OnStartStop();
    ASSERT_GT(rig.RunToEnd(), 0);
  }
  // EXPECT is used because gtest's ASSERT macros cannot stand in a function that returns a value.
  std::vector<std::vector<std::string>> Draw(const Texts& texts) {
    EXPECT_TRUE(DrawAutoTestCertificate(surface, texts, page->LastRun()));
    return Lines(surface);
  }

  test::Rig rig;
  AutoTestPage* page = nullptr;
  test::RecordingSurface surface{600, 600};
};

TEST_F(AutoTestCertificate, PassedRunShowsTheInverterEveryStepAndTheVerdict) {
  Run();
  const auto lines = Draw(rig.texts);
  ASSERT_EQ(surface.jobs, std::vector<std::string>{"Auto test report of AB12345678"});
  EXPECT_EQ(surface.endedJobs, 1);
  EXPECT_EQ(lines[0], std::vector<std::string>{"Auto test report of AB12345678"});
  EXPECT_EQ(lines[1], std::vector<std::string>{"CEI 0-21"});
  // The fixture sets no model, so "Mode:" shows the simulator's own. Its text is six hex digits
  // with letters between: 0x31 gives D3T1 and 0x1215 gives P1U2M1S5.
  const std::vector<std::vector<std::string>> identity = {
      {"SerNO:", "AB12345678"},     {"Mode:", "D3T1P1U2M1S5"},   {"FWversion:", "AB1.2"},
      {"Test Date:", "18/12/2026"}, {"Start Time:", "09:30:15"},
  };
  for (const auto& line : identity) EXPECT_EQ(LineOf(lines, line[0]), line);
  EXPECT_EQ(LineOf(lines, "TestStep"),
            (std::vector<std::string>{"TestStep", "LimitValue", "Real-Test", "TripValue",
                                      "Step Result"}));
  // Real-Test runs from the grid's value to the one reached at the trip. Step 1 starts at 230.2 V
  // and trips at 264.6 V, just past its 264.5 V limit, in 196 ms of the 200 allowed. Volts carry
  // one decimal, hertz two. Titles are compared exactly, so their spelling has to follow the drawn
  // text.
  const std::vector<std::vector<std::string>> steps = {
      {"59.S2 1.15Un Volt", "264.5 V -- 200 ms", "230.2 V -- 264.6 V", "264.6 V -- 196 ms", "Pass"},
      {"27.s1 0.85Un Volt", "195.5 V -- 1500 ms", "230.2 V -- 195.4 V", "195.4 V -- 1488 ms",
       "Pass"},
      {"81>s2 Freqency", "51.50 Hz -- 100 ms", "50.01 Hz -- 51.51 Hz", "51.51 Hz -- 98 ms", "Pass"},
      {"81<S2 Freqency", "47.50 Hz -- 100 ms", "50.01 Hz -- 47.49 Hz", "47.49 Hz -- 97 ms", "Pass"},
      {"59.S1 1.10Un Volt", "253.0 V -- 3000 ms", "230.2 V -- 253.1 V", "253.1 V -- 2984 ms",
       "Pass"},
      {"27.s2 0.40Un Volt", "92.0 V -- 200 ms", "230.2 V -- 91.9 V", "91.9 V -- 195 ms", "Pass"},
      {"81>s1 Freqency", "50.20 Hz -- 100 ms", "50.01 Hz -- 50.21 Hz", "50.21 Hz -- 99 ms", "Pass"},
      {"81<S1 Freqency", "49.80 Hz -- 100 ms", "50.01 Hz -- 49.79 Hz", "49.79 Hz -- 96 ms", "Pass"},
  };
  for (const auto& row : steps) EXPECT_EQ(LineOf(lines, row[0]), row);
  EXPECT_EQ(LineOf(lines, "TestState:"),
            (std::vector<std::string>{"TestState:", "Auto Test Passed"}));
  EXPECT_TRUE(surface.Texts("Report incomplete").empty());
}

TEST_F(AutoTestCertificate, FailedRunSaysWhichStepFailedAndThatTheRestDidNotRun) {
  rig.sim.selfTest().options.failStep = 3;
  Run();
  const auto lines = Draw(rig.texts);
  EXPECT_EQ(LineOf(lines, "27.s1 0.85Un Volt").back(), "Pass");
  // The frequency is the same 51.51 Hz as in a passing run; what differs is the time, 150 ms
  // against a limit of 100 ms.
  EXPECT_EQ(LineOf(lines, "81>s2 Freqency"),
            (std::vector<std::string>{"81>s2 Freqency", "51.50 Hz -- 100 ms",
                                      "50.01 Hz -- 51.51 Hz", "51.51 Hz -- 150 ms", "Fail"}));
  // Steps 4 to 8 have just a title and "not run", with no limit, because the inverter ended its
  // test at step 3.
  for (const char* step : {"81<S2 Freqency", "59.S1 1.10Un Volt", "27.s2 0.40Un Volt",
                           "81>s1 Freqency", "81<S1 Freqency"})
    EXPECT_EQ(LineOf(lines, step), (std::vector<std::string>{step, "not run"}));
  EXPECT_EQ(LineOf(lines, "TestState:"),
            (std::vector<std::string>{"TestState:", "Auto Test Failed"}));
}

TEST_F(AutoTestCertificate, LineThatFailsLeavesTheUnseenStepsNotReadRatherThanNotRun) {
  // Twelve answers cover the identity, the whole first step and part of the second; after that the
  // run gets nothing more and ends as a communication fault.
  rig.sim.line().SetFaults(sim::FaultPlan(sim::FaultSettings{.silenceAfter = 12}, 1));
  Run();
  const auto lines = Draw(rig.texts);
  EXPECT_EQ(LineOf(lines, "59.S2 1.15Un Volt").back(), "Pass");
  // The step under way when the line fell silent shows what was read of it.
  EXPECT_EQ(LineOf(lines, "27.s1 0.85Un Volt"),
            (std::vector<std::string>{"27.s1 0.85Un Volt", "195.5 V -- 1500 ms",
                                      "230.2 V -- 221.6 V", "not read"}));
  // This step was never seen at all, so its row lacks even the limit. With the line lost, the run
  // cannot tell whether the inverter carried on, hence "not read".
  EXPECT_EQ(LineOf(lines, "81<S1 Freqency"),
            (std::vector<std::string>{"81<S1 Freqency", "not read"}));
  EXPECT_EQ(LineOf(lines, "TestState:"),
            (std::vector<std::string>{"TestState:", "Communication fault"}));
  EXPECT_EQ(surface.Texts("Report incomplete").size(), 1u);
}

TEST_F(AutoTestCertificate, IsDrawnInTheWindowsLanguage) {
  // Failing at step 3 of 8 leaves five steps that did not run, which is the count of translated
  // texts expected below.
  rig.sim.selfTest().options.failStep = 3;
  Run();
  Texts german = BuiltInTexts();
  ASSERT_TRUE(LoadLanguage(german, kLangDir, 1));
  // The run's own texts are those the page showed; the page's frame is the language's.
  Draw(german);
  EXPECT_EQ(surface.Texts(german.sToolText[tooltext::kStepNotRun]).size(), 5u);
  EXPECT_EQ(surface.Texts(german.sTextV[4][0]).size(), 1u);
  // Guards the count above: if the loaded language still held the English words, it would pass
  // without showing any translation.
  EXPECT_NE(german.sToolText[tooltext::kStepNotRun], "not run");
}

TEST_F(AutoTestCertificate, SaveAsPdfIsOfferedOnceARunHasEndedAndWritesTheCertificate) {
  EXPECT_FALSE(rig.dlg.dlg.At(kPageButton).visible);
  rig.dlg.OnStartStop();
  // Five ticks leave the run still under way, so the button must stay hidden.
  rig.Ticks(5);
  EXPECT_FALSE(rig.dlg.dlg.At(kPageButton).visible);
  ASSERT_GT(rig.RunToEnd(), 0);
  EXPECT_TRUE(rig.dlg.dlg.At(kPageButton).visible);
  EXPECT_EQ(rig.Text(kPageButton), "Save as PDF");

  // Cancelled: nothing is written.
  rig.dlg.OnPageButton();
  EXPECT_EQ(rig.ui.saveFileFilters, std::vector<std::string>{"PDF (*.pdf)"});
  EXPECT_TRUE(rig.ui.pdfPaths.empty());

  rig.ui.pdf = &surface;
  // The chosen name has no extension; the page is expected to add ".pdf" before it opens the file.
  rig.ui.saveFileAnswer = rig.dir.File("certificate");
  rig.dlg.OnPageButton();
  EXPECT_EQ(rig.ui.pdfPaths, std::vector<std::string>{rig.dir.File("certificate.pdf")});
  // One job in all shows that the cancelled press before drew nothing on the surface.
  EXPECT_EQ(surface.endedJobs, 1);
  EXPECT_EQ(surface.Texts("Auto Test Passed").size(), 1u);
  EXPECT_TRUE(rig.ui.messages.empty());

  // A file the desktop cannot make is said so, with the path and the reason.
  rig.ui.pdf = nullptr;
  rig.dlg.OnPageButton();
  ASSERT_EQ(rig.ui.messages.size(), 1u);
  EXPECT_EQ(rig.ui.messages[0].text, rig.dir.File("certificate.pdf"));
  EXPECT_EQ(rig.ui.messages[0].detail, "Permission denied");

  // A new run hides it until that run has ended.
  rig.dlg.OnStartStop();
  rig.Tick();
  EXPECT_FALSE(rig.dlg.dlg.At(kPageButton).visible);
}

TEST_F(AutoTestCertificate, NoCertificateForARunThatNeverIdentifiedTheInverter) {
  // Every answer is dropped, so not even the identity read succeeds.
  rig.sim.line().SetFaults(sim::FaultPlan(sim::FaultSettings{.drop = 1.0}, 1));
  Run();
  EXPECT_EQ(rig.Text(AutoTestPage::kTestState), "Communication fault");
  EXPECT_FALSE(HasCertificate(page->LastRun()));
  // The run has ended, yet the button stays hidden: it takes a run that has a certificate, not
  // just one that is over. The run that fell silent after twelve answers had its identity and
  // could still be drawn.
  EXPECT_FALSE(rig.dlg.dlg.At(kPageButton).visible);
}

}  // namespace
}  // namespace pel
