#pragma once
// A list of text lines that only grows at its end, as a log does: the line
// monitor's view. New lines scroll the view by their number and only they
// are painted; a general text view lays out and paints every visible line
// again whenever a line is added. Whole lines are selected with the mouse
// (Shift extends) and copied with the usual key.

#include <QAbstractScrollArea>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <deque>

namespace pel {

class LineLogView : public QAbstractScrollArea {
  Q_OBJECT

 public:
  explicit LineLogView(QWidget* parent = nullptr);

  // The oldest lines go when there are more than this.
  void SetMaximumLines(size_t lines);
  // Adds lines at the end. A view that showed the last line goes on showing
  // it; one scrolled up keeps showing what it showed, as far as those lines
  // are still there.
  void Append(const QStringList& lines);
  void Clear();

  size_t LineCount() const { return lines_.size(); }
  // Every line, each ended by a newline but the last.
  QString Text() const;
  // The selected lines, the same way; empty when none are.
  QString SelectedText() const;
  // The index of the first line the view shows.
  size_t FirstShown() const;
  int LineHeight() const { return lineHeight_; }
  // Whether the view keeps the newest line in sight as lines come.
  bool Following() const { return following_; }
  // A line in pieces that a tooltip shows whole: what lies right of the
  // viewport (the decoded meaning of a long answer) is then readable too.
  static QString Wrapped(const QString& line, int columns);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool viewportEvent(QEvent* event) override;

 private:
  class SteadyScrollBar;

  int RowsShown() const;  // whole rows the viewport has room for
  void TakeFontMetrics();
  int WidthOf(const QString& line) const;  // pixels
  void UpdateRanges();
  // The line (a number counted from the first line ever added) at a height
  // of the viewport.
  uint64_t LineAt(int y) const;
  void RepaintLines(uint64_t first, uint64_t last);
  // Shows the last page and follows the lines that come.
  void ShowEnd();

  SteadyScrollBar* bar_;
  std::deque<QString> lines_;
  uint64_t base_ = 0;        // the number of the first line held
  uint64_t shownFirst_ = 0;  // the number of the line in the viewport's top row
  // The view shows the last line and goes on showing it, from the start: the
  // first lines may come before the view has its size.
  bool following_ = true;
  bool adjusting_ = false;  // the view itself moves the bar
  size_t maximum_ = 10000;
  int lineHeight_ = 1;
  int ascent_ = 0;
  qreal cellWidth_ = 0;  // of a fixed-pitch font; 0 for another
  int widest_ = 0;       // pixels, over the lines ever added
  // The selection: from the anchor to the current line, both included;
  // none while `selecting_` is false.
  bool selecting_ = false;
  uint64_t anchor_ = 0;
  uint64_t current_ = 0;
};

}  // namespace pel
