// The Auto Test and Product Set pages in the real window against the
// simulated inverter on the far end of a pseudo-terminal. A picture of each
// finished page is saved under the build directory for a person to look at.

#include <gtest/gtest.h>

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

void Type(QLineEdit* edit, const QString& text) {
  edit->selectAll();
  if (text.isEmpty()) {
    QTest::keyClick(edit, Qt::Key_Delete);
  } else {
    QTest::keyClicks(edit, text);
  }
}

class ProductionPagesRun : public ::testing::Test {
 protected:
  ProductionPagesRun() : inverter(pty), w(dir.path()) {}

  void ShowPage(int page) {
    w.clickTabOf(page);
    ASSERT_EQ(w.dlg().run.CurrentPage, page);
    Type(w.as<QComboBox>(1004)->lineEdit(), QString::fromStdString(pty.path()));
    Type(w.as<QLineEdit>(1231), "150");
  }
  void Picture(const char* name) {
    const QDir out(QStringLiteral(PELLATOR_SCREENSHOT_DIR));
    ASSERT_TRUE(out.mkpath(QStringLiteral(".")));
    EXPECT_TRUE(w.window().grab().save(out.filePath(QString::fromLatin1(name))));
  }

  Pty pty;
  SimOnPty inverter;
  QTemporaryDir dir;
  Window w;
};

TEST_F(ProductionPagesRun, SelfTestPassesAndTheReportIsBesideTheProgram) {
  ASSERT_TRUE(pty.ok());
  ShowPage(page::kAutoTest);
  auto* test = w.as<QPushButton>(1001);
  QTest::mouseClick(test, Qt::LeftButton);
  ASSERT_EQ(test->text(), "Cancel");
  EXPECT_TRUE(QTest::qWaitFor([&] { return w.text(1013) == "Auto Test Passed"; }, 30000))
      << w.text(1013).toStdString();
  EXPECT_EQ(test->text(), "Test");
  EXPECT_EQ(w.text(1007), "PS24A10037");
  EXPECT_EQ(w.text(1015), "81<S1 Freqency");
  const std::string report =
      ReadBytes(QDir(dir.path()).filePath("Auto test report of PS24A10037.txt"));
  EXPECT_TRUE(report.starts_with("\r\n\r\n\r\n*****")) << report;
  EXPECT_TRUE(report.ends_with("\r\n Trip Value   :  49.79 Hz -- 96 ms\r\n Step Result  :   Pass"))
      << report;
  Picture("en-page5-autotest-passed.png");
}

TEST_F(ProductionPagesRun, ProductSetLightsGreenThenRed) {
  ASSERT_TRUE(pty.ok());
  inverter.sim.inverter().Set(sim::Bank::Holding, 73, 214);  // an older unit: service frames
  ShowPage(page::kProductSet);
  Type(w.as<QLineEdit>(1003), "AB123");
  Type(w.as<QLineEdit>(1028), "P1U2M3S4");
  auto* set = w.as<QPushButton>(1001);
  QTest::mouseClick(set, Qt::LeftButton);
  EXPECT_TRUE(QTest::qWaitFor([&] { return w.dlg().cycle.PollStep == 0; }, 10000));
  EXPECT_EQ(w.text(1015), "Product Set OK");
  EXPECT_EQ(w.text(1013), "AB12300000");
  EXPECT_EQ(w.dlg().dlg.At(1024).icon, 132);
  Picture("en-page7-productset-ok.png");

  Type(w.as<QLineEdit>(1003), "");
  Type(w.as<QLineEdit>(1028), "P1U2M3SG");  // G is no digit of a model code
  QTest::mouseClick(set, Qt::LeftButton);
  EXPECT_TRUE(QTest::qWaitFor([&] { return w.dlg().cycle.PollStep == 0; }, 10000));
  EXPECT_EQ(w.text(1015), "Mode Type Wrong");
  EXPECT_EQ(w.dlg().dlg.At(1024).icon, 130);
  Picture("en-page7-productset-fail.png");
}

}  // namespace
}  // namespace pel::test
