/*
 * Draws a trend store through a time view and lets mouse and keyboard move that view. Handlers
 * that zoom or pan note whether the view was following, change it, and pass the old state to
 * Changed, which tells listeners of a difference and asks for a repaint. Positions become times
 * through Box and TimeAtX, computed afresh from the current size, store and series. The store is
 * only pointed to.
 */
#include "TrendChartView.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include "QtPainterSurface.h"

namespace pel {

TrendChartView::TrendChartView(QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::StrongFocus);
  // Moves must arrive with no button held, since the cursor follows the mouse.
  setMouseTracking(true);
  setMinimumSize(480, 300);
  // The drawing fills every pixel: nothing beneath needs painting first.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void TrendChartView::SetStore(const TrendStore* store) {
  store_ = store;
  update();
}

void TrendChartView::SetSeries(std::vector<TrendSeries> series) {
  series_ = std::move(series);
  update();
}

void TrendChartView::SetNoDataText(const QString& text) {
  noData_ = text.toStdString();
  update();
}

void TrendChartView::Render(QPainter& painter, QSize size) const {
  if (!store_) return;
  QtPainterSurface surface(painter);
  DrawTrendChart(surface, size.width(), size.height(), *store_, series_, view_, noData_);
}

void TrendChartView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (!store_) {
    // WA_OpaquePaintEvent means Qt clears nothing, so the empty widget must be filled here.
    painter.fillRect(rect(), Qt::white);
    return;
  }
  Render(painter, size());
}

ChartBox TrendChartView::Box() const {
  const size_t units = store_ ? TrendUnits(*store_, series_).size() : 1;
  return TrendPlotBox(width(), height(), logicalDpiY(), units, series_.size());
}

int64_t TrendChartView::TimeAtX(double x) const {
  const ChartBox box = Box();
  // With a plot from 100 to 500, x = 200 gives f = 0.25, a quarter of the span after From(). The
  // max keeps a collapsed plot from dividing by zero.
  const double f = (x - box.left) / std::max(1, box.right - box.left);
  return view_.From() + static_cast<int64_t>(f * static_cast<double>(view_.Span()));
}

void TrendChartView::Changed(bool wasFollowing) {
  if (wasFollowing != view_.Following()) emit followingChanged(view_.Following());
  update();
}

void TrendChartView::wheelEvent(QWheelEvent* event) {
  const bool was = view_.Following();
  // One notch of a usual wheel is 120 units: up gives the factor 0.8, down 1.25, and finer wheels
  // a fraction of a step.
  const double steps = event->angleDelta().y() / 120.0;
  if (steps == 0) return;
  view_.Zoom(std::pow(0.8, steps), TimeAtX(event->position().x()));
  Changed(was);
  event->accept();
}

void TrendChartView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  dragging_ = true;
  dragX_ = event->position().x();
  setCursor(Qt::ClosedHandCursor);
}

void TrendChartView::mouseMoveEvent(QMouseEvent* event) {
  const double x = event->position().x();
  if (dragging_) {
    const bool was = view_.Following();
    const ChartBox box = Box();
    const double perPixel = static_cast<double>(view_.Span()) / std::max(1, box.right - box.left);
    const auto delta = static_cast<int64_t>((dragX_ - x) * perPixel);
    // A move too small for one unit of time leaves dragX_ alone, so that such moves add up instead
    // of being lost to the truncation.
    if (delta != 0) {
      view_.Pan(delta);
      dragX_ = x;
      Changed(was);
    }
  }
  // Done after the pan, so that the cursor's time is read from the view as it now stands.
  const ChartBox box = Box();
  if (x >= box.left && x <= box.right)
    view_.SetCursor(TimeAtX(x));
  else
    view_.SetCursor(std::nullopt);
  update();
}

void TrendChartView::mouseReleaseEvent(QMouseEvent*) {
  dragging_ = false;
  unsetCursor();
}

void TrendChartView::keyPressEvent(QKeyEvent* event) {
  const bool was = view_.Following();
  const int64_t middle = view_.From() + view_.Span() / 2;
  switch (event->key()) {
    case Qt::Key_Left:
      view_.Pan(-view_.Span() / 5);
      break;
    case Qt::Key_Right:
      view_.Pan(view_.Span() / 5);
      break;
    case Qt::Key_Plus:
    case Qt::Key_Up:
      // Zooms around the cursor when one is set, else around the middle of the view.
      view_.Zoom(0.5, view_.Cursor().value_or(middle));
      break;
    case Qt::Key_Minus:
    case Qt::Key_Down:
      view_.Zoom(2.0, view_.Cursor().value_or(middle));
      break;
    case Qt::Key_Home:
      // The oldest refresh kept at the left edge.
      if (store_ && !store_->Empty()) view_.Pan(store_->Oldest() - view_.From());
      break;
    case Qt::Key_End:
      view_.Follow();
      break;
    case Qt::Key_Space:
      if (view_.Following())
        view_.Pause();
      else
        view_.Follow();
      break;
    default:
      QWidget::keyPressEvent(event);
      return;
  }
  Changed(was);
}

}  // namespace pel
