#pragma once
// The run counters on the status bar: one line of a width the window gives
// it, cut with an ellipsis where a language says more than fits, the whole
// line then in its tooltip. Its size is fixed, so a new text repaints the
// line alone instead of laying out the status bar and the window beneath it.

#include <QLabel>

namespace pel {

class CountersLine : public QLabel {
  Q_OBJECT

 public:
  explicit CountersLine(QWidget* parent = nullptr);
  // The whole line; shown cut where it does not fit.
  void SetLine(const QString& line);
  const QString& Line() const { return line_; }
  // The width the status bar leaves it; the height of one line.
  void SetRoom(int width);

 private:
  void Elide();
  QString line_;
};

}  // namespace pel
