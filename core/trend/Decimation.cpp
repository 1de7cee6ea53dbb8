#include "trend/Decimation.h"

#include <algorithm>
#include <cmath>

namespace pel {

std::vector<PixelColumn> DecimateColumn(const TrendStore& store, size_t column, int64_t fromMs,
                                        int64_t toMs, int pixels, int64_t gapMs) {
  std::vector<PixelColumn> out;
  if (pixels <= 0 || toMs <= fromMs || store.Empty()) return out;
  const double perMs = static_cast<double>(pixels) / static_cast<double>(toMs - fromMs);
  // One refresh on either side of the window, so that the line runs to its edges.
  size_t i = store.LowerBound(fromMs);
  if (i > 0) --i;
  size_t end = store.LowerBound(toMs + 1);
  if (end < store.Size()) ++end;
  bool broken = true;  // nothing yet to join to
  int64_t lastTime = 0;
  // The first time past the newest pixel column: until then a refresh only
  // widens that column, without working out its pixel again.
  int64_t columnEnd = fromMs;
  auto pixelOf = [&](int64_t t) {
    const double at = std::floor(static_cast<double>(t - fromMs) * perMs);
    return static_cast<int>(std::clamp(at, -1e6, 1e6));
  };
  for (; i < end; ++i) {
    const double v = store.ValueAt(column, i);
    if (!IsRead(v)) {
      broken = true;
      continue;
    }
    const int64_t t = store.TimeAt(i);
    const bool gap = broken || t - lastTime > gapMs;
    lastTime = t;
    broken = false;
    if (!gap && !out.empty() && t < columnEnd) {
      PixelColumn& p = out.back();
      p.last = v;
      p.min = std::min(p.min, v);
      p.max = std::max(p.max, v);
      continue;
    }
    // The refreshes beside the window lie outside it; the drawing clips them.
    const int x = pixelOf(t);
    if (!out.empty() && out.back().x == x && !gap) {
      PixelColumn& p = out.back();
      p.last = v;
      p.min = std::min(p.min, v);
      p.max = std::max(p.max, v);
    } else {
      out.push_back({x, v, v, v, v, !gap && !out.empty()});
    }
    // The first millisecond of the next pixel, by the same rounding as above;
    // a refresh beside the window takes no shortcut.
    if (x < 0 || x >= pixels) {
      columnEnd = t + 1;
      continue;
    }
    columnEnd = fromMs + static_cast<int64_t>(std::ceil((x + 1) / perMs));
    while (columnEnd > t + 1 && pixelOf(columnEnd - 1) > x) --columnEnd;
    while (pixelOf(columnEnd) <= x) ++columnEnd;
  }
  return out;
}

int64_t UsualGapMs(const TrendStore& store, int64_t fromMs, int64_t toMs) {
  constexpr int64_t kLeast = 5000;
  const size_t first = store.LowerBound(fromMs);
  const size_t end = store.LowerBound(toMs + 1);
  if (end < first + 3) return kLeast;
  // The median of up to 63 steps spread over the window: cheap, and a few
  // long pauses do not move it.
  std::vector<int64_t> steps;
  const size_t count = std::min<size_t>(63, end - first - 1);
  for (size_t k = 0; k < count; ++k) {
    const size_t i = first + k * (end - first - 1) / count;
    steps.push_back(store.TimeAt(i + 1) - store.TimeAt(i));
  }
  std::nth_element(steps.begin(), steps.begin() + static_cast<ptrdiff_t>(steps.size() / 2),
                   steps.end());
  return std::max(kLeast, 4 * steps[steps.size() / 2]);
}

ValueRange ColumnRange(const TrendStore& store, size_t column, int64_t fromMs, int64_t toMs) {
  ValueRange r{0, 0, false};
  const size_t end = store.LowerBound(toMs + 1);
  for (size_t i = store.LowerBound(fromMs); i < end; ++i) {
    const double v = store.ValueAt(column, i);
    if (!IsRead(v)) continue;
    if (!r.any) {
      r = {v, v, true};
    } else {
      r.min = std::min(r.min, v);
      r.max = std::max(r.max, v);
    }
  }
  return r;
}

}  // namespace pel
