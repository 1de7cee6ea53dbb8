// A firmware transfer or a self-test is never cut short by accident: Cancel,
// Enter, Escape, Exit and the close button ask first, and a language change
// waits. And a field the user got wrong stops Start before anything opens.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "support/FirmwareFiles.h"
#include "support/Rig.h"
#include "text/ToolTexts.h"

namespace pel {
namespace {

using FwHarness = test::Rig;

sim::SimulatorOptions QuietLoaders() {
  sim::SimulatorOptions o;
  o.live = false;
  o.loaders.registerEntry = true;
  return o;
}

// A transfer under way: the image going through the S-record loader.
void StartTransfer(FwHarness& h) {
  std::string file;
  for (uint8_t block = 0; block < 16; ++block)
    file += test::SRec('2', {0, 0x80, static_cast<uint8_t>(block * 16)}, test::Repeat(block, 16));
  file += "S9030000FC\r\n";
  h.Update(h.Write("fw.mot", file));
  h.Ticks(6);
  ASSERT_NE(h.dlg.run.PollStep, 0);
}

struct EndCase {
  const char* what;
  std::function<void(MainDlg&)> press;
  bool endsWindow;
};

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
    const uint8_t step = h.dlg.run.PollStep;
    c.press(h.dlg);
    ASSERT_EQ(h.ui.questions.size(), 1u) << c.what;
    EXPECT_EQ(h.ui.questions[0].text, h.texts.sToolText[tooltext::kStopFirmwareUpdate]) << c.what;
    EXPECT_EQ(h.dlg.run.PollStep, step) << c.what;
    EXPECT_TRUE(h.port.IsOpen()) << c.what;
    EXPECT_EQ(h.ui.endRuns, 0) << c.what;
    // The transfer goes on to its end.
    ASSERT_GT(h.RunToEnd(), 0) << c.what;
    EXPECT_EQ(h.Result(), "Update OK") << c.what;
  }
}

TEST(FieldSafety, AYesEndsTheTransferTheWayThatWasPressed) {
  for (const EndCase& c : kEnds) {
    FwHarness h(test::FwUpdateRig(QuietLoaders()));
    StartTransfer(h);
    h.ui.yesNoAnswer = true;
    c.press(h.dlg);
    EXPECT_EQ(h.ui.questions.size(), 1u) << c.what;
    EXPECT_EQ(h.dlg.run.PollStep, 0) << c.what;
    EXPECT_FALSE(h.port.IsOpen()) << c.what;
    EXPECT_EQ(h.ui.endRuns, c.endsWindow ? 1 : 0) << c.what;
  }
}

TEST(FieldSafety, NothingIsAskedWhenNoGuardedRunIsUnderWay) {
  FwHarness h(test::FwUpdateRig());
  h.ShowPage(page::kDeviceInfo);
  h.dlg.OnStartStop();
  ASSERT_NE(h.dlg.run.PollStep, 0);
  h.dlg.OnStartStop();  // Stop of the live view
  EXPECT_EQ(h.dlg.run.PollStep, 0);
  h.dlg.OnEscape();
  EXPECT_TRUE(h.ui.questions.empty());
  EXPECT_EQ(h.ui.endRuns, 1);
}

TEST(FieldSafety, ALanguageChangeWaitsForTheTransfer) {
  FwHarness h(test::FwUpdateRig(QuietLoaders()));
  StartTransfer(h);
  const uint8_t step = h.dlg.run.PollStep;
  const std::string stopCaption = h.Text(id::kStartStop);
  h.dlg.OnMenuCommand(cmd::kGerman);
  EXPECT_EQ(h.dlg.run.PollStep, step);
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

TEST(FieldSafety, AFieldThatFailsValidationStopsStart) {
  struct Case {
    const char* what;
    int field;
    const char* text;
    const char* caption;
  };
  const Case cases[] = {
      {"a letter in the address", id::kInvAddr, "x", "Inv Add:"},
      {"an address beyond one byte", id::kInvAddr, "999", "Inv Add:"},
      {"a period of 0", id::kSciTime, "0", "SCI Time:"},
      {"a period beyond a minute", id::kSciTime, "4294967295", "SCI Time:"},
  };
  for (const Case& c : cases) {
    FwHarness h(test::FwUpdateRig());
    h.ShowPage(page::kDeviceInfo);
    h.dlg.dlg.SetText(c.field, c.text);
    h.dlg.OnStartStop();
    EXPECT_EQ(h.dlg.run.PollStep, 0) << c.what;
    EXPECT_FALSE(h.port.IsOpen()) << c.what;
    EXPECT_TRUE(h.port.written.empty()) << c.what;
    ASSERT_EQ(h.ui.messages.size(), 1u) << c.what;
    EXPECT_NE(h.ui.messages[0].text.find(
                  std::string("\"") +
                  h.Text(c.field == id::kInvAddr ? id::kAddrCaption : id::kPeriodCaption) + "\""),
              std::string::npos)
        << c.what << ": " << h.ui.messages[0].text;
  }
}

}  // namespace
}  // namespace pel
