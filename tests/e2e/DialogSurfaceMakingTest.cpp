// The view makes a control's widget only when the control is first shown.
// Made late, the widget must still look, lie and take Tab as if it had been
// made with the others: what the model gave the control meanwhile, beneath
// the controls after it in the template, and between its neighbours in the
// Tab order.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include "DialogSurface.h"

namespace pel::test {
namespace {

TEST(DialogSurfaceMaking, ALateWidgetTakesItsTemplatePlace) {
  const ControlTemplate templates[] = {
      {1, ControlKind::Edit, 10, 10, 60, 12, true},
      {2, ControlKind::Edit, 10, 30, 60, 12, false},
      {3, ControlKind::Edit, 10, 30, 60, 12, true},  // lies over the second
      {4, ControlKind::Label, 80, 10, 60, 8, false},
  };
  Dialog model(200, 80, {"DejaVu Sans", 8}, templates);
  model.SetText(2, "typed before");
  model.SetEnabled(2, false);
  DialogSurface surface(model);
  surface.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&surface));
  EXPECT_EQ(surface.findChildren<QLineEdit*>().size(), 2) << "a hidden control got a widget";

  model.SetText(2, "typed while hidden");
  model.SetVisible(3, false);
  model.SetVisible(2, true);
  QApplication::processEvents();

  auto* second = qobject_cast<QLineEdit*>(surface.Widget(2));
  ASSERT_NE(second, nullptr);
  EXPECT_TRUE(second->isVisible());
  EXPECT_EQ(second->text(), "typed while hidden");
  EXPECT_FALSE(second->isEnabled());

  QWidget* first = surface.Widget(1);
  QWidget* third = surface.Widget(3);
  EXPECT_EQ(first->nextInFocusChain(), second);
  EXPECT_EQ(second->nextInFocusChain(), third);
  const QObjectList& stack = surface.children();  // bottom to top
  EXPECT_LT(stack.indexOf(second), stack.indexOf(third));
  EXPECT_LT(stack.indexOf(first), stack.indexOf(second));

  // Asked for, a control that was never shown gets its widget, still hidden.
  QWidget* label = surface.Widget(4);
  ASSERT_NE(label, nullptr);
  EXPECT_FALSE(label->isVisible());
  model.SetVisible(4, true);
  QApplication::processEvents();
  EXPECT_TRUE(label->isVisible());
}

}  // namespace
}  // namespace pel::test
