// The menu bar's arrows, read only when drawn, are the style's own pictures.

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMenuBar>
#include <QStyleFactory>

#include "DeferredIconStyle.h"

namespace pel::test {
namespace {

TEST(DeferredIconStyle, ArrowsAreTheBaseStylesPictures) {
  // The tests' application runs with it, as the program does.
  auto* style = dynamic_cast<DeferredIconStyle*>(QApplication::style());
  ASSERT_NE(style, nullptr);
  const std::unique_ptr<QStyle> plain(QStyleFactory::create(style->baseStyle()->name()));
  ASSERT_NE(plain, nullptr);
  for (const auto which :
       {QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_ToolBarVerticalExtensionButton,
        QStyle::SP_MessageBoxWarning}) {
    SCOPED_TRACE(static_cast<int>(which));
    const QIcon deferred = QApplication::style()->standardIcon(which);
    const QIcon own = plain->standardIcon(which);
    ASSERT_FALSE(deferred.isNull());
    EXPECT_EQ(deferred.actualSize(QSize(16, 16)), own.actualSize(QSize(16, 16)));
    const QImage drawn = deferred.pixmap(QSize(16, 16)).toImage();
    ASSERT_FALSE(drawn.isNull());
    EXPECT_EQ(drawn, own.pixmap(QSize(16, 16)).toImage());
  }
  // A menu bar made with it still lays out and draws.
  QMenuBar bar;
  bar.addMenu(QStringLiteral("File"));
  EXPECT_GT(bar.sizeHint().height(), 0);
}

}  // namespace
}  // namespace pel::test
