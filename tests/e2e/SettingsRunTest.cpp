// The settings pages in the real window against the simulated inverter on a
// pseudo-terminal: a Parameter write and a Grid CMD read, as a user clicks them.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <chrono>

#include "Pty.h"
#include "SimOnPty.h"
#include "Simulator.h"
#include "WindowFixture.h"

namespace pel::test {
namespace {

class SettingsRun : public ::testing::Test {
 protected:
  SettingsRun() : inverter(pty), w(dir.path()) {
    Type(w.as<QComboBox>(1004)->lineEdit(), QString::fromStdString(pty.path()));
    Type(w.as<QLineEdit>(1231), "150");
  }
  static void Type(QLineEdit* edit, const QString& text) {
    edit->selectAll();
    QTest::keyClicks(edit, text);
  }
  bool WaitResult(const QString& text) {
    return QTest::qWaitFor([&] { return w.text(1013) == text; }, 5000);
  }
  Pty pty;
  SimOnPty inverter;
  QTemporaryDir dir;
  Window w;
};

TEST_F(SettingsRun, ParameterWriteReachesTheInverter) {
  ASSERT_TRUE(pty.ok());
  w.clickTab(2);                               // 4 Parameter
  w.as<QComboBox>(1000)->setCurrentIndex(10);  // 11.Connect Fac Low
  Type(w.as<QLineEdit>(1003), "47.5");
  QTest::mouseClick(w.as<QPushButton>(1001), Qt::LeftButton);
  EXPECT_TRUE(WaitResult("OK")) << w.text(1013).toStdString();
  EXPECT_EQ(inverter.sim.inverter().holding[41], 4750);
  EXPECT_EQ(w.text(1001), "Operate");
  EXPECT_FALSE(w.app->Port().IsOpen());
}

TEST_F(SettingsRun, GridCommandReadShowsTheValue) {
  ASSERT_TRUE(pty.ok());
  w.clickTab(1);                               // 3 Grid CMD
  w.as<QComboBox>(1050)->setCurrentIndex(20);  // 22.Q(v) V1S
  auto* read = w.as<QCheckBox>(1062);
  QTest::mouseClick(read, Qt::LeftButton, {}, QPoint(6, read->height() / 2));  // on the box
  ASSERT_TRUE(read->isChecked());
  QTest::mouseClick(w.as<QPushButton>(1001), Qt::LeftButton);
  EXPECT_TRUE(WaitResult("OK")) << w.text(1013).toStdString();
  EXPECT_EQ(w.as<QLineEdit>(1003)->text(), "248.0");
  EXPECT_FALSE(w.app->Port().IsOpen());
}

}  // namespace
}  // namespace pel::test
