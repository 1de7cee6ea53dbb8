// The Device Info page in the real window against the simulated inverter,
// which answers on the far end of a pseudo-terminal: Start, the values
// appear, Stop. The picture of the running page is saved for a person to
// look at (and, with PELLATOR_UPDATE_SCREENSHOT set, for the README).

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <chrono>

#include "Pty.h"
#include "SimOnPty.h"
#include "Simulator.h"
#include "WindowFixture.h"

namespace pel::test {
namespace {

TEST(DeviceInfoRun, StartShowsTheInverterStopKeepsTheValues) {
  Pty pty;
  ASSERT_TRUE(pty.ok());
  SimOnPty inverter(pty);
  QTemporaryDir dir;
  // Installed as users get it, language files beside the program, so that the
  // picture shows the menus they see.
  const QStringList missing = CopyShippedLanguageFiles(dir.path());
  if (!missing.isEmpty()) GTEST_SKIP() << "missing " << missing.join(u' ').toStdString();
  Window w(dir.path());
  QStringList menus;
  for (QAction* top : w.window().menuBar()->actions()) menus << top->text();
  EXPECT_TRUE(menus.contains(QStringLiteral("Help"))) << menus.join(u' ').toStdString();
  auto* port = w.as<QComboBox>(1004)->lineEdit();
  port->selectAll();
  QTest::keyClicks(port, QString::fromStdString(pty.path()));
  auto* period = w.as<QLineEdit>(1231);
  period->selectAll();
  QTest::keyClicks(period, "150");
  auto* start = w.as<QPushButton>(1001);
  QTest::mouseClick(start, Qt::LeftButton);
  ASSERT_EQ(start->text(), "Stop");

  // Values from each of the four blocks: serial number and Modbus version
  // (holding registers), AC power and the PV energies (input registers).
  for (int value : {1210, 1202, 1021, 1208, 1017})
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w.text(value).isEmpty(); }, 5000)) << value;
  EXPECT_TRUE(w.text(1021).startsWith("V")) << w.text(1021).toStdString();
  EXPECT_TRUE(w.text(1011).endsWith(" kWh")) << w.text(1011).toStdString();
  // Captions stay where they were.
  EXPECT_EQ(w.text(1006), "State Info.:");

  // The status bar's counters as a healthy run shows them, every answer taken.
  auto* counters = w.window().statusBar()->findChild<QLabel*>(QStringLiteral("runCounters"));
  ASSERT_NE(counters, nullptr);
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        return w.app->Instruments().Counts().Accepted() >= 4 &&
               counters->text() == w.window().CountersText();
      },
      5000));
  EXPECT_EQ(w.app->Instruments().Counts().Refused(), 0u);

  const QPixmap shot = w.window().grab();
  const QDir out(QStringLiteral(PELLATOR_SCREENSHOT_DIR));
  ASSERT_TRUE(out.mkpath(QStringLiteral(".")));
  EXPECT_TRUE(shot.save(out.filePath(QStringLiteral("en-page1-running.png"))));
  if (qEnvironmentVariableIsSet("PELLATOR_UPDATE_SCREENSHOT")) {
    const QDir docs(QStringLiteral(PELLATOR_SOURCE_DIR "/docs"));
    ASSERT_TRUE(docs.mkpath(QStringLiteral(".")));
    EXPECT_TRUE(shot.save(docs.filePath(QStringLiteral("screenshot.png"))));
  }

  const QString serial = w.text(1210);
  QTest::mouseClick(start, Qt::LeftButton);
  EXPECT_EQ(start->text(), "Start");
  EXPECT_FALSE(w.app->Port().IsOpen());
  EXPECT_EQ(w.text(1210), serial);
  EXPECT_TRUE(w.ui().messages.empty()) << w.ui().messages.front().text;
}

}  // namespace
}  // namespace pel::test
