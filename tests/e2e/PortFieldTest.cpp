// The port field offers the system's serial ports when its list opens, and
// only then: listing them is slow, and an adapter plugged in after start-up
// is offered too. What was typed stays.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QSerialPortInfo>
#include <QTest>

#include "DialogSurface.h"

namespace pel::test {
namespace {

QStringList SystemPortsNow() {
  QStringList names;
  for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
    names << info.systemLocation();
  names.sort();
  return names;
}

QStringList Items(const QComboBox& combo) {
  QStringList items;
  for (int i = 0; i < combo.count(); ++i) items << combo.itemText(i);
  return items;
}

TEST(PortField, ListsTheSystemsPortsWhenItOpensAndKeepsWhatWasTyped) {
  const ControlTemplate templates[] = {{1, ControlKind::PortEdit, 10, 10, 60, 60, true}};
  Dialog model(120, 80, {"DejaVu Sans", 8}, templates);
  model.SetText(1, "/dev/pts/7");
  DialogSurface surface(model);
  surface.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&surface));
  auto* combo = qobject_cast<QComboBox*>(surface.Widget(1));
  ASSERT_NE(combo, nullptr);
  EXPECT_EQ(combo->count(), 0) << "the ports were listed before anyone asked";
  EXPECT_EQ(combo->currentText(), "/dev/pts/7");

  for (int opening = 0; opening < 2; ++opening) {
    SCOPED_TRACE(opening);
    combo->showPopup();
    EXPECT_EQ(Items(*combo), SystemPortsNow());
    EXPECT_EQ(combo->currentText(), "/dev/pts/7");
    EXPECT_EQ(model.Text(1), "/dev/pts/7");
    combo->hidePopup();
  }
}

}  // namespace
}  // namespace pel::test
