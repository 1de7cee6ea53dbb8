#include "LineLogView.h"

#include <QClipboard>
#include <QEvent>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QToolTip>
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace pel {

namespace {

// Room left of the text, in pixels.
constexpr int kMargin = 4;
// Characters per line of the tooltip that shows a cut line whole.
constexpr int kTipColumns = 96;

// Whether every character of the line is one cell of a fixed-pitch font: the
// frames' lines are, a translated notice may not be.
bool OneCellEach(const QString& line) {
  for (QChar c : line)
    if (c.unicode() < 0x20 || c.unicode() > 0x7E) return false;
  return true;
}

}  // namespace

// A scroll bar that can be held while its range and value change together,
// and is then painted again only if its slider moved or changed its size. A
// long list grows by a line or two while the slider stays where it is, and
// Qt's bar repaints itself at each change of range or value; painting its
// gradient, Qt fills it on several threads and waits for them.
class LineLogView::SteadyScrollBar : public QScrollBar {
 public:
  using QScrollBar::QScrollBar;

  void Hold() {
    held_ = true;
    before_ = Slider();
  }
  void Release() {
    held_ = false;
    if (Slider() != before_) update();
  }

 protected:
  void sliderChange(SliderChange change) override {
    if (held_) return;
    QScrollBar::sliderChange(change);
  }
  // Qt paints the bar again whenever the list's range changes, and fills
  // its gradient on several threads and waits for them: the bar is drawn
  // once into a picture and the picture copied while nothing it shows has
  // changed. Under the mouse or held, Qt draws it itself (its parts light up).
  void paintEvent(QPaintEvent* event) override {
    if (underMouse() || isSliderDown()) {
      QScrollBar::paintEvent(event);
      return;
    }
    QStyleOptionSlider option;
    initStyleOption(&option);
    option.subControls = QStyle::SC_All;
    option.activeSubControls = QStyle::SC_None;
    // The picture changes with the slider's place and length, and with the
    // arrows at either end, which a style may grey out at the ends.
    const PictureKey key{
        size(),
        devicePixelRatioF(),
        static_cast<int>(option.state),
        style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this),
        option.sliderPosition == option.minimum,
        option.sliderPosition == option.maximum,
        palette().cacheKey(),
        style()};
    if (picture_.isNull() || !(key == pictureKey_)) {
      picture_ = QPixmap(size() * devicePixelRatioF());
      picture_.setDevicePixelRatio(devicePixelRatioF());
      picture_.fill(Qt::transparent);
      // In bands of a few rows: Qt fills an area of more than about a
      // hundred rows on several threads and waits for them, which costs more
      // than the fill of so small a picture.
      QPainter into(&picture_);
      for (int y = 0; y < height(); y += kPictureBand) {
        into.setClipRect(0, y, width(), kPictureBand);
        style()->drawComplexControl(QStyle::CC_ScrollBar, &option, &into, this);
      }
      pictureKey_ = key;
    }
    QPainter painter(this);
    painter.drawPixmap(0, 0, picture_);
  }
  // The slider's length shows the share of the lines in view in steps of a
  // half: a list that grows by a line or two then changes it, and so paints
  // the bar again, only when it has doubled. Painting and the mouse both take
  // the slider from here.
  void initStyleOption(QStyleOptionSlider* option) const override {
    QScrollBar::initStyleOption(option);
    const int64_t range = static_cast<int64_t>(option->maximum) - option->minimum;
    const int64_t page = option->pageStep;
    if (page <= 0 || range <= 0) return;
    int64_t pages = 2;
    while (pages * page < range + page) pages *= 2;
    // In finer units, so that the length comes out the same whatever the
    // range: a pixel gained or lost to rounding would paint the bar again.
    const int64_t unit = std::max<int64_t>(1, (int64_t{1} << 28) / range);
    const int64_t minimum = option->minimum;
    option->minimum = 0;
    option->maximum = static_cast<int>(range * unit);
    option->sliderPosition = static_cast<int>((option->sliderPosition - minimum) * unit);
    option->sliderValue = static_cast<int>((option->sliderValue - minimum) * unit);
    option->pageStep = static_cast<int>((range * unit + pages - 2) / (pages - 1));
  }

 private:
  QRect Slider() const {
    QStyleOptionSlider option;
    initStyleOption(&option);
    return style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
  }

  // What the bar's picture shows.
  struct PictureKey {
    QSize size;
    qreal ratio;
    int state;
    QRect slider;
    bool atMinimum;
    bool atMaximum;
    qint64 palette;
    const QStyle* style;
    bool operator==(const PictureKey&) const = default;
  };

  static constexpr int kPictureBand = 48;
  bool held_ = false;
  QRect before_;
  QPixmap picture_;
  PictureKey pictureKey_{};
};

LineLogView::LineLogView(QWidget* parent)
    : QAbstractScrollArea(parent), bar_(new SteadyScrollBar(Qt::Vertical, this)) {
  setVerticalScrollBar(bar_);
  setHorizontalScrollBar(new SteadyScrollBar(Qt::Horizontal, this));
  viewport()->setBackgroundRole(QPalette::Base);
  viewport()->setAutoFillBackground(true);
  viewport()->setCursor(Qt::IBeamCursor);
  setFocusPolicy(Qt::StrongFocus);
  verticalScrollBar()->setSingleStep(1);
  TakeFontMetrics();
  UpdateRanges();
}

void LineLogView::TakeFontMetrics() {
  const QFontMetrics metrics(font());
  lineHeight_ = std::max(1, metrics.lineSpacing());
  ascent_ = metrics.ascent();
  // In a fixed-pitch font a line of one-cell characters is as wide as its
  // cells: neither measuring nor drawing needs more than its visible part.
  // A face is fixed by its advances: the system's fixed font may resolve to
  // a face that does not call itself fixed pitch.
  const QFontMetricsF exact(font());
  const qreal cell = exact.horizontalAdvance(QLatin1Char('0'));
  const bool fixed =
      QFontInfo(font()).fixedPitch() || (exact.horizontalAdvance(QLatin1Char('i')) == cell &&
                                         exact.horizontalAdvance(QLatin1Char('W')) == cell);
  cellWidth_ = fixed && cell > 0 ? cell : 0;
}

int LineLogView::WidthOf(const QString& line) const {
  if (cellWidth_ > 0 && OneCellEach(line))
    return static_cast<int>(std::ceil(static_cast<qreal>(line.size()) * cellWidth_));
  return QFontMetrics(font()).horizontalAdvance(line);
}

void LineLogView::SetMaximumLines(size_t lines) {
  maximum_ = std::max<size_t>(1, lines);
  if (lines_.size() > maximum_) Append({});
}

void LineLogView::Append(const QStringList& lines) {
  QScrollBar* bar = verticalScrollBar();
  const bool atEnd = following_;
  const uint64_t firstNew = base_ + lines_.size();
  for (const QString& line : lines) {
    lines_.push_back(line);
    widest_ = std::max(widest_, WidthOf(line));
  }
  while (lines_.size() > maximum_) {
    lines_.pop_front();
    ++base_;
  }
  if (selecting_) {
    if (std::max(anchor_, current_) < base_) selecting_ = false;
    anchor_ = std::max(anchor_, base_);
    current_ = std::max(current_, base_);
  }
  // The first line to show, by its number: the last page when the view
  // followed the end, else the line it showed, if it is still held.
  const uint64_t end = base_ + lines_.size();
  const auto rows = static_cast<uint64_t>(RowsShown());
  const uint64_t first =
      atEnd ? end - std::min<uint64_t>(lines_.size(), rows) : std::max(shownFirst_, base_);
  bar_->Hold();
  adjusting_ = true;
  UpdateRanges();
  bar->setValue(static_cast<int>(first - base_));
  adjusting_ = false;
  bar_->Release();
  // The value may be the same while the lines under it moved (the oldest
  // went); the view scrolls by what it shows, not by the bar.
  scrollContentsBy(0, 0);
  RepaintLines(std::max(firstNew, base_), end);
}

void LineLogView::Clear() {
  following_ = true;
  base_ += lines_.size();
  lines_.clear();
  widest_ = 0;
  selecting_ = false;
  UpdateRanges();
  shownFirst_ = base_ + static_cast<uint64_t>(verticalScrollBar()->value());
  viewport()->update();
}

QString LineLogView::Text() const {
  QString text;
  for (size_t i = 0; i < lines_.size(); ++i) {
    if (i > 0) text += QLatin1Char('\n');
    text += lines_[i];
  }
  return text;
}

QString LineLogView::SelectedText() const {
  if (!selecting_ || lines_.empty()) return {};
  const uint64_t from = std::min(anchor_, current_) - base_;
  const uint64_t to = std::min<uint64_t>(std::max(anchor_, current_) - base_, lines_.size() - 1);
  QString text;
  for (uint64_t i = from; i <= to; ++i) {
    if (i > from) text += QLatin1Char('\n');
    text += lines_[i];
  }
  return text;
}

size_t LineLogView::FirstShown() const {
  return static_cast<size_t>(verticalScrollBar()->value());
}

int LineLogView::RowsShown() const {
  return std::max(1, viewport()->height() / lineHeight_);
}

void LineLogView::UpdateRanges() {
  const int rows = RowsShown();
  QScrollBar* bar = verticalScrollBar();
  bar->setPageStep(rows);
  bar->setRange(0, std::max(0, static_cast<int>(lines_.size()) - rows));
  QScrollBar* across = horizontalScrollBar();
  const int room = viewport()->width();
  across->setPageStep(std::max(1, room));
  across->setSingleStep(std::max(1, QFontMetrics(font()).averageCharWidth() * 4));
  across->setRange(0, std::max(0, widest_ + 2 * kMargin - room));
}

uint64_t LineLogView::LineAt(int y) const {
  const uint64_t line = base_ + static_cast<uint64_t>(verticalScrollBar()->value()) +
                        static_cast<uint64_t>(std::max(0, y) / lineHeight_);
  return std::min(line, base_ + lines_.size() - 1);
}

void LineLogView::RepaintLines(uint64_t first, uint64_t end) {
  // Rows of the viewport from the first line to one before `end`.
  const uint64_t top = base_ + static_cast<uint64_t>(verticalScrollBar()->value());
  const uint64_t from = std::max(first, top);
  const uint64_t to = std::min(end, top + static_cast<uint64_t>(RowsShown()) + 1);
  if (from >= to) return;
  viewport()->update(0, static_cast<int>(from - top) * lineHeight_, viewport()->width(),
                     static_cast<int>(to - from) * lineHeight_);
}

void LineLogView::paintEvent(QPaintEvent* event) {
  QPainter painter(viewport());
  painter.setFont(font());
  const QRect area = event->rect();
  const uint64_t top = base_ + static_cast<uint64_t>(verticalScrollBar()->value());
  const int x = kMargin - horizontalScrollBar()->value();
  const uint64_t selectedFrom = std::min(anchor_, current_);
  const uint64_t selectedTo = std::max(anchor_, current_);
  const QColor text = palette().color(QPalette::Text);
  const QColor selectedText = palette().color(QPalette::HighlightedText);
  for (int row = std::max(0, area.top()) / lineHeight_; row * lineHeight_ <= area.bottom(); ++row) {
    const uint64_t line = top + static_cast<uint64_t>(row);
    if (line >= base_ + lines_.size()) break;
    const int y = row * lineHeight_;
    const bool selected = selecting_ && line >= selectedFrom && line <= selectedTo;
    if (selected) painter.fillRect(0, y, viewport()->width(), lineHeight_, palette().highlight());
    painter.setPen(selected ? selectedText : text);
    const QString& whole = lines_[line - base_];
    if (cellWidth_ > 0 && OneCellEach(whole)) {
      // Only the cells within the viewport, and one more on either side.
      const int skip = std::max(0, static_cast<int>((kMargin - x) / cellWidth_) - 1);
      const int cells = static_cast<int>(viewport()->width() / cellWidth_) + 3;
      painter.drawText(QPointF(x + skip * cellWidth_, y + ascent_), whole.mid(skip, cells));
    } else {
      painter.drawText(QPointF(x, y + ascent_), whole);
    }
  }
}

void LineLogView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  const bool follow = following_;
  adjusting_ = true;
  UpdateRanges();
  // A view that followed the end before it had its size follows it still.
  if (follow) verticalScrollBar()->setValue(verticalScrollBar()->maximum());
  adjusting_ = false;
  following_ = follow;
  scrollContentsBy(0, 0);
}

void LineLogView::ShowEnd() {
  following_ = true;
  verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

QString LineLogView::Wrapped(const QString& line, int columns) {
  // A line breaks at its last blank before it grows past `columns`; a word
  // longer than that stays whole. Every character is kept.
  QString out = line;
  qsizetype lineStart = 0;
  qsizetype lastBlank = -1;
  for (qsizetype i = 0; i < out.size(); ++i) {
    if (out[i] == QLatin1Char(' ')) lastBlank = i;
    if (i - lineStart >= columns && lastBlank > lineStart) {
      out[lastBlank] = QLatin1Char('\n');
      lineStart = lastBlank + 1;
      lastBlank = -1;
    }
  }
  return out;
}

bool LineLogView::viewportEvent(QEvent* event) {
  if (event->type() == QEvent::ToolTip && !lines_.empty()) {
    const auto* help = static_cast<QHelpEvent*>(event);
    const uint64_t line = LineAt(help->pos().y());
    const QString& whole = lines_[line - base_];
    // Only a line the viewport cuts needs it.
    if (kMargin + WidthOf(whole) - horizontalScrollBar()->value() > viewport()->width())
      QToolTip::showText(help->globalPos(), Wrapped(whole, kTipColumns), viewport());
    else
      QToolTip::hideText();
    return true;
  }
  return QAbstractScrollArea::viewportEvent(event);
}

void LineLogView::scrollContentsBy(int dx, int /*dy*/) {
  // Rows are counted from what the view shows, by the lines' numbers: the
  // bar's own step says nothing once the oldest lines have gone.
  const uint64_t first = base_ + static_cast<uint64_t>(verticalScrollBar()->value());
  const auto moved = static_cast<int64_t>(first) - static_cast<int64_t>(shownFirst_);
  shownFirst_ = first;
  // The user's own scrolling decides whether the view follows the end.
  if (!adjusting_) following_ = verticalScrollBar()->value() == verticalScrollBar()->maximum();
  if (moved == 0 && dx == 0) return;
  if (std::abs(moved) > RowsShown()) {
    viewport()->update();
    return;
  }
  viewport()->scroll(dx, static_cast<int>(-moved) * lineHeight_);
}

void LineLogView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || lines_.empty()) {
    QAbstractScrollArea::mousePressEvent(event);
    return;
  }
  const uint64_t line = LineAt(event->position().toPoint().y());
  if (!(selecting_ && (event->modifiers() & Qt::ShiftModifier))) anchor_ = line;
  current_ = line;
  selecting_ = true;
  viewport()->update();
}

void LineLogView::mouseMoveEvent(QMouseEvent* event) {
  if (!(event->buttons() & Qt::LeftButton) || !selecting_ || lines_.empty()) return;
  const uint64_t line = LineAt(event->position().toPoint().y());
  if (line == current_) return;
  current_ = line;
  viewport()->update();
}

void LineLogView::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::Copy)) {
    if (selecting_) QGuiApplication::clipboard()->setText(SelectedText());
    return;
  }
  if (event->key() == Qt::Key_Home || event->matches(QKeySequence::MoveToStartOfDocument)) {
    following_ = false;
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    return;
  }
  if (event->key() == Qt::Key_End || event->matches(QKeySequence::MoveToEndOfDocument)) {
    horizontalScrollBar()->setValue(0);
    ShowEnd();
    return;
  }
  if (event->matches(QKeySequence::SelectAll) && !lines_.empty()) {
    anchor_ = base_;
    current_ = base_ + lines_.size() - 1;
    selecting_ = true;
    viewport()->update();
    return;
  }
  QAbstractScrollArea::keyPressEvent(event);
}

void LineLogView::changeEvent(QEvent* event) {
  QAbstractScrollArea::changeEvent(event);
  if (event->type() != QEvent::FontChange) return;
  TakeFontMetrics();
  widest_ = 0;
  for (const QString& line : lines_) widest_ = std::max(widest_, WidthOf(line));
  UpdateRanges();
  viewport()->update();
}

}  // namespace pel
