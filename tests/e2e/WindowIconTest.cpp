// The window's icon comes once the window has been painted (reading its
// pictures is the slowest part of showing the window): all its sizes, the
// small one among them, when the window is decorated.

#include <gtest/gtest.h>

#include "WindowFixture.h"

namespace pel::test {
namespace {

TEST(WindowIcon, ComesWithEverySizeOnceTheWindowIsPainted) {
  QTemporaryDir dir;
  Window w(dir.path());
  ASSERT_TRUE(w.dlg().pollThreadRunning);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window()));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !w.window().windowIcon().isNull(); }, 2000));
  const QList<QSize> sizes = w.window().windowIcon().availableSizes();
  for (const QSize size : {QSize(16, 16), QSize(32, 32), QSize(48, 48), QSize(256, 256)})
    EXPECT_TRUE(sizes.contains(size)) << size.width();
}

}  // namespace
}  // namespace pel::test
