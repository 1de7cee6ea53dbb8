// A port that stops carrying bytes mid-run (a device server's connection
// lost): the run ends at the next tick as a failure with the port's own words
// and remedy, nothing more goes out, and the firmware update says what the
// inverter may now hold once its loader may have been entered.

#include <gtest/gtest.h>

#include <string>

#include "pages/FwUpdatePage.h"
#include "support/FormRig.h"
#include "support/Rig.h"
#include "text/ToolTexts.h"

namespace pel {
namespace {

const PortFailure kLost{"The connection to 192.168.1.20:4001 was lost.",
                        "Check the network and that the device server is switched on."};

// The error box the window shows: the reason, "Error", the remedy below.
void ExpectLostBox(const std::vector<Message>& messages) {
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].text, kLost.reason);
  EXPECT_EQ(messages[0].caption, "Error");
  EXPECT_EQ(messages[0].detail, kLost.remedy);
}

TEST(PortFailure, ALostConnectionEndsThePagesRunAsAFailureAtTheNextTick) {
  struct Case {
    uint8_t page;
    int ticksBefore;  // ticks of the run before the loss
  };
  // Device Info polls on and on; Read CMD's read is one operation.
  const Case cases[] = {{page::kDeviceInfo, 3}, {page::kReadCmd, 1}};
  for (const Case& c : cases) {
    const uint8_t p = c.page;
    SCOPED_TRACE(static_cast<int>(p));
    test::Rig h(test::WindowRig());
    h.ShowPage(p);
    h.dlg.OnStartStop();
    h.Ticks(c.ticksBefore);
    ASSERT_NE(h.dlg.cycle.PollStep, 0);
    const size_t sent = h.port.written.size();
    h.port.broken = kLost;
    h.Tick();
    EXPECT_EQ(h.dlg.cycle.PollStep, 0) << "no retries that wait for an answer that cannot come";
    EXPECT_FALSE(h.dlg.PortOpen());
    EXPECT_EQ(h.port.written.size(), sent) << "nothing was written after the loss";
    EXPECT_TRUE(h.dlg.RunEndedByPortFailure());
    const PageOutcome& outcome = h.dlg.Page(p)->Outcome();
    EXPECT_EQ(outcome.state, PageOutcome::State::Failed);
    EXPECT_EQ(outcome.text, kLost.reason);
    ExpectLostBox(h.ui.messages);

    // The next run starts afresh: the failure belonged to the last one.
    h.port.broken.reset();
    h.ui.messages.clear();
    h.dlg.OnStartStop();
    h.Ticks(c.ticksBefore);
    EXPECT_NE(h.dlg.cycle.PollStep, 0);
    EXPECT_FALSE(h.dlg.RunEndedByPortFailure());
    EXPECT_TRUE(h.ui.messages.empty());
  }
}

TEST(PortFailure, AFirmwareTransferThatLosesItsLineSaysWhatTheInverterMayHold) {
  std::string image(3000, '\0');
  for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<char>(i * 7 + 3);
  struct Case {
    const char* what;
    int sentBeforeLoss;  // frames written before the connection goes
    bool loaderMayHoldPart;
  };
  const Case cases[] = {
      {"before anything was sent", 0, false},
      {"during the blocks", 12, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::Rig h(test::FwUpdateRig());
    h.Update(h.Write("fw.bin", image));
    if (c.sentBeforeLoss == 0) {
      h.port.broken = kLost;
    } else {
      for (int n = 0; n < 100000 && h.port.written.size() < size_t(c.sentBeforeLoss); ++n) h.Tick();
      ASSERT_NE(h.dlg.cycle.PollStep, 0) << h.Result();
      h.port.broken = kLost;
    }
    h.Tick();
    EXPECT_EQ(h.dlg.cycle.PollStep, 0);
    EXPECT_EQ(h.page().Outcome().state, PageOutcome::State::Failed);
    ExpectLostBox(h.ui.messages);
    const std::string& mayHold = h.texts.sToolText[tooltext::kFwConnectionLost];
    if (c.loaderMayHoldPart) {
      EXPECT_EQ(h.Result(), kLost.reason);
      EXPECT_EQ(h.Text(FwUpdatePage::kOpStep), mayHold);
      EXPECT_EQ(h.page().Outcome().text, mayHold);
    } else {
      EXPECT_NE(h.Text(FwUpdatePage::kOpStep), mayHold) << "nothing reached the inverter";
      EXPECT_EQ(h.page().Outcome().text, kLost.reason);
    }
  }
}

TEST(PortFailure, TheRecordFormsSequenceEndsAsFailedWithTheWords) {
  struct Case {
    int button;
    uint8_t code;
  };
  const Case cases[] = {{formid::kRead, 207}, {formid::kWrite, 205}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    test::FormRig rig;
    if (c.button == formid::kWrite) {
      ASSERT_GT(rig.Read(), 0);  // a write needs a read form
    }
    rig.ui.messages.clear();
    rig.form.OnButton(c.button);
    rig.Tick();
    rig.Tick();
    ASSERT_TRUE(rig.form.Ticking());
    const size_t sent = rig.port.written.size();
    rig.port.broken = kLost;
    rig.Tick();
    EXPECT_FALSE(rig.form.Ticking());
    EXPECT_FALSE(rig.form.PortOpen());
    EXPECT_EQ(rig.port.written.size(), sent);
    EXPECT_EQ(rig.form.Outcome().run, FormRun::Failed);
    EXPECT_EQ(rig.form.Outcome().code, c.code);
    EXPECT_EQ(rig.Status(), kLost.reason);
    ExpectLostBox(rig.ui.messages);
  }
}

}  // namespace
}  // namespace pel
