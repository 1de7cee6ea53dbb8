// The drop-down lists of the main window in every shipped language: closed,
// a list shows its whole item or an ellipsis, never a word cut at the edge;
// open, it shows as many items as the template's height gives it, each item
// whole or elided.

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QImage>
#include <QScrollBar>
#include <QStyleOptionComboBox>

#include "WindowFixture.h"
#include "ui/MainWindowTemplate.h"

namespace pel::test {
namespace {

struct List {
  int page;
  int id;
  int openItems;  // what the template's height of the open list gives
};
constexpr List kLists[] = {{3, id::kParamList, 16}, {2, id::kGridCmdList, 19}};

constexpr int kLanguageCommands[] = {cmd::kEnglish, cmd::kGerman, cmd::kItalian, cmd::kChinese};

// The room a closed list gives its text.
QRect TextField(QComboBox* combo) {
  QStyleOptionComboBox option;
  option.initFrom(combo);
  option.editable = false;
  return combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField,
                                        combo);
}

// The columns of the closed list's text field that hold any ink of the text:
// the closed list drawn with its text and without it.
int InkRight(QComboBox* combo) {
  const QRect field = TextField(combo);
  const QImage with = combo->grab().toImage();
  const int keep = combo->currentIndex();
  const QString text = combo->itemText(keep);
  {
    const QSignalBlocker quiet(combo);
    combo->setItemText(keep, QString());
  }
  const QImage without = combo->grab().toImage();
  {
    const QSignalBlocker quiet(combo);
    combo->setItemText(keep, text);
  }
  const qreal ratio = with.devicePixelRatio();
  int right = -1;
  for (int x = 0; x < with.width(); ++x)
    for (int y = 0; y < with.height(); ++y)
      if (with.pixel(x, y) != without.pixel(x, y)) right = std::max(right, x);
  return right < 0 ? right : static_cast<int>(right / ratio) - field.left();
}

class DropList : public ::testing::Test {
 protected:
  void SetUp() override {
    const QStringList missing = CopyShippedLanguageFiles(dir.path());
    if (!missing.isEmpty()) GTEST_SKIP() << "missing " << missing.join(u' ').toStdString();
    w = std::make_unique<Window>(dir.path());
  }
  QTemporaryDir dir;
  std::unique_ptr<Window> w;
};

// A text too wide for the closed list is drawn shortened with an ellipsis
// that ends inside the field; one that fits is drawn whole.
TEST_F(DropList, ClosedListShowsTheWholeItemOrAnEllipsis) {
  int elided = 0;
  for (int language : kLanguageCommands) {
    w->command(language);
    for (const List& list : kLists) {
      w->clickTabOf(list.page);
      auto* combo = w->as<QComboBox>(list.id);
      ASSERT_TRUE(combo->isVisible());
      const QRect field = TextField(combo);
      const QFontMetrics metrics(combo->font());
      for (int item = 0; item < combo->count(); ++item) {
        combo->setCurrentIndex(item);
        QApplication::processEvents();
        const QString text = combo->itemText(item);
        const int inkRight = InkRight(combo);
        const std::string where = text.toStdString();
        EXPECT_LT(inkRight, field.width()) << where << ": the text runs to the field's edge";
        if (metrics.horizontalAdvance(text) <= field.width() - 2) continue;
        ++elided;
        // Drawn shortened: it ends where its elided form ends, not at the edge.
        const QString shown = metrics.elidedText(text, Qt::ElideRight, field.width() - 2);
        EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << where;
        EXPECT_LE(inkRight, metrics.horizontalAdvance(shown) + 2) << where;
      }
    }
  }
  EXPECT_GT(elided, 0) << "no item in any language is wider than its list";
}

TEST_F(DropList, OpenListShowsTheItemsTheLayoutGivesItWhole) {
  for (int language : kLanguageCommands) {
    w->command(language);
    for (const List& list : kLists) {
      w->clickTabOf(list.page);
      auto* combo = w->as<QComboBox>(list.id);
      ASSERT_GT(combo->count(), list.openItems);
      EXPECT_EQ(combo->maxVisibleItems(), list.openItems);
      combo->showPopup();
      QApplication::processEvents();
      QAbstractItemView* view = combo->view();
      ASSERT_TRUE(view->isVisible());
      // Rows shown whole from the top of the open list.
      const int rowHeight = view->sizeHintForRow(0);
      EXPECT_EQ(view->viewport()->height() / rowHeight, list.openItems) << list.id;
      // Every item fits the open list's width, as the view lays it out.
      const int room = view->viewport()->width();
      for (int item = 0; item < combo->count(); ++item) {
        const QString text = combo->itemText(item);
        EXPECT_LE(view->sizeHintForIndex(view->model()->index(item, 0)).width(), room)
            << text.toStdString();
      }
      combo->hidePopup();
      QApplication::processEvents();
    }
  }
}

}  // namespace
}  // namespace pel::test
