#include "FittingTabBar.h"

#include <algorithm>
#include <vector>

namespace pel {

FittingTabBar::FittingTabBar(QWidget* parent) : QTabBar(parent) {
  setElideMode(Qt::ElideRight);
  setUsesScrollButtons(false);
}

int FittingTabBar::WidthCap() const {
  const int room = width();
  if (room <= 0 || count() == 0) return 0;
  std::vector<int> natural;
  int total = 0;
  for (int i = 0; i < count(); ++i) {
    natural.push_back(QTabBar::tabSizeHint(i).width());
    total += natural.back();
  }
  if (total <= room) return 0;
  // The largest cap with sum(min(width, cap)) <= room: the narrow tabs keep
  // their whole captions, the wide ones give up the rest.
  std::sort(natural.begin(), natural.end());
  int below = 0;  // the sum of the tabs narrower than the cap
  for (size_t i = 0; i < natural.size(); ++i) {
    const int left = static_cast<int>(natural.size() - i);
    const int cap = (room - below) / left;
    if (cap <= natural[i]) return std::max(cap, 1);
    below += natural[i];
  }
  return 0;
}

QSize FittingTabBar::tabSizeHint(int index) const {
  QSize size = QTabBar::tabSizeHint(index);
  if (const int cap = WidthCap(); cap > 0) size.setWidth(std::min(size.width(), cap));
  return size;
}

QSize FittingTabBar::minimumTabSizeHint(int index) const {
  return tabSizeHint(index);
}

void FittingTabBar::resizeEvent(QResizeEvent* event) {
  QTabBar::resizeEvent(event);
  // The cap follows the strip's width: lay the tabs out again with it.
  setElideMode(elideMode());
}

}  // namespace pel
