// A firmware transfer or a self-test is never cut short by accident: Cancel,
// Enter, Escape, Exit and the close button ask first, and a language change
// waits. And a field the user got wrong stops Start before anything opens.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/FirmwareFiles.h"
#include "support/Rig.h"
#include "text/ToolTexts.h"

namespace pel {
namespace {

using FwHarness = test::Rig;

// With registerEntry the application is sent to its loader by a register write, so a transfer gets
// going without falling back on the text that follows refused writes.
sim::SimulatorOptions QuietLoaders() {
  sim::SimulatorOptions o;
  o.live = false;
  o.loaders.registerEntry = true;
  return o;
}

// A transfer under way: the image going through the S-record loader.
void StartTransfer(FwHarness& h) {
  // Sixteen records of 16 bytes lie end to end: block 0 at 0x8000, block 1 at 0x8010, block 15 at
  // 0x80F0, so the image ends at 0x8100. It must not end inside the loader's own range below
  // 0x8000, since such an image is refused before anything is sent.
  std::string file;
  for (uint8_t block = 0; block < 16; ++block)
    file += test::SRec('2', {0, 0x80, static_cast<uint8_t>(block * 16)}, test::Repeat(block, 16));
  file += "S9030000FC\r\n";
  h.Update(h.Write("fw.mot", file));
  // Six ticks bring the run past loading the file but not to its end. PollStep is 0 when nothing
  // runs, so the check catches a transfer that was refused.
  h.Ticks(6);
  ASSERT_NE(h.dlg.cycle.PollStep, 0);
}

// One way to end a run. With endsWindow a yes ends the window as well; without it the run stops
// and the window stays.
struct EndCase {
  const char* what;
  std::function<void(MainDlg&)> press;
  bool endsWindow;
};

// OnStartStop is a toggle: the call that starts a run is also the Cancel of one under way, so it
// leaves the window open.
const EndCase kEnds[] = {
    {"Cancel (the button or Enter)", [](MainDlg& d) { d.OnStartStop(); }, false},
    {"Escape", [](MainDlg& d) { d.OnEscape(); }, true},
    {"File > Exit", [](MainDlg& d) { d.OnMenuCommand(cmd::kExit); }, true},
    {"the close button", [](MainDlg& d) { d.OnClose(); }, true},
};

TEST(FieldSafety, EndingATransferAsksFirstAndANoKeepsItRunning) {
  for (const EndCase& c : kEnds) {
    FwHarness h(test::FwUpdateRig(QuietLoaders()));
    StartTransfer(h);
    const uint8_t step = h.dlg.cycle.PollStep;
    c.press(h.dlg);
    ASSERT_EQ(h.ui.questions.size(), 1u) << c.what;
    EXPECT_EQ(h.ui.questions[0].text, h.texts.sToolText[tooltext::kStopFirmwareUpdate]) << c.what;
    EXPECT_EQ(h.dlg.cycle.PollStep, step) << c.what;
    EXPECT_TRUE(h.port.IsOpen()) << c.what;
    EXPECT_EQ(h.ui.endRuns, 0) << c.what;
    // The transfer goes on to its end.
    ASSERT_GT(h.RunToEnd(), 0) << c.what;
    EXPECT_EQ(h.Result(), "Update OK") << c.what;
  }
}

// endRuns tells the ways apart: Cancel leaves it at 0, the other three bring it to 1. A single
// question shows that ending the window does not ask again once the transfer has been stopped.
TEST(FieldSafety, AYesEndsTheTransferTheWayThatWasPressed) {
  for (const EndCase& c : kEnds) {
    FwHarness h(test::FwUpdateRig(QuietLoaders()));
    StartTransfer(h);
    h.ui.yesNoAnswer = true;
    c.press(h.dlg);
    EXPECT_EQ(h.ui.questions.size(), 1u) << c.what;
    EXPECT_EQ(h.dlg.cycle.PollStep, 0) << c.what;
    EXPECT_FALSE(h.port.IsOpen()) << c.what;
    EXPECT_EQ(h.ui.endRuns, c.endsWindow ? 1 : 0) << c.what;
  }
}

// The live view is not a guarded run, so neither its Stop nor the Escape after it asks. With
// nothing running, Escape ends the window at once, hence endRuns 1.
TEST(FieldSafety, NothingIsAskedWhenNoGuardedRunIsUnderWay) {
  FwHarness h(test::FwUpdateRig());
  h.ShowPage(page::kDeviceInfo);
  h.dlg.OnStartStop();
  ASSERT_NE(h.dlg.cycle.PollStep, 0);
  h.dlg.OnStartStop();  // Stop of the live view
  EXPECT_EQ(h.dlg.cycle.PollStep, 0);
  h.dlg.OnEscape();
  EXPECT_TRUE(h.ui.questions.empty());
  EXPECT_EQ(h.ui.endRuns, 1);
}

// LanguageId is checked right after the choice and again after the transfer's end, because a
// change that was merely postponed would pass the first check.
TEST(FieldSafety, ALanguageChangeWaitsForTheTransfer) {
  FwHarness h(test::FwUpdateRig(QuietLoaders()));
  StartTransfer(h);
  const uint8_t step = h.dlg.cycle.PollStep;
  const std::string stopCaption = h.Text(id::kStartStop);
  h.dlg.OnMenuCommand(cmd::kGerman);
  EXPECT_EQ(h.dlg.cycle.PollStep, step);
  EXPECT_EQ(h.dlg.settings.LanguageId, 0);
  EXPECT_EQ(h.Text(id::kStartStop), stopCaption);
  // The menu still marks the language in use.
  const auto& languages = h.dlg.dlg.Menu()[1].items;
  EXPECT_TRUE(languages[0].checked);
  EXPECT_FALSE(languages[1].checked);
  ASSERT_GT(h.RunToEnd(), 0);
  EXPECT_EQ(h.Result(), "Update OK");
  // Nothing applies the refused choice later.
  EXPECT_EQ(h.dlg.settings.LanguageId, 0);
}

// A self-test under way: the simulated inverter tests on for minutes.
void StartSelfTest(FwHarness& h) {
  h.ShowPage(page::kAutoTest);
  h.dlg.OnStartStop();
  h.Ticks(12);
  ASSERT_NE(h.dlg.cycle.PollStep, 0);
}

// What start sets going must run on page; question is the index in sToolText of what is asked
// before that run is stopped.
struct GuardedRun {
  const char* what;
  std::function<void(FwHarness&)> start;
  uint8_t page;
  size_t question;
};

const GuardedRun kGuardedRuns[] = {
    {"a firmware update", StartTransfer, page::kFwUpdate, tooltext::kStopFirmwareUpdate},
    {"a self-test", StartSelfTest, page::kAutoTest, tooltext::kStopSelfTest},
};

// Tab positions and page numbers are separate, and PageOfTab links them. The number of tab items
// bounds the search; a page without a tab gives -1.
int TabOf(const MainDlg& d, uint8_t p) {
  for (size_t tab = 0; tab < d.dlg.At(id::kTabs).items.size(); ++tab)
    if (d.PageOfTab[tab] == p) return static_cast<int>(tab);
  return -1;
}

TEST(FieldSafety, ATabClickAsksAsTheOtherStopsAskAndANoKeepsTheRun) {
  for (const GuardedRun& r : kGuardedRuns) {
    FwHarness h(test::FwUpdateRig(QuietLoaders()));
    r.start(h);
    const uint8_t step = h.dlg.cycle.PollStep;
    // A tab control has moved its selection before it reports the change, so the selection is set
    // first and the handler called after it.
    h.dlg.dlg.SetSelection(id::kTabs, TabOf(h.dlg, page::kParameter));
    h.dlg.OnTabChange();
    ASSERT_EQ(h.ui.questions.size(), 1u) << r.what;
    EXPECT_EQ(h.ui.questions[0].text, h.texts.sToolText[r.question]) << r.what;
    EXPECT_EQ(h.dlg.run.CurrentPage, r.page) << r.what;
    // A no has to put the selection back too, or the marked tab would not belong to the page
    // shown.
    EXPECT_EQ(h.dlg.dlg.Selection(id::kTabs), TabOf(h.dlg, r.page)) << r.what;
    EXPECT_EQ(h.dlg.cycle.PollStep, step) << r.what;
    EXPECT_TRUE(h.port.IsOpen()) << r.what;

    // Same rig, second click: the first question is still in the list, so two in all means one per
    // click.
    h.ui.yesNoAnswer = true;
    h.dlg.dlg.SetSelection(id::kTabs, TabOf(h.dlg, page::kParameter));
    h.dlg.OnTabChange();
    EXPECT_EQ(h.ui.questions.size(), 2u) << r.what;
    EXPECT_EQ(h.dlg.cycle.PollStep, 0) << r.what;
    EXPECT_FALSE(h.port.IsOpen()) << r.what;
    EXPECT_EQ(h.dlg.run.CurrentPage, page::kParameter) << r.what;
  }
}

TEST(FieldSafety, AStoppedSelfTestSaysWhatItsReportMissesOnItsOwnPage) {
  FwHarness h(test::FwUpdateRig(QuietLoaders()));
  StartSelfTest(h);
  h.ui.yesNoAnswer = true;
  std::vector<std::string> seenUnder;  // the page's first caption while a box is up
  // Both pages use control 1006, with "SerNO:" under the self-test and "State Info.:" under Device
  // Info. Reading it inside the callback shows that the box comes up before the page changes,
  // which a look after OnTabChange could not tell.
  h.ui.onMessage = [&](const Message&) { seenUnder.push_back(h.Text(1006)); };
  h.dlg.dlg.SetSelection(id::kTabs, TabOf(h.dlg, page::kDeviceInfo));
  h.dlg.OnTabChange();
  ASSERT_EQ(h.ui.messages.size(), 1u);
  EXPECT_EQ(h.ui.messages[0].text.substr(0, 17), "Report incomplete");
  EXPECT_EQ(seenUnder, std::vector<std::string>{"SerNO:"});
  // The block of the step it broke off is in the report now, not at the next visit.
  const auto report = std::filesystem::directory_iterator(h.dir.str());
  // rfind at position 0 tests how the name begins. If no report is found the text stays empty and
  // the search for "not read" fails.
  std::string text;
  for (const auto& e : report)
    if (e.path().filename().string().rfind("Auto test report", 0) == 0)
      text = h.dir.Read(e.path().filename().string());
  EXPECT_NE(text.find("not read"), std::string::npos) << text;
  EXPECT_EQ(h.Text(1006), "State Info.:");
  // Coming back is quiet.
  h.ui.messages.clear();
  h.ShowPage(page::kAutoTest);
  EXPECT_TRUE(h.ui.messages.empty());
}

TEST(FieldSafety, ALanguageChosenDuringAGuardedRunIsRefusedWithAWord) {
  for (const GuardedRun& r : kGuardedRuns) {
    FwHarness h(test::FwUpdateRig(QuietLoaders()));
    r.start(h);
    h.ui.messages.clear();
    h.dlg.OnMenuCommand(cmd::kItalian);
    ASSERT_EQ(h.ui.messages.size(), 1u) << r.what;
    EXPECT_EQ(h.ui.messages[0].text, h.texts.sToolText[tooltext::kLanguageWaitsForRun]) << r.what;
    EXPECT_NE(h.dlg.cycle.PollStep, 0) << r.what;
    EXPECT_EQ(h.dlg.settings.LanguageId, 0) << r.what;
  }
}

TEST(FieldSafety, AFieldThatFailsValidationStopsStart) {
  struct Case {
    const char* what;
    int field;
    const char* text;
    const char* range;  // how the refusal names what the field takes
  };
  // 0 and 248 lie just outside 1 to 247, and 140 just under 150. 999 cut to one byte would be 231,
  // a valid address, so the range must be checked before the number is narrowed. 4294967295 is the
  // largest unsigned 32-bit value.
  const Case cases[] = {
      {"a letter in the address", id::kInvAddr, "x", ""},
      {"an address beyond one byte", id::kInvAddr, "999", "from 1 to 247"},
      {"the broadcast address", id::kInvAddr, "0", "from 1 to 247"},
      {"an address above the last slave", id::kInvAddr, "248", "from 1 to 247"},
      {"a period of 0", id::kSciTime, "0", "from 150 to 60000"},
      {"a period the line cannot carry", id::kSciTime, "140", "from 150 to 60000"},
      {"a period beyond a minute", id::kSciTime, "4294967295", ""},
  };
  for (const Case& c : cases) {
    FwHarness h(test::FwUpdateRig());
    h.ShowPage(page::kDeviceInfo);
    h.dlg.dlg.SetText(c.field, c.text);
    h.dlg.OnStartStop();
    EXPECT_EQ(h.dlg.cycle.PollStep, 0) << c.what;
    EXPECT_FALSE(h.port.IsOpen()) << c.what;
    EXPECT_TRUE(h.port.written.empty()) << c.what;
    ASSERT_EQ(h.ui.messages.size(), 1u) << c.what;
    // The caption is taken from the window, so the check follows its wording; the field decides
    // which caption must be quoted.
    EXPECT_NE(h.ui.messages[0].text.find(
                  std::string("\"") +
                  h.Text(c.field == id::kInvAddr ? id::kAddrCaption : id::kPeriodCaption) + "\""),
              std::string::npos)
        << c.what << ": " << h.ui.messages[0].text;
    EXPECT_NE(h.ui.messages[0].text.find(c.range), std::string::npos)
        << c.what << ": " << h.ui.messages[0].text;
  }
}

TEST(FieldSafety, AnEmptyPortFieldIsNamedAndOpensNothing) {
  // A field of nothing but spaces counts as empty too.
  for (const char* blank : {"", "  "}) {
    FwHarness h(test::FwUpdateRig());
    h.ShowPage(page::kDeviceInfo);
    h.dlg.dlg.SetText(id::kComName, blank);
    h.dlg.OnStartStop();
    EXPECT_EQ(h.dlg.cycle.PollStep, 0);
    EXPECT_FALSE(h.port.IsOpen());
    ASSERT_EQ(h.ui.messages.size(), 1u);
    EXPECT_EQ(h.ui.messages[0].text,
              "Enter the serial port in the field \"COM:\" (for example /dev/ttyUSB0); nothing "
              "was started.");
  }
}

}  // namespace
}  // namespace pel
