// The line monitor's view: it follows the newest line unless scrolled up,
// keeps at most its maximum of lines, paints only the lines that are new,
// and copies the lines selected with the mouse.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QPaintEvent>
#include <QScrollBar>
#include <QTest>

#include "LineLogView.h"

namespace pel::test {
namespace {

QStringList Lines(int from, int count) {
  QStringList lines;
  for (int i = from; i < from + count; ++i)
    lines << QStringLiteral("%1 ms  TX   8  01 03 00 00 00 2D 85 D7").arg(i);
  return lines;
}

// The height of the viewport painted since the last Reset, row by row.
class PaintedRows : public QObject {
 public:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint)
      for (const QRect& r : static_cast<QPaintEvent*>(event)->region()) height += r.height();
    return false;
  }
  int height = 0;
};

class LineLog : public ::testing::Test {
 protected:
  void SetUp() override {
    view.resize(500, 200);
    view.SetMaximumLines(100);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    rows = view.viewport()->height() / view.LineHeight();
    ASSERT_GT(rows, 3);
  }
  void Settle() {
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
  }
  LineLogView view;
  int rows = 0;
};

TEST_F(LineLog, FollowsTheNewestLineUnlessScrolledUp) {
  view.Append(Lines(0, 40));
  EXPECT_EQ(view.FirstShown(), static_cast<size_t>(40 - rows)) << "the last line in view";
  view.Append(Lines(40, 2));
  EXPECT_EQ(view.FirstShown(), static_cast<size_t>(42 - rows));

  view.verticalScrollBar()->setValue(5);
  view.Append(Lines(42, 3));
  EXPECT_EQ(view.FirstShown(), 5u) << "scrolled up, the view stays where it was";

  // Beyond the maximum the oldest lines go; the lines in view stay in view.
  view.Append(Lines(45, 60));
  EXPECT_EQ(view.LineCount(), 100u);
  EXPECT_TRUE(view.Text().startsWith(QStringLiteral("5 ms ")));
  EXPECT_TRUE(view.Text().endsWith(QStringLiteral("104 ms  TX   8  01 03 00 00 00 2D 85 D7")));
  EXPECT_EQ(view.FirstShown(), 0u) << "line 5 is now the first held";

  view.Clear();
  EXPECT_EQ(view.LineCount(), 0u);
  EXPECT_TRUE(view.Text().isEmpty());
  view.Append(Lines(0, 1));
  EXPECT_EQ(view.Text(), Lines(0, 1).front());
}

// Lines that came before the view was shown: the view is sized after them
// and still shows the newest, and goes on following.
TEST(LineLogFirstOpening, FollowsTheNewestLineThatCameBeforeItHadItsSize) {
  LineLogView view;
  view.SetMaximumLines(1000);
  view.Append(Lines(0, 300));  // a backlog, laid out at the default size
  view.resize(500, 200);
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  const int rows = view.viewport()->height() / view.LineHeight();
  EXPECT_EQ(view.FirstShown(), static_cast<size_t>(300 - rows));
  view.Append(Lines(300, 5));
  EXPECT_EQ(view.FirstShown(), static_cast<size_t>(305 - rows)) << "it follows";
  EXPECT_TRUE(view.Following());
}

TEST_F(LineLog, HomeAndEndGoToTheFirstAndTheNewestLine) {
  view.Append(Lines(0, 60));
  view.setFocus();
  QTest::keyClick(&view, Qt::Key_Home);
  EXPECT_EQ(view.FirstShown(), 0u);
  EXPECT_FALSE(view.Following());
  view.Append(Lines(60, 3));
  EXPECT_EQ(view.FirstShown(), 0u) << "at the top, new lines do not move it";
  QTest::keyClick(&view, Qt::Key_End);
  EXPECT_EQ(view.FirstShown(), static_cast<size_t>(63 - rows));
  view.Append(Lines(63, 2));
  EXPECT_EQ(view.FirstShown(), static_cast<size_t>(65 - rows)) << "End follows again";
}

// A line wider than the view is shown whole in its tooltip, in pieces of a
// readable length, no word cut.
TEST(LineLogTooltip, ALongLineIsWrappedAtSpacesWithNothingLost) {
  const struct {
    QString line;
    int columns;
    QString wrapped;
  } cases[] = {
      {"01 03 5A", 20, "01 03 5A"},
      {"01 03 5A 00 11", 8, "01 03 5A\n00 11"},
      {"  95 ms  RX  95  01 03", 10, "  95 ms \nRX  95  01\n03"},
      {"slave 1 read holding answer, 45 registers", 16,
       "slave 1 read\nholding answer,\n45 registers"},
  };
  for (const auto& c : cases) {
    const QString w = LineLogView::Wrapped(c.line, c.columns);
    EXPECT_EQ(w.toStdString(), c.wrapped.toStdString());
    QString joined = w;
    joined.replace(QLatin1Char('\n'), QLatin1Char(' '));
    EXPECT_EQ(joined, c.line) << "nothing lost";
  }
}

// Following the end, a batch of new lines scrolls the view and paints those
// lines alone, the oldest lines going or not.
TEST_F(LineLog, NewLinesAreAllThatIsPainted) {
  view.Append(Lines(0, 100));
  Settle();
  PaintedRows painted;
  view.viewport()->installEventFilter(&painted);
  for (int batch = 0; batch < 3; ++batch) {
    SCOPED_TRACE(batch);
    painted.height = 0;
    view.Append(Lines(100 + 2 * batch, 2));
    Settle();
    EXPECT_GT(painted.height, 0);
    EXPECT_LE(painted.height, 3 * view.LineHeight());
    EXPECT_EQ(view.FirstShown(), static_cast<size_t>(100 - rows));
  }
}

// A long list grows by a line or two while its slider stays where it is:
// the scroll bar is not painted again for that.
TEST_F(LineLog, AScrollBarWhoseSliderStaysIsNotPainted) {
  view.SetMaximumLines(10000);
  view.Append(Lines(0, 3000));
  Settle();
  PaintedRows painted;
  view.verticalScrollBar()->installEventFilter(&painted);
  for (int batch = 0; batch < 3; ++batch) {
    view.Append(Lines(3000 + 2 * batch, 2));
    Settle();
  }
  EXPECT_EQ(painted.height, 0);
  // A change it shows is painted: the slider goes to the top.
  view.verticalScrollBar()->setValue(0);
  Settle();
  EXPECT_GT(painted.height, 0);
  // The slider's length shows the share in view in steps of a half: a
  // short list that grows by two lines keeps it, one that doubles halves it.
  view.Clear();
  view.Append(Lines(0, rows + 1));
  Settle();
  painted.height = 0;
  view.Append(Lines(rows + 1, 2));
  Settle();
  EXPECT_EQ(painted.height, 0);
  view.Append(Lines(rows + 3, rows));
  Settle();
  EXPECT_GT(painted.height, 0);
}

TEST_F(LineLog, SelectedLinesAreCopied) {
  view.Append(Lines(0, 10));
  view.verticalScrollBar()->setValue(0);
  const int h = view.LineHeight();
  QTest::mousePress(view.viewport(), Qt::LeftButton, {}, QPoint(20, h + h / 2));
  QTest::mouseMove(view.viewport(), QPoint(30, 3 * h + h / 2));
  QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, QPoint(30, 3 * h + h / 2));
  EXPECT_EQ(view.SelectedText(), Lines(1, 3).join(QLatin1Char('\n')));
  // Shift extends the selection from where it began.
  QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::ShiftModifier, QPoint(20, h / 2));
  EXPECT_EQ(view.SelectedText(), Lines(0, 2).join(QLatin1Char('\n')));
  view.setFocus();
  QTest::keySequence(&view, QKeySequence::Copy);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), Lines(0, 2).join(QLatin1Char('\n')));
  QTest::keySequence(&view, QKeySequence::SelectAll);
  EXPECT_EQ(view.SelectedText(), view.Text());
}

}  // namespace
}  // namespace pel::test
