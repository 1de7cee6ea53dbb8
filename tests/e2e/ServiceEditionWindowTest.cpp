// The service edition's window: its Net Set tab, and two windows in this
// process joined through it over loopback TCP as a service desk and a site
// would be, clicked and typed into as a user would.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDir>
#include <QLineEdit>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <string>

#include "WindowFixture.h"
#include "remote/RemoteLink.h"

namespace pel {
namespace {

using test::Window;

constexpr int kWaitMs = 5000;

// Chooses the Net Set tab, types the three fields and clicks Connect.
void Connect(Window& w, const QString& address, const QString& port, const QString& code) {
  w.clickTab(static_cast<int>(page::kNetSet));  // every page has a tab in this edition
  for (auto [id, text] : {std::pair{id::kSecondText, address}, std::pair{id::kValueText, port},
                          std::pair{id::kNumberField, code}}) {
    auto* edit = w.as<QLineEdit>(id);
    ASSERT_NE(edit, nullptr) << id;
    ASSERT_TRUE(edit->isVisible()) << id;
    edit->selectAll();
    QTest::keyClicks(edit, text);
  }
  // The login code is typed blind, and only its digits are taken.
  auto* field = w.as<QLineEdit>(id::kNumberField);
  EXPECT_EQ(field->text(), code);
  for (QChar shown : field->displayText()) EXPECT_FALSE(shown.isDigit()) << "the code shows";
  QTest::keyClicks(field, QStringLiteral("x"));
  EXPECT_EQ(field->text(), code);
  QTest::mouseClick(w.as<QAbstractButton>(id::kPageButton), Qt::LeftButton);
  QApplication::processEvents();
}

// All eight tabs show at once in every language, none only behind scroll
// arrows; a caption cut to fit is whole in its tooltip.
TEST(ServiceEditionWindow, EveryTabFitsTheStripInEveryLanguage) {
  QTemporaryDir dir;
  const QStringList missing = test::CopyShippedLanguageFiles(dir.path());
  if (!missing.isEmpty()) GTEST_SKIP() << "missing " << missing.join(u' ').toStdString();
  Window w(dir.path(), &ServicePageEnabled);
  const QDir out(QStringLiteral(PELLATOR_SCREENSHOT_DIR));
  const struct {
    int command;
    const char* name;
  } languages[] = {
      {cmd::kEnglish, "en"}, {cmd::kGerman, "de"}, {cmd::kItalian, "it"}, {cmd::kChinese, "zh"}};
  for (const auto& l : languages) {
    w.command(l.command);
    QApplication::processEvents();
    QTabBar* tabs = w.tabs();
    ASSERT_EQ(tabs->count(), 8) << l.name;
    for (int tab = 0; tab < tabs->count(); ++tab) {
      const QRect r = tabs->tabRect(tab);
      EXPECT_GE(r.left(), 0) << l.name << " tab " << tab;
      EXPECT_LE(r.right(), tabs->width() - 1) << l.name << " tab " << tab;
      EXPECT_GT(r.width(), tabs->fontMetrics().horizontalAdvance(QStringLiteral("8 N")))
          << l.name << " tab " << tab << " is too narrow to read";
      EXPECT_EQ(tabs->tabToolTip(tab).toStdString(), w.dlg().dlg.At(id::kTabs).items[tab]);
    }
    w.clickTab(7);
    EXPECT_EQ(w.dlg().run.CurrentPage, page::kNetSet) << l.name;
    EXPECT_TRUE(
        w.window().grab().save(out.filePath(QStringLiteral("service-%1-tabs.png").arg(l.name))));
  }
}

TEST(ServiceEditionWindow, NetSetJoinsADeskAndASite) {
  QTemporaryDir deskDir, siteDir;
  Window desk(deskDir.path(), &ServicePageEnabled);
  Window site(siteDir.path(), &ServicePageEnabled);

  // Every page has its tab, Read CMD and Net Set included.
  ASSERT_EQ(desk.tabs()->count(), page::kCount);
  EXPECT_EQ(desk.tabs()->tabText(page::kReadCmd).toStdString(), desk.dlg().texts.sButtonVew[2][1]);
  EXPECT_EQ(desk.tabs()->tabText(page::kNetSet).toStdString(), desk.dlg().texts.sButtonVew[2][7]);

  QString port;
  for (int p = 7501; p < 7600 && desk.dlg().run.RemoteMode != 2; ++p) {
    desk.ui().messages.clear();
    port = QString::number(p);
    Connect(desk, QStringLiteral("ss"), port, QStringLiteral("1234"));
  }
  ASSERT_EQ(desk.dlg().run.RemoteMode, 2) << "no free port";
  EXPECT_EQ(desk.text(1013), "Wait For New Conncetion");

  Connect(site, QStringLiteral("127.0.0.1"), port, QStringLiteral("1234"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return site.text(1013) == "Net System Redy"; }, kWaitMs));
  ASSERT_TRUE(QTest::qWaitFor([&] { return desk.text(1013) == "Net System Redy"; }, kWaitMs));
  // The desk is in charge: the site's own Start and Connect are greyed.
  EXPECT_FALSE(site.widget(id::kStartStop)->isEnabled());
  EXPECT_FALSE(site.widget(id::kPageButton)->isEnabled());
  EXPECT_TRUE(desk.widget(id::kPageButton)->isEnabled());

  const QDir out(QStringLiteral(PELLATOR_SCREENSHOT_DIR));
  ASSERT_TRUE(out.mkpath(QStringLiteral(".")));
  EXPECT_TRUE(desk.window().grab().save(out.filePath(QStringLiteral("service-netset-desk.png"))));
  EXPECT_TRUE(site.window().grab().save(out.filePath(QStringLiteral("service-netset-site.png"))));

  // The desk's tab change reaches the site as a page packet.
  desk.clickTab(static_cast<int>(page::kParameter));
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return site.dlg().run.CurrentPage == page::kParameter; }, kWaitMs));
  EXPECT_EQ(site.tabs()->currentIndex(), static_cast<int>(page::kParameter));

  // The desk closes: the site's buttons come back.
  desk.app.reset();
  ASSERT_TRUE(QTest::qWaitFor([&] { return site.text(1013) == "Connection Lost"; }, kWaitMs));
  EXPECT_TRUE(site.widget(id::kStartStop)->isEnabled());
  EXPECT_TRUE(site.widget(id::kPageButton)->isEnabled());
}

TEST(ServiceEditionWindow, WrongCodeIsGivenUpOnTimerOne) {
  QTemporaryDir deskDir, siteDir;
  Window desk(deskDir.path(), &ServicePageEnabled);
  Window site(siteDir.path(), &ServicePageEnabled);
  QString port;
  for (int p = 7601; p < 7700 && desk.dlg().run.RemoteMode != 2; ++p) {
    port = QString::number(p);
    Connect(desk, QStringLiteral("ss"), port, QStringLiteral("1234"));
  }
  ASSERT_EQ(desk.dlg().run.RemoteMode, 2);
  // Timer 1 of the window carries the login's repetitions, once a second
  // while no run is under way, and runs only while the link is up or
  // listens; its ticks are called here.
  EXPECT_FALSE(site.app->Timer1().isActive());
  EXPECT_TRUE(desk.app->Timer1().isActive());
  Connect(site, QStringLiteral("127.0.0.1"), port, QStringLiteral("4321"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return site.text(1013) == "Connect To Server Ok"; }, kWaitMs));
  EXPECT_TRUE(site.app->Timer1().isActive());
  EXPECT_EQ(site.app->Timer1().interval(), 1000);
  for (int tick = 1; tick < 5; ++tick) {
    site.dlg().OnTimer1();
    QApplication::processEvents();
    EXPECT_EQ(site.dlg().run.RemoteMode, 1) << tick;
  }
  site.dlg().OnTimer1();
  EXPECT_EQ(site.dlg().run.RemoteMode, 0);
  EXPECT_FALSE(site.app->Timer1().isActive()) << "timer 1 outlived the link";
  ASSERT_FALSE(site.ui().messages.empty());
  EXPECT_EQ(site.ui().messages.back().text, "Verification Code Wrong");
  EXPECT_EQ(site.ui().messages.back().caption, "Connect Error");
  // The desk heard the first wrong code and none during its wait after it.
  EXPECT_EQ(desk.text(1013), "Wrong service code from 127.0.0.1; the next one is heard after 1 s");
}

}  // namespace
}  // namespace pel
