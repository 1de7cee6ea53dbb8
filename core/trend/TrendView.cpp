/*
 * Keeps the view as its end and its span, so that zooming, panning and showing a whole log all
 * come down to setting those two values.
 */
#include "trend/TrendView.h"

#include <algorithm>
#include <cmath>

namespace pel {

void TrendView::Zoom(double factor, int64_t aroundMs) {
  // Written this way round so that NaN is refused too.
  if (!(factor > 0)) return;
  const int64_t span =
      std::clamp(static_cast<int64_t>(std::llround(span_ * factor)), kLeastSpanMs, kMostSpanMs);
  if (following_) {
    span_ = span;
    to_ = newest_;
    return;
  }
  // The fraction of the view before `aroundMs` stays the same.
  const double before = span_ > 0 ? static_cast<double>(aroundMs - From()) / span_ : 1.0;
  const int64_t from = aroundMs - static_cast<int64_t>(std::llround(before * span));
  span_ = span;
  to_ = from + span;
}

void TrendView::Pan(int64_t deltaMs) {
  following_ = false;
  to_ += deltaMs;
}

void TrendView::ShowAll(int64_t fromMs, int64_t toMs) {
  following_ = false;
  newest_ = toMs;
  span_ = std::clamp(toMs - fromMs, kLeastSpanMs, kMostSpanMs);
  // A log of 4 s gets the least span of 10 s and still starts at `fromMs`; one longer than the
  // most span shows its latest part.
  to_ = std::max(toMs, fromMs + span_);
}

}  // namespace pel
