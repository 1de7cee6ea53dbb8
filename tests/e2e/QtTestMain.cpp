// Runs GoogleTest inside a Qt application on the offscreen platform, so the
// window tests need no display.

#include <gtest/gtest.h>

#include <QApplication>
#include <clocale>

#include "Artwork.h"

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Pellator"));
  // Qt takes the locale from the environment; the page formats ("%.1f kWh")
  // are printed with a decimal point whatever the desktop's language.
  std::setlocale(LC_NUMERIC, "C");
  pel::InitArtwork();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
