// A polling run through the whole window: the button, the real ticker, the
// serial adapter on a pseudo-terminal, and a page handler of the test's own
// that asks for ten registers and keeps what comes back.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>

#include "PollTicker.h"
#include "Pty.h"
#include "WindowFixture.h"
#include "link/ModbusCodec.h"
#include "shell/PageHandler.h"

namespace pel::test {
namespace {

class RecordingPage : public PageHandler {
 public:
  void OnPoll(PageContext& dlg) override {
    ++ticks;
    if (dlg.cycle.PollStep == 1) {
      BuildRequest(dlg.frame, 1, 3, 0, 10);
      dlg.cycle.PollStep = 2;
      return;
    }
    received.insert(received.end(), dlg.frame.RxBuf(), dlg.frame.RxBuf() + dlg.frame.RxLen);
    dlg.frame.TxLen = 0;  // one request only
  }
  int ticks = 0;
  std::vector<uint8_t> received;
};

TEST(PollRun, StartSendsTheRequestTheAnswerReachesThePageStopClosesThePort) {
  Pty pty;
  ASSERT_TRUE(pty.ok());
  QTemporaryDir dir;
  Window w(dir.path());
  auto page = std::make_unique<RecordingPage>();
  RecordingPage* recorder = page.get();
  w.dlg().SetPage(0, std::move(page));

  auto* port = w.as<QComboBox>(1004)->lineEdit();
  port->selectAll();
  QTest::keyClicks(port, QString::fromStdString(pty.path()));
  auto* period = w.as<QLineEdit>(1231);
  period->selectAll();
  QTest::keyClicks(period, "150");
  auto* start = w.as<QPushButton>(1001);
  QTest::mouseClick(start, Qt::LeftButton);
  ASSERT_TRUE(w.app->Port().IsOpen())
      << (w.ui().messages.size() > 1 ? w.ui().messages[1].detail : "");
  EXPECT_EQ(start->text(), "Stop");

  // The first tick after Start comes one idle period (1000 ms) later.
  EXPECT_EQ(pty.Receive(8, 3000, true),
            std::vector<uint8_t>({0x01, 0x03, 0x00, 0x00, 0x00, 0x0A, 0xC5, 0xCD}));
  const std::vector<uint8_t> answer = {0x01, 0x03, 0x02, 0x12, 0x34, 0xB5, 0x33};
  pty.Send(answer);
  EXPECT_TRUE(QTest::qWaitFor([&] { return recorder->received.size() >= answer.size(); }, 3000));
  EXPECT_EQ(recorder->received, answer);

  QTest::mouseClick(start, Qt::LeftButton);
  EXPECT_EQ(start->text(), "Start");
  EXPECT_FALSE(w.app->Port().IsOpen());
  EXPECT_EQ(w.dlg().cycle.PollStep, 0);
  const int ticks = recorder->ticks;
  QTest::qWait(100);
  EXPECT_LE(recorder->ticks, ticks + 1) << "at most one tick posted before Stop";
}

TEST(PollRun, LineThatGoesAwayMidRunIsClosedAndTheRunGoesOnWithoutAnswers) {
  Pty pty;
  ASSERT_TRUE(pty.ok());
  QTemporaryDir dir;
  Window w(dir.path());
  auto page = std::make_unique<RecordingPage>();
  RecordingPage* recorder = page.get();
  w.dlg().SetPage(0, std::move(page));
  w.dlg().dlg.SetText(1004, pty.path());
  w.dlg().dlg.SetText(1231, "150");
  w.dlg().OnStartStop();
  ASSERT_TRUE(w.app->Port().IsOpen());
  ASSERT_EQ(pty.Receive(8, 3000, true).size(), 8u);
  pty.CloseSlave();
  pty.CloseMaster();
  EXPECT_TRUE(QTest::qWaitFor([&] { return !w.app->Port().DeviceOpen(); }, 2000));
  const int ticks = recorder->ticks;
  EXPECT_TRUE(QTest::qWaitFor([&] { return recorder->ticks > ticks + 2; }, 2000));
  EXPECT_LT(w.app->Port().ErrorReports(), 10);
  // Stop still works and puts the button back.
  w.dlg().OnStartStop();
  EXPECT_EQ(w.text(1001), "Start");
}

}  // namespace
}  // namespace pel::test
