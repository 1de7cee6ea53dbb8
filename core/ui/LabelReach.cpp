/*
 * Shortens the box of a static text where controls listed after it show something now: its height
 * in one function, its width in the other.
 */
#include "ui/LabelReach.h"

#include <algorithm>

namespace pel {

bool IsStaticText(ControlKind kind) {
  return kind == ControlKind::Label || kind == ControlKind::LabelRight;
}

bool Overlap(const ControlTemplate& a, const ControlTemplate& b) {
  // The comparisons are strict, so boxes that only touch do not overlap.
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

int LabelReach(std::span<const Control> controls, size_t index,
               const std::function<bool(size_t)>& shows) {
  ControlTemplate box = controls[index].tpl;
  for (size_t later = index + 1; later < controls.size(); ++later) {
    const ControlTemplate& other = controls[later].tpl;
    if (!Overlap(box, other) || !shows(later)) continue;
    // A text at y 18 and 16 high, with a control below it at y 32, gets 14.
    if (other.y >= box.y + kStaticLineHeight) box.h = std::min(box.h, other.y - box.y);
  }
  return box.h;
}

int LabelSpan(std::span<const Control> controls, size_t index,
              const std::function<bool(size_t)>& shows) {
  const ControlTemplate& box = controls[index].tpl;
  int width = box.w;
  for (size_t later = index + 1; later < controls.size(); ++later) {
    const ControlTemplate& other = controls[later].tpl;
    if (!Overlap(box, other) || other.x <= box.x) continue;
    if (other.y >= box.y + kStaticLineHeight || !shows(later)) continue;
    // A text at x 76 with a caption at 175 gets 95; the max keeps a close neighbour from making
    // the width zero or negative.
    width = std::min(width, std::max(1, other.x - box.x - kStaticGap));
  }
  return width;
}

}  // namespace pel
