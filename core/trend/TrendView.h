#pragma once
// Which stretch of time the trend chart shows: the last ten minutes at first,
// moving with every refresh while it follows; zoomed about a time, panned,
// paused and set following again by the user. A cursor reads the values at
// one time.

#include <cstdint>
#include <optional>

namespace pel {

class TrendView {
 public:
  static constexpr int64_t kDefaultSpanMs = 10 * 60'000;
  static constexpr int64_t kLeastSpanMs = 10'000;
  static constexpr int64_t kMostSpanMs = 31 * 86'400'000LL;

  int64_t From() const { return to_ - span_; }
  int64_t To() const { return to_; }
  int64_t Span() const { return span_; }
  bool Following() const { return following_; }

  // The newest refresh: a following view ends there.
  void OnNewest(int64_t newestMs) {
    newest_ = newestMs;
    if (following_) to_ = newestMs;
  }
  void Follow() {
    following_ = true;
    to_ = newest_;
  }
  void Pause() { following_ = false; }
  // `factor` below 1 zooms in. The time `aroundMs` stays where it is on the
  // chart; a following view keeps its end at the newest refresh.
  void Zoom(double factor, int64_t aroundMs);
  // Moves the view by `deltaMs` (later when positive); it no longer follows.
  void Pan(int64_t deltaMs);
  // Shows [fromMs, toMs] whole, not following (a log read from a file).
  void ShowAll(int64_t fromMs, int64_t toMs);

  const std::optional<int64_t>& Cursor() const { return cursor_; }
  void SetCursor(std::optional<int64_t> atMs) { cursor_ = atMs; }

 private:
  int64_t span_ = kDefaultSpanMs;
  int64_t to_ = 0;
  int64_t newest_ = 0;
  bool following_ = true;
  std::optional<int64_t> cursor_;
};

}  // namespace pel
