// Qt's own texts (a message box's buttons, the file and print dialogs) in
// the window's language, from the translations the system ships for Qt.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QLibraryInfo>
#include <QTemporaryDir>

#include "WindowFixture.h"

namespace pel::test {
namespace {

// Qt's own words, as its dialogs ask for them.
QString QtWord(const char* context, const char* text) {
  return QCoreApplication::translate(context, text);
}

TEST(QtTranslations, QtsDialogsFollowTheWindowsLanguage) {
  const QString dir = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  if (!QFile::exists(dir + QStringLiteral("/qtbase_de.qm")))
    GTEST_SKIP() << "Qt's translations are not installed in " << dir.toStdString();
  QTemporaryDir program;
  const QStringList missing = CopyShippedLanguageFiles(program.path());
  if (!missing.isEmpty()) GTEST_SKIP() << "missing " << missing.join(u' ').toStdString();
  Window w(program.path());
  EXPECT_EQ(QtWord("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
  struct Case {
    int command;
    const char* cancel;  // a message box's Cancel, in Qt's own translation
  };
  const Case cases[] = {
      {cmd::kGerman, "Abbrechen"},
      {cmd::kItalian, "Annulla"},
      {cmd::kChinese, "取消"},
      {cmd::kEnglish, "Cancel"},
  };
  for (const Case& c : cases) {
    w.command(c.command);
    EXPECT_EQ(QtWord("QPlatformTheme", "Cancel"), QString::fromUtf8(c.cancel)) << c.command;
  }
}

}  // namespace
}  // namespace pel::test
