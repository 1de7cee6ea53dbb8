// The line monitor and the run counters in the real window: a run on a
// pseudo-terminal, the monitor opened with Ctrl+L, its Pause, Clear and Save,
// and the counters in the status bar below the page.

#include <gtest/gtest.h>

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QToolButton>

#include "CountersLine.h"
#include "LineLogView.h"
#include "LineMonitorWindow.h"
#include "Pty.h"
#include "WindowFixture.h"
#include "link/ModbusCodec.h"
#include "shell/PageHandler.h"

namespace pel::test {
namespace {

// Asks for register 0 on every tick.
class AskingPage : public PageHandler {
 public:
  // Builds slave 1, function 3, register 0, count 1, which with its CRC gives exactly the eight
  // bytes of kRequest. Changing one means changing the other, and the line texts checked in the
  // monitor as well.
  void OnPoll(PageContext& dlg) override { BuildRequest(dlg.frame, 1, 3, 0, 1); }
};

// The last two bytes are the Modbus CRC, low byte first: 0x0A84 goes out as 84 0A.
const std::vector<uint8_t> kRequest = {0x01, 0x03, 0x00, 0x00, 0x00, 0x01, 0x84, 0x0A};
// One register as answer: the byte count 2, the value 0x1234, then the CRC.
const std::vector<uint8_t> kAnswer = {0x01, 0x03, 0x02, 0x12, 0x34, 0xB5, 0x33};

TEST(LineMonitorWindow, ShowsTheFramesOfARunPausesClearsAndSaves) {
  // Declared before the window and so destroyed after it: the pseudo-terminal outlives the port
  // the window opens on it.
  Pty pty;
  ASSERT_TRUE(pty.ok());
  QTemporaryDir dir;
  Window w(dir.path());
  // The handler has to be in place before the run starts, since its OnPoll supplies the frame that
  // is awaited below.
  w.dlg().SetPage(0, std::make_unique<AskingPage>());
  auto* port = w.as<QComboBox>(1004)->lineEdit();
  port->selectAll();
  QTest::keyClicks(port, QString::fromStdString(pty.path()));
  auto* period = w.as<QLineEdit>(1231);
  period->selectAll();
  QTest::keyClicks(period, "150");
  QTest::mouseClick(w.as<QPushButton>(1001), Qt::LeftButton);
  ASSERT_TRUE(w.app->Port().IsOpen());

  // Waiting for the whole request before answering keeps the order of a real exchange; the eight
  // bytes are the length of kRequest.
  ASSERT_EQ(pty.Receive(8, 3000, true), kRequest);
  // Sent once only, so the accepted count stays at 1 to the end of the test, where the status bar
  // is checked for it.
  pty.Send(kAnswer);
  // One answer accepted; every later request goes unanswered.
  ASSERT_TRUE(QTest::qWaitFor([&] { return w.app->Instruments().Counts().Judged() >= 3; }, 5000));
  // Of the three or more requests judged by now, one was accepted and the others count as judged
  // without being accepted.
  EXPECT_EQ(w.app->Instruments().Counts().Accepted(), 1u);

  QTest::keyClick(&w.window(), Qt::Key_L, Qt::ControlModifier);
  LineMonitorWindow* monitor = w.window().Monitor();
  ASSERT_NE(monitor, nullptr);
  ASSERT_TRUE(monitor->isVisible()) << "Ctrl+L opens the monitor";
  const QString shown = monitor->View()->Text();
  EXPECT_TRUE(shown.contains("TX   8  01 03 00 00 00 01 84 0A  slave 1 read holding 0 count 1"))
      << shown.toStdString();
  EXPECT_TRUE(
      shown.contains("RX   7  01 03 02 12 34 B5 33  slave 1 read holding answer, 1 registers"))
      << shown.toStdString();

  QTest::mouseClick(monitor->PauseButton(), Qt::LeftButton);
  // The pause is already on when the count is taken, so the number kept here is the one the view
  // must still show after more requests.
  monitor->Refresh();
  const int paused = static_cast<int>(monitor->View()->LineCount());
  const uint32_t judged = w.app->Instruments().Counts().Judged();
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return w.app->Instruments().Counts().Judged() >= judged + 3; }, 3000))
      << "the run goes on";
  // Refreshing by hand makes the check strict: an unchanged count then comes from the pause and
  // not from an update that was still due.
  monitor->Refresh();
  EXPECT_EQ(static_cast<int>(monitor->View()->LineCount()), paused) << "paused, nothing is added";
  QTest::mouseClick(monitor->PauseButton(), Qt::LeftButton);
  // No Refresh is called inside this wait, so the view has to catch up by itself after the second
  // click.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return static_cast<int>(monitor->View()->LineCount()) > paused; }, 2000));
  // What came meanwhile is added: the list holds every record of the ring,
  // the mark of the run's start first.
  monitor->Refresh();
  // The run is still going and the ring with it, so the sizes are compared straight after Refresh,
  // with no wait in between.
  const FrameRing& ring = w.app->Instruments().Ring();
  EXPECT_EQ(monitor->View()->LineCount(), ring.Size()) << "no frame of the pause is missing";
  EXPECT_TRUE(ring.At(0).runStart);
  EXPECT_TRUE(monitor->View()->Text().startsWith("-------- new run --------"))
      << monitor->View()->Text().left(80).toStdString();

  const QString path = dir.filePath("line.txt");
  ASSERT_TRUE(monitor->SaveTo(path));
  QFile saved(path);
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(saved.readAll());
  EXPECT_TRUE(text.contains("  01 03 02 12 34 B5 33  slave 1 read holding answer"))
      << "the saved lines are the ring's";

  // Clear empties the view and the ring behind it, so it comes after the checks on the saved
  // lines. Both are looked at before any further wait could let new frames in.
  QTest::mouseClick(monitor->ClearButton(), Qt::LeftButton);
  EXPECT_TRUE(monitor->View()->Text().isEmpty());
  EXPECT_EQ(w.app->Instruments().Ring().Size(), 0u);

  // The status bar below the page: the counters and the monitor's button.
  auto* counters = w.window().statusBar()->findChild<QLabel*>("runCounters");
  ASSERT_NE(counters, nullptr);
  // The accepted answer is still counted although the monitor was cleared: Clear does not reset
  // the counters.
  ASSERT_TRUE(QTest::qWaitFor([&] { return counters->text().contains("Accepted 1 ("); }, 2000))
      << counters->text().toStdString();
  EXPECT_TRUE(counters->text().startsWith("Sent ")) << counters->text().toStdString();
  // QRect::bottom() is top + height - 1, so a page from 0 with height 500 has bottom 499, and a
  // status bar starting at 499 or lower passes.
  EXPECT_GT(w.window().statusBar()->geometry().top(),
            w.window().Surface()->geometry().bottom() - 1);
  // Hidden first, so that being visible afterwards proves the button opened it.
  monitor->hide();
  auto* button = w.window().statusBar()->findChild<QToolButton*>("lineMonitorButton");
  ASSERT_NE(button, nullptr);
  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_TRUE(monitor->isVisible());

  QTest::mouseClick(w.as<QPushButton>(1001), Qt::LeftButton);
}

// The monitor and the status bar speak the window's language and follow a
// change of it at once, the monitor open or not.
TEST(LineMonitorWindow, MonitorAndStatusBarFollowTheLanguage) {
  QTemporaryDir dir;
  // The language files must lie in the directory before the window is built on it.
  const QStringList missing = CopyShippedLanguageFiles(dir.path());
  if (!missing.isEmpty()) GTEST_SKIP() << "missing " << missing.join(u' ').toStdString();
  Window w(dir.path());
  LineMonitorWindow* monitor = w.window().Monitor();
  ASSERT_NE(monitor, nullptr);
  auto* counters = w.window().statusBar()->findChild<QLabel*>("runCounters");
  auto* button = w.window().statusBar()->findChild<QToolButton*>("lineMonitorButton");
  ASSERT_TRUE(counters && button);
  const struct {
    int command;
    const char* title;
    const char* pause;
    const char* counters;
  } languages[] = {
      {cmd::kGerman, "Leitungsmonitor", "Pause",
       "Gesendet 0  Angenommen 0  Keine Antwort 0  Abgewiesen 0"},
      {cmd::kItalian, "Monitor di linea", "Pausa",
       "Inviate 0  Accettate 0  Senza risposta 0  Rifiutate 0"},
      {cmd::kChinese, "线路监视器", "暂停", "已发送 0  已接受 0  无应答 0  已拒绝 0"},
      {cmd::kEnglish, "Line monitor", "Pause", "Sent 0  Accepted 0  No answer 0  Refused 0"},
  };
  for (const auto& l : languages) {
    SCOPED_TRACE(l.title);
    w.command(l.command);
    EXPECT_EQ(monitor->windowTitle(), QString::fromUtf8(l.title));
    EXPECT_EQ(monitor->PauseButton()->text(), QString::fromUtf8(l.pause));
    EXPECT_EQ(button->text(), QString::fromUtf8(l.title));
    // Only the end is compared, because the text before it, the modifier key's name included, may
    // change with the language.
    EXPECT_TRUE(button->toolTip().endsWith("+L)")) << button->toolTip().toStdString();
    EXPECT_EQ(counters->text(), QString::fromUtf8(l.counters));
    // German and Italian are checked with the monitor closed; shown from here on, it is open for
    // Chinese and English.
    if (l.command == cmd::kItalian) monitor->show();
  }
  monitor->hide();
}

// A suffix already typed is kept, .log too. Only the file name counts: the dot in run.d is not
// taken for a suffix.
TEST(LineMonitorWindow, ATextFileNamedWithoutSuffixGetsTxt) {
  const struct {
    const char* typed;
    const char* saved;
  } cases[] = {{"/tmp/line", "/tmp/line.txt"},
               {"/tmp/line.txt", "/tmp/line.txt"},
               {"/tmp/line.log", "/tmp/line.log"},
               {"/tmp/run.d/line", "/tmp/run.d/line.txt"}};
  for (const auto& c : cases)
    EXPECT_EQ(LineMonitorWindow::WithTextSuffix(c.typed).toStdString(), c.saved);
}

// A box before the window first shows (here a refused configuration) once
// gave the counters the few pixels of their first text for good.
TEST(RunCounters, KeepTheRoomOfTheStatusBarWhateverBoxCameFirst) {
  QTemporaryDir dir;
  const QStringList missing = CopyShippedLanguageFiles(dir.path());
  if (!missing.isEmpty()) GTEST_SKIP() << "missing " << missing.join(u' ').toStdString();
  // Written before the window is built, so that the refusal comes up during its start.
  WriteBytes(dir.filePath("Pel_config.ini"), "not a configuration");
  Window w(dir.path());
  auto* counters = w.window().statusBar()->findChild<CountersLine*>("runCounters");
  auto* button = w.window().statusBar()->findChild<QToolButton*>("lineMonitorButton");
  ASSERT_TRUE(counters && button);
  for (const int language : {cmd::kGerman, cmd::kItalian, cmd::kChinese, cmd::kEnglish}) {
    w.command(language);
    // The new texts change the widths wanted, so the layout gets a turn before the geometry is
    // read.
    QApplication::processEvents();
    const int page = w.window().Surface()->width();
    EXPECT_GT(counters->width(), page / 2) << language;
    EXPECT_LE(counters->geometry().right(), button->geometry().left()) << language;
    // A shortened text would differ from Line(), so equality means nothing was cut.
    EXPECT_EQ(counters->text(), counters->Line()) << "the idle line fits: " << language;
  }
}

// A line longer than its room ends in an ellipsis and is whole in the tooltip.
TEST(RunCounters, ALongerLineIsCutWithAnEllipsisAndWholeInItsTooltip) {
  CountersLine line;
  const QString longLine = QString::fromUtf8(
      "Gesendet 7  Angenommen 2  Keine Antwort 1  Abgewiesen 29 (Länge 20, "
      "verspätet 9)");
  const struct {
    int room;
    QString line;
    bool cut;
  } cases[] = {{120, longLine, true}, {2000, longLine, false}, {120, "Sent 0", false}};
  // One widget goes through all cases in turn: the second must drop the ellipsis and tooltip left
  // by the first, and the third shows that a narrow room alone cuts nothing.
  for (const auto& c : cases) {
    line.SetRoom(c.room);
    line.SetLine(c.line);
    EXPECT_EQ(line.width(), c.room);
    EXPECT_EQ(line.text().endsWith(QChar(0x2026)), c.cut) << line.text().toStdString();
    EXPECT_EQ(line.toolTip(), c.cut ? c.line : QString()) << c.room;
    // Measured in the label's own font, the ellipsis included: the cut text must fit the room as
    // well.
    EXPECT_LE(QFontMetrics(line.font()).horizontalAdvance(line.text()), c.room);
  }
}

}  // namespace
}  // namespace pel::test
