#pragma once
// The trend chart on the screen: paints the core's drawing of a store and a
// view, and turns the mouse and the keys into the view's zoom, pan, pause and
// cursor. It keeps no values of its own; it is painted only when Qt repaints
// it, never from a refresh.

#include <QWidget>
#include <vector>

#include "trend/TrendChart.h"

namespace pel {

class TrendChartView : public QWidget {
  Q_OBJECT

 public:
  explicit TrendChartView(QWidget* parent = nullptr);

  // The store may be replaced (a log opened); it must outlive its use here.
  void SetStore(const TrendStore* store);
  const TrendStore* Store() const { return store_; }
  void SetSeries(std::vector<TrendSeries> series);
  const std::vector<TrendSeries>& Series() const { return series_; }
  void SetNoDataText(const QString& text);
  TrendView& View() { return view_; }

  // The same drawing on any painter of `size` device units (a picture, a PDF).
  void Render(QPainter& painter, QSize size) const;

 signals:
  // The user has paused, panned or followed.
  void followingChanged(bool following);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  ChartBox Box() const;
  int64_t TimeAtX(double x) const;
  void Changed(bool wasFollowing);

  const TrendStore* store_ = nullptr;
  std::vector<TrendSeries> series_;
  TrendView view_;
  std::string noData_;
  bool dragging_ = false;
  double dragX_ = 0;
};

}  // namespace pel
