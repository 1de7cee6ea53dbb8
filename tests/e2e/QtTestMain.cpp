// Runs GoogleTest inside a Qt application on the offscreen platform, so the
// window tests need no display.

#include <gtest/gtest.h>

#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <clocale>

#include "Artwork.h"

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Pellator"));
  // The window's own settings (ports used last, the adapter's echo) go to a
  // folder of this run, never into the user's.
  QTemporaryDir settings;
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
  // Qt takes the locale from the environment; the page formats ("%.1f kWh")
  // are printed with a decimal point whatever the desktop's language.
  std::setlocale(LC_NUMERIC, "C");
  pel::InitArtwork();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
