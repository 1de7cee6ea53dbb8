// Two copies of the tool joined over loopback TCP in this process, each the
// main window's core with its own pages: the service desk, and the site with
// the simulated inverter on its serial port. The desk chooses the page,
// starts and stops the site's run, sees its values, and pushes and programs
// its firmware. Waits are for bytes on the wire only; every poll tick and
// every tick of timer 1 is called here, on each copy's virtual clock.

#include <gtest/gtest.h>

#include <QTest>
#include <algorithm>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "QtLinkSocket.h"
#include "SimPort.h"
#include "Simulator.h"
#include "app/AttachLink.h"
#include "app/InstallPages.h"
#include "firmware/FwChecksum.h"
#include "firmware/FwImage.h"
#include "remote/MirrorLabels.h"
#include "shell/MainDlg.h"
#include "support/FakeHost.h"
#include "support/FirmwareFiles.h"
#include "support/ScratchDir.h"
#include "ui/MainWindowTemplate.h"

namespace pel {
namespace {

using Bytes = std::vector<uint8_t>;
constexpr int kWaitMs = 5000;
constexpr uint32_t kCode = 4711;

// One copy of the tool: its core, its pages, its link on a Qt socket, and an
// inverter on its serial port (which the desk never opens).
struct Copy {
  explicit Copy(const sim::SimulatorOptions& options)
      : sim(options),
        port(sim.line(), clock),
        texts(BuiltInTexts()),
        dlg(texts, fw.get(), dir.str(), {port, ui, clock}) {
    InstallPages(dlg);
    AttachLink(dlg, socket);
    dlg.OnInitDialog();
    ui.messages.clear();
    dlg.dlg.SetText(id::kComName, "/dev/ttySIM0");
  }

  // Types into the Net Set page's three fields and presses Connect.
  void Connect(const std::string& address, const std::string& port, uint32_t code) {
    dlg.LayoutPageOf(page::kNetSet);
    dlg.dlg.SetText(id::kSecondText, address);
    dlg.dlg.SetText(id::kValueText, port);
    dlg.dlg.SetText(id::kNumberField, std::to_string(code));
    dlg.OnPageButton();
  }
  // Chooses the page's tab as the user would.
  void ShowPage(uint8_t p) {
    const auto& tabs = dlg.dlg.At(id::kTabs).items;
    for (size_t tab = 0; tab < tabs.size(); ++tab) {
      if (dlg.PageOfTab[tab] != p) continue;
      dlg.dlg.SetSelection(id::kTabs, static_cast<int>(tab));
      dlg.OnTabChange();
      return;
    }
    FAIL() << "page " << int(p) << " has no tab";
  }
  void Tick() {
    clock.Advance(dlg.cycle.PollPeriodMs);
    dlg.OnPollMessage();
    if (const uint32_t pause = dlg.cycle.DelayedDeliveryMs(); pause != 0) {
      clock.Advance(pause);
      dlg.cycle.DeliverDelayed();
    }
  }
  void Timer1() {
    clock.Advance(dlg.run.Timer1PeriodMs);
    dlg.OnTimer1();
  }
  const std::string& Text(int control) const { return dlg.dlg.Text(control); }

  QtLinkSocket socket;  // outlives the core, which holds the link on it
  test::ScratchDir dir;
  test::FakeUi ui;
  sim::SimClock clock;
  sim::Simulator sim;
  sim::SimPort port;
  Texts texts;
  std::unique_ptr<FwImage> fw = std::make_unique<FwImage>();
  MainDlg dlg;
  FrameBuf& frame = dlg.frame;
};

sim::SimulatorOptions Steady() {
  sim::SimulatorOptions o;
  o.live = false;  // the same values on every read, so both sides can be compared
  return o;
}

class RemoteSiteRun : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int port = 7401; port < 7500 && desk->dlg.run.RemoteMode != 2; ++port) {
      desk->ui.messages.clear();
      desk->Connect("ss", std::to_string(port), kCode);
      linkPort = std::to_string(port);
    }
    ASSERT_EQ(desk->dlg.run.RemoteMode, 2) << "no free port";
    ASSERT_EQ(desk->Text(1013), "Wait For New Conncetion");
    site->Connect("127.0.0.1", linkPort, kCode);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return site->dlg.run.RemoteState == 2 && desk->dlg.run.RemoteState == 2; }, kWaitMs));
  }

  // The desk's command has been answered by the site.
  bool Answered() {
    return QTest::qWaitFor([&] { return desk->dlg.run.RemotePending == 2; }, kWaitMs);
  }

  std::unique_ptr<Copy> desk = std::make_unique<Copy>(Steady());
  std::unique_ptr<Copy> site = std::make_unique<Copy>(Steady());
  std::string linkPort;
};

TEST_F(RemoteSiteRun, LoginHandsTheSiteToTheDesk) {
  EXPECT_EQ(site->Text(1013), "Net System Redy");
  EXPECT_EQ(desk->Text(1013), "Net System Redy");
  EXPECT_FALSE(site->dlg.dlg.At(id::kStartStop).enabled);
  EXPECT_FALSE(site->dlg.dlg.At(id::kPageButton).enabled);
  EXPECT_TRUE(desk->ui.messages.empty());
  EXPECT_TRUE(site->ui.messages.empty());

  // The site's own user cannot change its page now.
  const uint8_t before = site->dlg.run.CurrentPage;
  site->dlg.dlg.SetSelection(id::kTabs, 2);
  site->dlg.OnTabChange();
  EXPECT_EQ(site->dlg.run.CurrentPage, before);

  // The desk goes away: the site is its own again.
  desk.reset();
  ASSERT_TRUE(QTest::qWaitFor([&] { return site->dlg.run.RemoteMode == 0; }, kWaitMs));
  EXPECT_EQ(site->Text(1013), "Connection Lost");
  EXPECT_TRUE(site->ui.messages.empty()) << "the Net Set page shows it in its state";
  EXPECT_TRUE(site->dlg.dlg.At(id::kStartStop).enabled);
  EXPECT_TRUE(site->dlg.dlg.At(id::kPageButton).enabled);
}

// Away from the Net Set page the user learns of a lost link from a box.
TEST_F(RemoteSiteRun, ALinkLostWhileAnotherPageShowsIsSaidInABox) {
  desk->ShowPage(page::kDeviceInfo);
  ASSERT_TRUE(Answered());
  ASSERT_EQ(site->dlg.run.CurrentPage, page::kDeviceInfo);
  site.reset();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !desk->ui.messages.empty(); }, kWaitMs));
  EXPECT_EQ(desk->ui.messages[0].text, "Connection Lost");
}

TEST_F(RemoteSiteRun, DeskRunsTheDeviceInfoPageAndSeesAllFourteenValues) {
  desk->ShowPage(page::kParameter);
  ASSERT_TRUE(Answered());
  EXPECT_EQ(site->dlg.run.CurrentPage, page::kParameter);
  desk->ShowPage(page::kDeviceInfo);
  ASSERT_TRUE(Answered());
  EXPECT_EQ(site->dlg.run.CurrentPage, page::kDeviceInfo);

  desk->dlg.OnStartStop();
  EXPECT_EQ(desk->dlg.run.RemotePending, 1);
  EXPECT_FALSE(desk->port.IsOpen());  // the desk has no inverter
  ASSERT_TRUE(Answered());
  ASSERT_NE(site->dlg.cycle.PollStep, 0);
  EXPECT_TRUE(site->port.IsOpen());
  EXPECT_EQ(site->dlg.run.Timer1PeriodMs, 200u);

  // The site reads every block of the page once.
  for (int i = 0; i < 8; ++i) site->Tick();
  EXPECT_EQ(site->dlg.run.RemoteState, 3u);
  ASSERT_FALSE(site->Text(1007).empty());  // the serial number has been read

  // One value text per tick of timer 1; after fourteen the desk shows them all.
  for (const int label : kMirroredLabels) {
    site->Timer1();
    ASSERT_TRUE(QTest::qWaitFor([&] { return desk->Text(label) == site->Text(label); }, kWaitMs))
        << label;
  }
  for (const int label : kMirroredLabels) EXPECT_EQ(desk->Text(label), site->Text(label)) << label;

  // The desk's own ticks reach no page handler while it shows the site's values.
  desk->Tick();
  EXPECT_EQ(desk->dlg.run.RemoteState, 3u);
  EXPECT_EQ(desk->Text(1007), site->Text(1007));

  desk->dlg.OnStartStop();
  ASSERT_TRUE(Answered());
  EXPECT_EQ(site->dlg.cycle.PollStep, 0);
  EXPECT_FALSE(site->port.IsOpen());
  EXPECT_EQ(site->dlg.run.Timer1PeriodMs, 1000u);
}

// The desk has no inverter: what it shows of a self-test is the site's, the
// values and the verdict, never a fault of its own empty line.
TEST_F(RemoteSiteRun, DeskRunsTheSelfTestAndShowsTheSitesOutcome) {
  desk->ShowPage(page::kAutoTest);
  ASSERT_TRUE(Answered());
  ASSERT_EQ(site->dlg.run.CurrentPage, page::kAutoTest);
  desk->dlg.OnStartStop();
  ASSERT_TRUE(Answered());
  ASSERT_NE(site->dlg.cycle.PollStep, 0);

  // Both copies tick as their tickers would; the test runs at the site only.
  int ticks = 0;
  bool copied = false;
  for (; site->dlg.cycle.PollStep != 0 && ticks < 20000; ++ticks) {
    site->Tick();
    desk->Tick();
    if (!copied && !site->Text(kMirroredLabels[0]).empty()) {
      // Timer 1 copies a text while the test runs, as it does every 200 ms.
      site->Timer1();
      ASSERT_TRUE(QTest::qWaitFor(
          [&] { return desk->Text(kMirroredLabels[0]) == site->Text(kMirroredLabels[0]); },
          kWaitMs));
      copied = true;
    }
  }
  ASSERT_EQ(site->dlg.cycle.PollStep, 0) << "the site's test did not end";
  EXPECT_EQ(site->Text(1013), "Auto Test Passed");
  EXPECT_EQ(desk->dlg.run.RemoteState, 3u);
  EXPECT_NE(desk->Text(1013), "Communication fault");

  // The site's test ended by itself: its next tick says so, and the desk's
  // button offers the next test again, with no question and no packet.
  const std::string& test = desk->texts.sButtonVew[0][page::kAutoTest];
  const std::string& cancel = desk->texts.sButtonVew[1][page::kAutoTest];
  EXPECT_EQ(desk->Text(id::kStartStop), cancel);
  site->Timer1();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !desk->dlg.cycle.Running(); }, kWaitMs));
  EXPECT_EQ(desk->Text(id::kStartStop), test);
  EXPECT_TRUE(desk->ui.questions.empty());
  EXPECT_NE(desk->dlg.run.RemotePending, 1) << "nothing for the site to answer";

  // The labels keep coming, a round at a time (the ticks apart, as on the
  // wire: one read is one message).
  auto allCopied = [&] {
    for (const int label : kMirroredLabels)
      if (desk->Text(label) != site->Text(label)) return false;
    return true;
  };
  for (size_t i = 0; i < 2 * kMirroredLabels.size() + 2 && !allCopied(); ++i) {
    site->Timer1();
    if (QTest::qWaitFor(allCopied, 50)) break;
  }
  for (const int label : kMirroredLabels) EXPECT_EQ(desk->Text(label), site->Text(label)) << label;
  EXPECT_EQ(desk->Text(1013), "Auto Test Passed");
  EXPECT_FALSE(site->Text(1007).empty());  // the site's serial number, on both sides
  EXPECT_EQ(desk->Text(1007), site->Text(1007));
  EXPECT_TRUE(desk->ui.messages.empty());
  // The desk has written no report of its own.
  for (const auto& e : std::filesystem::directory_iterator(desk->dir.str()))
    EXPECT_EQ(e.path().filename().string().rfind("Auto test report", 0), std::string::npos);
}

TEST_F(RemoteSiteRun, ImageIsPushedThenProgrammedAtTheSite) {
  // An S-record file of 0x8400 bytes at the desk: the first kilobyte and the
  // kilobyte from 0x8000 carry data.
  std::mt19937 random(7);
  Bytes low(0x400), high(0x400);
  for (auto& b : low) b = static_cast<uint8_t>(random());
  for (auto& b : high) b = static_cast<uint8_t>(random());
  std::string file = test::SRec('0', {0, 0}, {'f', 'w'});
  auto records = [&](uint32_t at, const Bytes& data) {
    for (size_t i = 0; i < data.size(); i += 32) {
      const uint32_t a = at + static_cast<uint32_t>(i);
      file += test::SRec(
          '2',
          {static_cast<uint8_t>(a >> 16), static_cast<uint8_t>(a >> 8), static_cast<uint8_t>(a)},
          Bytes(data.begin() + static_cast<long>(i), data.begin() + static_cast<long>(i + 32)));
    }
  };
  records(0, low);
  records(0x8000, high);
  file += "S9030000FC\r\n";
  desk->dir.Write("fw.mot", file);
  for (auto& b : site->fw->bytes) b = 0xEE;  // whatever the site held before

  // 1. The FW Update page on both sides, then Update at the desk.
  desk->ShowPage(page::kFwUpdate);
  ASSERT_TRUE(Answered());
  EXPECT_EQ(site->dlg.run.CurrentPage, page::kFwUpdate);
  desk->dlg.dlg.SetText(id::kValueText, (desk->dir / "fw.mot").string());
  desk->dlg.OnStartStop();
  ASSERT_TRUE(Answered());

  // 2. The site's run waits for the image.
  site->Tick();
  EXPECT_EQ(site->Text(1011), "Receiving File...");

  // 3. The push, one packet per answer.
  int ticks = 0;
  while (desk->dlg.run.RemoteState != 3 && ticks++ < 400) {
    desk->Tick();
    if (desk->dlg.run.RemotePending == 1) {
      ASSERT_TRUE(Answered()) << "tick " << ticks;
    }
  }
  ASSERT_EQ(desk->dlg.run.RemoteState, 3u);  // 5. the end has been answered
  EXPECT_GE(ticks, 264 + 2);

  // 4. The site holds the image, checked, and its run has stopped.
  const FwImage& got = *site->fw;
  const FwImage& sent = *desk->fw;
  EXPECT_EQ(got.FwImageSize, 0x8400u);
  EXPECT_TRUE(std::equal(got.bytes.begin(), got.bytes.begin() + 0x8400, sent.bytes.begin()));
  EXPECT_EQ(site->dlg.run.RemoteState, 3u);
  EXPECT_EQ(site->dlg.cycle.PollStep, 0);
  EXPECT_TRUE(site->dlg.dlg.At(id::kStartStop).enabled);
  const int ck = sent.FwChecksum;
  EXPECT_EQ(site->Text(1013), "End--264--" + std::to_string(ck) + "," + std::to_string(ck));
  EXPECT_EQ(site->sim.loaders().image.updates, 0u);  // nothing programmed yet
  // The stop at the image's end is the handshake, not the site's outcome:
  // the desk's run goes on until its user cancels it.
  site->Timer1();
  QApplication::processEvents();
  EXPECT_TRUE(desk->dlg.cycle.Running());

  // 6. Cancel and Update again at the desk: the site programs what it received.
  // The desk's user says yes to "Stop anyway?"; the site asks nobody.
  desk->ui.yesNoAnswer = true;
  desk->dlg.OnStartStop();
  EXPECT_EQ(desk->ui.questions.size(), 1u);
  EXPECT_TRUE(site->ui.questions.empty());
  ASSERT_TRUE(Answered());
  EXPECT_EQ(site->dlg.cycle.PollStep, 0);
  desk->dlg.OnStartStop();
  ASSERT_TRUE(Answered());
  ASSERT_NE(site->dlg.cycle.PollStep, 0);
  for (int n = 0; n < 5000 && site->dlg.cycle.PollStep != 0; ++n) {
    site->Tick();
    if (n % 10 == 0) site->Timer1();  // its status texts go to the desk meanwhile
  }
  EXPECT_EQ(site->Text(1011), "Update OK");
  const sim::ProgrammedImage& programmed = site->sim.loaders().image;
  EXPECT_TRUE(programmed.complete);
  EXPECT_EQ(programmed.size, 0x8400u);
  EXPECT_TRUE(std::equal(low.begin(), low.end(), programmed.bytes.begin()));
  EXPECT_TRUE(std::equal(high.begin(), high.end(), programmed.bytes.begin() + 0x8000));

  // The desk sees the result once the status label's turn comes. The ticks
  // are apart as on the wire: one read is one message, and texts sent in a
  // burst could arrive as one read, which is no packet.
  bool shown = false;
  for (size_t i = 0; i < kMirroredLabels.size() && !shown; ++i) {
    site->Timer1();
    shown = QTest::qWaitFor([&] { return desk->Text(1011) == "Update OK"; }, 50);
  }
  EXPECT_TRUE(shown);
  // The programming's end, unlike the image's, ends the desk's run too; the
  // site says so again each round of labels.
  bool ended = !desk->dlg.cycle.Running();
  for (size_t i = 0; i < 2 * kMirroredLabels.size() + 2 && !ended; ++i) {
    site->Timer1();
    ended = QTest::qWaitFor([&] { return !desk->dlg.cycle.Running(); }, 50);
  }
  EXPECT_TRUE(ended);
  EXPECT_EQ(desk->Text(id::kStartStop), desk->texts.sButtonVew[0][page::kFwUpdate]);
}

}  // namespace
}  // namespace pel
