#include "QtTranslations.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QString>
#include <array>

namespace pel {

namespace {
// The locale of each language of the window, as Qt's translation files are named.
constexpr std::array<const char*, 4> kQtLocale = {"en", "de", "it", "zh_CN"};
}  // namespace

bool QtTranslations::Follow(uint8_t languageId) {
  if (installed_ && languageId == language_) return true;
  if (installed_) {
    QCoreApplication::removeTranslator(installed_.get());
    installed_.reset();
  }
  language_ = languageId;
  if (languageId == 0 || languageId >= kQtLocale.size()) return languageId == 0;
  auto translator = std::make_unique<QTranslator>();
  // qt_xx is the catalogue that gathers qtbase and the other modules' texts.
  // Where Qt keeps them, or (a program deployed with its Qt libraries, as on
  // Windows) the translations folder beside the program.
  const QString dirs[] = {
      QLibraryInfo::path(QLibraryInfo::TranslationsPath),
      QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("translations"))};
  const QString locale = QString::fromLatin1(kQtLocale[languageId]);
  bool loaded = false;
  for (const QString& dir : dirs)
    loaded = loaded || translator->load(QStringLiteral("qt_") + locale, dir) ||
             translator->load(QStringLiteral("qtbase_") + locale, dir);
  if (!loaded) return false;
  QCoreApplication::installTranslator(translator.get());
  installed_ = std::move(translator);
  return true;
}

}  // namespace pel
