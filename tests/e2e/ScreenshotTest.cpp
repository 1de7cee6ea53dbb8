// A picture of every page in each of the four languages, under the build
// directory, for a person to look at. (The picture for the README is the
// running Device Info page, DeviceInfoRunTest.cpp.)

#include <gtest/gtest.h>

#include <QPixmap>

#include "WindowFixture.h"

namespace pel::test {
namespace {

TEST(Screenshots, EveryPageInEveryLanguage) {
  QTemporaryDir dir;
  const QStringList missing = CopyShippedLanguageFiles(dir.path());
  const QDir out(QStringLiteral(PELLATOR_SCREENSHOT_DIR));
  ASSERT_TRUE(out.mkpath(QStringLiteral(".")));
  const struct {
    int command;
    const char* name;
    const char* file;
  } languages[] = {{cmd::kEnglish, "en", "Pel_Language_English.ini"},
                   {cmd::kGerman, "de", "Pel_Language_German.ini"},
                   {cmd::kItalian, "it", "Pel_Language_Italian.ini"},
                   {cmd::kChinese, "zh", "Pel_Language_SimpleChinese.ini"}};
  Window w(dir.path());
  for (const auto& language : languages) {
    // Without its file a language would only repeat the texts shown before.
    if (language.command != cmd::kEnglish && missing.contains(QString::fromLatin1(language.file)))
      continue;
    w.command(language.command);
    for (int tab = 0; tab < w.tabs()->count(); ++tab) {
      w.clickTab(tab);
      ASSERT_EQ(w.tabs()->currentIndex(), tab);
      const QPixmap shot = w.window().grab();
      const QString file =
          QStringLiteral("%1-page%2.png").arg(language.name).arg(w.dlg().run.CurrentPage + 1);
      EXPECT_TRUE(shot.save(out.filePath(file))) << file.toStdString();
      if (w.dlg().run.CurrentPage != page::kGridCmd) continue;
      // The longest of the Grid CMD failures, beside the fourth point's caption.
      w.dlg().ShowValue(1013, w.dlg().texts.sGridErrorTable[2]);
      QApplication::processEvents();
      const QString failed = QStringLiteral("%1-page3-failed.png").arg(language.name);
      EXPECT_TRUE(w.window().grab().save(out.filePath(failed))) << failed.toStdString();
    }
    w.command(cmd::kAbout);
    QWidget* about = w.ui().LastDialog();
    ASSERT_NE(about, nullptr);
    EXPECT_TRUE(
        about->grab().save(out.filePath(QStringLiteral("%1-about.png").arg(language.name))));
    about->close();
  }
  if (!missing.isEmpty())
    GTEST_SKIP() << "no pictures for want of " << missing.join(u' ').toStdString();
}

}  // namespace
}  // namespace pel::test
