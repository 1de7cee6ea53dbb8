// The window at 200 % screen scaling keeps its proportions: every control at
// the same place in dialog units, drawn with twice the pixels.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>

#include "DialogSurface.h"
#include "MainWindow.h"
#include "PellatorApp.h"
#include "shell/MainDlg.h"
#include "ui/MainWindowTemplate.h"

namespace pel::test {
namespace {

TEST(ScaledWindow, TwiceThePixelsSameProportions) {
  QTemporaryDir dir;
  PellatorApp app(dir.path().toStdString(), UiMode::Recording);
  app.Start();
  QApplication::processEvents();
  DialogSurface* surface = app.Window().Surface();
  ASSERT_DOUBLE_EQ(surface->devicePixelRatioF(), 2.0) << "run with QT_SCALE_FACTOR=2";
  const DialogUnits& u = surface->Units();
  // The dialog is as wide as 327 units and as high as 151, whatever one unit is.
  EXPECT_EQ(surface->width(), u.X(kMainDlgWidth));
  EXPECT_EQ(surface->height(), u.Y(kMainDlgHeight));
  const QRect start = surface->Widget(id::kStartStop)->geometry();
  EXPECT_EQ(start, u.Rect(267, 121, 50, 14));
  EXPECT_LE(start.right(), surface->width());
  const QPixmap shot = app.Window().grab();
  EXPECT_EQ(shot.width(), 2 * app.Window().width());
  const QDir out(QStringLiteral(PELLATOR_SCREENSHOT_DIR));
  out.mkpath(QStringLiteral("."));
  EXPECT_TRUE(shot.save(out.filePath(QStringLiteral("en-page1-200percent.png"))));
}

}  // namespace
}  // namespace pel::test
