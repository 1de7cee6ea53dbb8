// Runs GoogleTest inside a Qt application on the offscreen platform, so the
// window tests need no display.

#include <gtest/gtest.h>

#include <QApplication>

#include "Artwork.h"

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Pellator"));
  pel::InitArtwork();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
