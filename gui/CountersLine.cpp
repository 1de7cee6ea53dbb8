#include "CountersLine.h"

#include <QFontMetrics>

namespace pel {

CountersLine::CountersLine(QWidget* parent) : QLabel(parent) {
  // Filled with the status bar's own colour, so that a new text repaints the
  // line alone and not the status bar and the window beneath it.
  setAutoFillBackground(true);
}

void CountersLine::SetLine(const QString& line) {
  if (line == line_) return;
  line_ = line;
  Elide();
}

void CountersLine::SetRoom(int width) {
  const QSize room(std::max(1, width), QFontMetrics(font()).height() + 2);
  if (minimumSize() == room && maximumSize() == room) return;
  setFixedSize(room);
  Elide();
}

void CountersLine::Elide() {
  const QFontMetrics metrics(font());
  const int room = contentsRect().width() - 2 * margin() - 2;
  const QString shown = metrics.elidedText(line_, Qt::ElideRight, std::max(1, room));
  if (text() != shown) setText(shown);
  const QString tip = shown == line_ ? QString() : line_;
  if (toolTip() != tip) setToolTip(tip);
}

}  // namespace pel
