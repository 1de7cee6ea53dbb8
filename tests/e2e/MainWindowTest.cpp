// The real window on the offscreen platform: start-up in an empty program
// directory, pages and title, language change, the three closing paths, the
// keys, the About box and the placeholder dialog.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSerialPortInfo>

#include "SmallDialogs.h"
#include "WindowFixture.h"

namespace pel::test {
namespace {

// The configuration file a first start writes, byte for byte.
const std::string kDefaultConfig =
    "\r\n******************Sysconfig***************************\r\n"
    "Pel.sysconfig.configversion[=]V1.2[;]\r\n"
    "Pel.sysconfig.Language[=]0[;]\r\n"
    "Pel.sysconfig.COM[=]COM1[;]\r\n"
    "Pel.sysconfig.Invaddr[=]1[;]\r\n"
    "Pel.sysconfig.SCItime[=]495[;]\r\n"
    "Pel.sysconfig.FWfilepath[=][;]\r\n";

// Tests write this file before building a Window to set its starting state, and read it back to
// see what the program saved.
QString ConfigPath(const QTemporaryDir& dir) {
  return dir.filePath(QStringLiteral("Pel_config.ini"));
}

QStringList TabCaptions(QTabBar* tabs) {
  QStringList captions;
  for (int i = 0; i < tabs->count(); ++i) captions << tabs->tabText(i);
  return captions;
}

// With neither a configuration nor language files to read, the window has to come up on built-in
// texts and default settings.
TEST(MainWindowStart, EmptyProgramDirectoryGivesOneMessageDefaultsAndDeviceInfo) {
  QTemporaryDir dir;
  Window w(dir.path());

  // The size is asserted rather than expected because element 0 is read next.
  ASSERT_EQ(w.ui().messages.size(), 1u);
  EXPECT_EQ(w.ui().messages[0].text, "Language File Not Founded.");
  EXPECT_EQ(w.ui().messages[0].caption, "");
  // The window is still open here, so the defaults must have been written during start-up and not
  // on closing.
  EXPECT_EQ(ReadBytes(ConfigPath(dir)), kDefaultConfig);

  EXPECT_EQ(w.title(), "Pellator -- 1 Device Info.");
  // The caption numbers skip 2, so a tab index is not its caption number less one: index 0 is "1
  // Device Info." but index 1 is "3 Grid CMD". Tests that click tabs use the index.
  EXPECT_EQ(TabCaptions(w.tabs()), QStringList({"1 Device Info.", "3 Grid CMD", "4 Parameter",
                                                "5 Auto Test", "6 FW Update", "7 Product Set"}));
  EXPECT_EQ(w.tabs()->currentIndex(), 0);
  // The label grid of the Device Info page, both columns, and the bottom row.
  const struct {
    int id;
    const char* text;
  } labels[] = {{1006, "State Info.:"}, {1201, "AC Watt/VA:"}, {1012, "PV1/PV2 Volt:"},
                {1014, "PV1/2 Power:"}, {1211, "FW Version:"}, {1022, "COM:"},
                {1230, "Inv Add:"},     {1232, "Period(ms):"}, {1001, "Start"}};
  for (const auto& l : labels) {
    EXPECT_EQ(w.text(l.id), QString::fromUtf8(l.text)) << l.id;
    // Qt reports a widget as visible only when its ancestors are shown too, so this also needs the
    // window itself to be up.
    EXPECT_TRUE(w.widget(l.id)->isVisible()) << l.id;
  }
  for (int hidden : {1000, 1050, 1003, 1002, 1024, 1061, 1062, 1005, 1023, 1051})
    EXPECT_FALSE(w.widget(hidden)->isVisible()) << hidden;
  // The three fields must agree with the COM, Invaddr and SCItime values in kDefaultConfig; change
  // them together.
  EXPECT_EQ(w.as<QComboBox>(1004)->currentText(), "COM1");
  EXPECT_EQ(w.as<QLineEdit>(1060)->text(), "1");
  EXPECT_EQ(w.as<QLineEdit>(1231)->text(), "495");
}

TEST(MainWindowPages, TabChangeLaysOutThePageAndTheTitleFollows) {
  QTemporaryDir dir;
  Window w(dir.path());
  // The order of the rows matters. From the second to the fourth, the hidden control is one that
  // the row before it showed (1000, then 1050, then 1002), so a control left over from the
  // previous page is caught. The last row returns to the page the window started on.
  const struct {
    int tab;
    const char* title;
    int shown;   // a control the page shows
    int hidden;  // one it hides
  } pages[] = {
      {2, "Pellator -- 4 Parameter", 1000, 1050},    {1, "Pellator -- 3 Grid CMD", 1050, 1000},
      {4, "Pellator -- 6 FW Update", 1002, 1050},    {5, "Pellator -- 7 Product Set", 1028, 1002},
      {0, "Pellator -- 1 Device Info.", 1006, 1003},
  };
  for (const auto& p : pages) {
    w.clickTab(p.tab);
    EXPECT_EQ(w.tabs()->currentIndex(), p.tab);
    EXPECT_EQ(w.title(), QString::fromUtf8(p.title));
    EXPECT_TRUE(w.widget(p.shown)->isVisible()) << p.title;
    EXPECT_FALSE(w.widget(p.hidden)->isVisible()) << p.title;
  }
  // The Parameter page's list starts at its first parameter.
  w.clickTab(2);
  EXPECT_TRUE(w.as<QComboBox>(1000)->currentText().startsWith("01."));
  // Control 1001 is shared between pages: it reads "Start" on the Device Info page and "Operate"
  // here.
  EXPECT_EQ(w.text(1001), "Operate");
}

TEST(MainWindowPages, GridCommandListSkipsCommandThirteen) {
  QTemporaryDir dir;
  Window w(dir.path());
  w.clickTab(1);
  auto* list = w.as<QComboBox>(1050);
  ASSERT_GT(list->count(), 14);
  EXPECT_TRUE(list->itemText(0).startsWith("01.On/Off Inv"));
  // Row and printed number part after row 12: row 0 is "01.", row 12 is "13." and row 13 is "15.".
  // The command left out is thirteen counted from zero, which is why no "14." appears.
  EXPECT_TRUE(list->itemText(12).startsWith("13."));
  EXPECT_TRUE(list->itemText(13).startsWith("15."));
  // Choosing an item in the list goes through the model to the page's rules:
  // command 6 "User PF Line" shows the eight curve point fields.
  list->setCurrentIndex(6);
  QApplication::processEvents();
  // Row 6 lies before the gap, so row and command number are still the same here.
  EXPECT_EQ(w.dlg().SelectedGridCommand(), 6);
  for (int id = 1052; id <= 1059; ++id) EXPECT_TRUE(w.widget(id)->isVisible()) << id;
  // Going back to the first command shows that the curve fields are hidden again, not merely shown
  // once.
  list->setCurrentIndex(0);
  QApplication::processEvents();
  for (int id = 1052; id <= 1059; ++id) EXPECT_FALSE(w.widget(id)->isVisible()) << id;
}

// The n-th (from 0) value of a section of a language file, read with a plain
// pattern rather than the program's own scanner.
QString LanguageEntry(const QString& path, const QString& section, int n) {
  const QString text = QString::fromStdString(ReadBytes(path));
  // The section name is escaped so that it matches literally. The key runs up to the first
  // bracket, and the lazy group ends at the nearest [;], so Pel.sMenuText.x[=]File[;] gives "File"
  // and an empty value gives an empty string. A dot does not match a line feed by default, so a
  // value has to stand on one line.
  const QRegularExpression entry(QStringLiteral("Pel\\.") + QRegularExpression::escape(section) +
                                 QStringLiteral("\\.[^\\[]*\\[=\\](.*?)\\[;\\]"));
  int i = 0;
  // Matches are counted in file order over the whole section, so a table with rows and columns is
  // addressed by one flat index.
  for (auto it = entry.globalMatch(text); it.hasNext(); ++i) {
    const auto m = it.next();
    if (i == n) return m.captured(1);
  }
  // A section with n entries or fewer yields an empty string, as does an entry whose value is
  // empty.
  return {};
}

TEST(MainWindowLanguage, GermanFromTheMenuSwitchesTheWindowAndSurvivesARestart) {
  QTemporaryDir dir;
  // A non-empty result means the files could not be supplied, which depends on the build and not
  // on the window, so the test is skipped instead of failed.
  if (!CopyShippedLanguageFiles(dir.path()).isEmpty())
    GTEST_SKIP() << "the language files are not built";
  const QString german = dir.filePath(QStringLiteral("Pel_Language_German.ini"));
  // Row 2 of sButtonVew holds the tab captions: flat entries 16.. for pages 0..
  const QString deviceInfo = LanguageEntry(german, QStringLiteral("sButtonVew"), 16);
  // The offset follows the page number and not the tab index: 16 + 3 is the page captioned 4,
  // whose tab sits at index 2.
  const QString parameter = LanguageEntry(german, QStringLiteral("sButtonVew"), 19);
  const QString fileMenu = LanguageEntry(german, QStringLiteral("sMenuText"), 0);
  ASSERT_FALSE(deviceInfo.isEmpty());
  // If the German caption equalled the built-in one, the later checks could not tell a switched
  // window from an unswitched one.
  ASSERT_NE(deviceInfo, "1 Device Info.");
  {
    // The inner scope destroys the first window before a second one starts on the same directory,
    // so the language can reach the second only through the saved file.
    Window w(dir.path());
    EXPECT_TRUE(w.ui().messages.empty());
    w.clickTab(2);
    w.command(cmd::kGerman);
    // The same tab stays selected, laid out again in German.
    EXPECT_EQ(w.tabs()->currentIndex(), 2);
    EXPECT_EQ(w.title(), "Pellator -- " + parameter);
    EXPECT_EQ(w.tabs()->tabText(0), deviceInfo);
    EXPECT_EQ(w.window().menuBar()->actions().value(0)->text(), fileMenu);
    w.window().close();
    ASSERT_TRUE(w.waitEnded());
  }
  EXPECT_NE(ReadBytes(ConfigPath(dir)).find("Pel.sysconfig.Language[=]1[;]\r\n"),
            std::string::npos);
  Window again(dir.path());
  EXPECT_TRUE(again.ui().messages.empty());
  EXPECT_EQ(again.title(), "Pellator -- " + deviceInfo);
}

TEST(MainWindowLanguage, ConfigurationTroublesAreSaidInTheWindowsLanguage) {
  QTemporaryDir dir;
  if (!CopyShippedLanguageFiles(dir.path()).isEmpty())
    GTEST_SKIP() << "the language files are not built";
  const QString german = dir.filePath(QStringLiteral("Pel_Language_German.ini"));
  // Language and COM are acceptable, while "abc" is no number and 90000 is refused, which makes
  // the two lines expected below. Language 1 in the same file decides the wording of those
  // complaints.
  WriteBytes(ConfigPath(dir),
             "Pel.sysconfig.Language[=]1[;]Pel.sysconfig.COM[=]COM3[;]"
             "Pel.sysconfig.Invaddr[=]abc[;]Pel.sysconfig.SCItime[=]90000[;]");
  Window w(dir.path());
  ASSERT_EQ(w.ui().messages.size(), 1u);
  const QString said = QString::fromStdString(w.ui().messages[0].text);
  // One box, a line per trouble, each in German as the shipped file words it.
  const QStringList lines = said.split('\n');
  ASSERT_EQ(lines.size(), 2) << said.toStdString();
  const QString outOfRange = LanguageEntry(german, QStringLiteral("sToolText"), 25);
  const QString notNumber = LanguageEntry(german, QStringLiteral("sToolText"), 144);
  // Every string ends with an empty one, so without this check a missing entry would let the
  // endsWith test below pass.
  ASSERT_FALSE(notNumber.isEmpty());
  EXPECT_TRUE(lines[0].startsWith(outOfRange.section(QStringLiteral("%s"), 0, 0)))
      << said.toStdString();
  EXPECT_TRUE(lines[1].endsWith(notNumber.section(QStringLiteral("%s"), -1))) << said.toStdString();
  EXPECT_TRUE(lines[1].contains(ConfigPath(dir)));
  // The refused period falls back to the default instead of being kept or clamped.
  EXPECT_EQ(w.as<QLineEdit>(1231)->text(), "495");
}

TEST(MainWindowLanguage, MissingLanguageFileIsReportedAndTheTextsStay) {
  QTemporaryDir dir;
  Window w(dir.path());
  w.command(cmd::kItalian);
  // Message 0 is the one from start-up in an empty directory; message 1 is the answer to the menu
  // command.
  ASSERT_EQ(w.ui().messages.size(), 2u);
  EXPECT_EQ(w.ui().messages[1].text, "Language File Not Founded.");
  EXPECT_EQ(w.title(), "Pellator -- 1 Device Info.");
}

// The three ways out. The file before start-up has settings of its own; the
// user then types another port name.
TEST(MainWindowClosing, EscapeKeepsTheFileCloseButtonAndExitRewriteIt) {
  const std::string before =
      "\r\n******************Sysconfig***************************\r\n"
      "Pel.sysconfig.configversion[=]V1.2[;]\r\n"
      "Pel.sysconfig.Language[=]0[;]\r\n"
      "Pel.sysconfig.COM[=]/dev/ttyS9[;]\r\n"
      "Pel.sysconfig.Invaddr[=]3[;]\r\n"
      "Pel.sysconfig.SCItime[=]700[;]\r\n"
      "Pel.sysconfig.FWfilepath[=]/home/tech/fw.mot[;]\r\n";
  std::string rewritten = before;
  // The 10 is the length of "/dev/ttyS9". The new name is longer, and everything after it must
  // stay byte for byte.
  rewritten.replace(rewritten.find("/dev/ttyS9"), 10, "/dev/ttyUSB5");

  enum class Way { Escape, CloseButton, Exit };
  const struct {
    Way way;
    const char* name;
    const std::string& expected;
  } cases[] = {{Way::Escape, "Escape", before},
               {Way::CloseButton, "close button", rewritten},
               {Way::Exit, "Exit", rewritten}};
  // Each way out ends the program, so every case gets its own directory, file and window.
  for (const auto& c : cases) {
    QTemporaryDir dir;
    WriteBytes(ConfigPath(dir), before);
    Window w(dir.path());
    // 700 differs from the default 495, which proves that the prepared file was read.
    EXPECT_EQ(w.as<QLineEdit>(1231)->text(), "700") << c.name;
    QLineEdit* port = w.as<QComboBox>(1004)->lineEdit();
    // Selecting everything first makes the typed name replace the loaded one instead of being
    // added to it.
    port->selectAll();
    QTest::keyClicks(port, "/dev/ttyUSB5");
    switch (c.way) {
      case Way::Escape:
        // The key goes to the port field, so Escape has to work from inside an editable control,
        // and the name just typed must be dropped.
        QTest::keyClick(port, Qt::Key_Escape);
        break;
      case Way::CloseButton:
        w.window().close();
        break;
      case Way::Exit:
        w.command(cmd::kExit);
        break;
    }
    // The file is compared only once the program has ended, since closing is what may rewrite it.
    ASSERT_TRUE(w.waitEnded()) << c.name;
    // Exactly one request: a closing path that asked to end twice would fail here.
    EXPECT_EQ(w.ui().endRequests, 1) << c.name;
    EXPECT_FALSE(w.app->Ticker().Armed()) << c.name;
    EXPECT_EQ(ReadBytes(ConfigPath(dir)), c.expected) << c.name;
  }
}

TEST(MainWindowKeys, EnterInAnyFieldIsStartAndAMissingPortSaysWhy) {
  QTemporaryDir dir;
  Window w(dir.path());
  // Dropping the start-up message makes the port failure message 0.
  w.ui().messages.clear();
  auto* port = w.as<QComboBox>(1004)->lineEdit();
  port->selectAll();
  QTest::keyClicks(port, "/dev/pellator-no-such-port");
  // Return is pressed in the inverter address field, neither on the button nor in the port field.
  QTest::keyClick(w.as<QLineEdit>(1060), Qt::Key_Return);
  ASSERT_EQ(w.ui().messages.size(), 1u);
  const Message& m = w.ui().messages[0];
  EXPECT_EQ(m.text, "COM Open Fail");
  EXPECT_EQ(m.caption, "Error");
  EXPECT_NE(m.detail.find("There is no device /dev/pellator-no-such-port"), std::string::npos)
      << m.detail;
  EXPECT_EQ(w.text(1001), "Start");
  EXPECT_TRUE(w.window().isVisible());
}

TEST(MainWindowKeys, PortFieldOffersTheSystemsPortsAndKeepsWhatWasTyped) {
  QTemporaryDir dir;
  Window w(dir.path());
  auto* combo = w.as<QComboBox>(1004);
  ASSERT_TRUE(combo->isEditable());
  combo->lineEdit()->selectAll();
  QTest::keyClicks(combo->lineEdit(), "/dev/ttyACM3");
  // The typed text must reach the dialog's model at once, before the list is opened.
  EXPECT_EQ(w.dlg().dlg.Text(1004), "/dev/ttyACM3");
  // Opening the list asks the system for its ports again.
  combo->showPopup();
  combo->hidePopup();
  QStringList offered;
  for (int i = 0; i < combo->count(); ++i) offered << combo->itemText(i);
  QStringList system;
  for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
    system << info.systemLocation();
  system.sort();
  // The comparison covers order as well, so the list must be sorted and must not contain the typed
  // name unless the system reports it. On a machine without ports both lists are empty.
  EXPECT_EQ(offered, system);
  EXPECT_EQ(combo->currentText(), "/dev/ttyACM3");
  EXPECT_EQ(w.dlg().dlg.Text(1004), "/dev/ttyACM3");
}

TEST(MainWindowMenu, AboutBoxManualAndPlaceholder) {
  QTemporaryDir dir;
  Window w(dir.path());

  // Without language files the Help popup, the last, still names what it holds.
  QMenu* fourth = w.window().menuBar()->actions().last()->menu();
  ASSERT_NE(fourth, nullptr);
  EXPECT_EQ(fourth->title(), "Help");
  EXPECT_EQ(fourth->actions().value(0)->text(), "User Manual");
  EXPECT_EQ(fourth->actions().value(1)->text(), "About");

  w.command(cmd::kAbout);
  auto* about = qobject_cast<AboutBox*>(w.ui().LastDialog());
  ASSERT_NE(about, nullptr);
  // The version digits are left open, so a new version number does not break the test.
  EXPECT_TRUE(QRegularExpression(QStringLiteral(R"(^Pellator  QA[0-9]+\.[0-9]+\.[0-9]+$)"))
                  .match(about->windowTitle())
                  .hasMatch())
      << about->windowTitle().toStdString();
  auto* group = qobject_cast<QGroupBox*>(about->Surface()->Widget(id::kAboutGroup));
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->title(), "Help");
  auto* first = qobject_cast<QLabel*>(about->Surface()->Widget(id::kAboutFirstLine));
  EXPECT_TRUE(first->text().startsWith("1. Auto test function"));
  // The four lines lie inside the group box.
  for (int i = 0; i < 4; ++i)
    EXPECT_TRUE(
        group->geometry().contains(about->Surface()->Widget(id::kAboutFirstLine + i)->geometry()))
        << i;
  QTest::keyClick(about, Qt::Key_Escape);
  // LastDialog turning null shows that the box has gone. The wait runs the event loop, and the
  // about pointer must not be used after it.
  EXPECT_TRUE(QTest::qWaitFor([&] { return w.ui().LastDialog() == nullptr; }, 2000));

  // The manual beside the program opens with its path.
  const QString manual = QDir(dir.path()).filePath("Pellator User Manual.pdf");
  QFile file(manual);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("%PDF-1.4\n");
  // Closing flushes the file, so the manual is complete on disk before the command looks for it.
  file.close();
  w.command(cmd::kManual);
  EXPECT_EQ(w.ui().documents, std::vector<std::string>({manual.toStdString()}));

  w.dlg().OnMenuCommand(cmd::kPlaceholder);
  auto* placeholder = qobject_cast<PlaceholderDialog*>(w.ui().LastDialog());
  ASSERT_NE(placeholder, nullptr);
  EXPECT_EQ(placeholder->windowTitle(), "Dialog");
  auto* ok = qobject_cast<QPushButton*>(placeholder->Surface()->Widget(id::kOk));
  auto* cancel = qobject_cast<QPushButton*>(placeholder->Surface()->Widget(id::kCancel));
  ASSERT_TRUE(ok && cancel);
  EXPECT_EQ(ok->text(), "OK");
  EXPECT_EQ(cancel->text(), "Cancel");
  // OK must close the placeholder alone; the main window is checked to be still showing
  // afterwards.
  QTest::mouseClick(ok, Qt::LeftButton);
  EXPECT_TRUE(QTest::qWaitFor([&] { return w.ui().LastDialog() == nullptr; }, 2000));
  EXPECT_TRUE(w.window().isVisible());
}

}  // namespace
}  // namespace pel::test
