#include "trend/TrendStore.h"

#include <algorithm>

namespace pel {

TrendStore::TrendStore(std::vector<LogColumn> columns, size_t capacity)
    : columns_(std::move(columns)), capacity_(std::max<size_t>(capacity, 1)) {
  // The whole ring is taken at once: its memory is known from the start and
  // a long run never reallocates.
  times_.assign(capacity_, 0);
  values_.assign(columns_.size(), std::vector<double>(capacity_, kNotRead));
}

void TrendStore::Append(int64_t timeMs, std::span<const double> values) {
  if (size_ > 0) timeMs = std::max(timeMs, Newest());
  size_t slot;
  if (size_ < capacity_) {
    slot = Slot(size_);
    ++size_;
  } else {
    slot = head_;
    head_ = (head_ + 1) % capacity_;
  }
  times_[slot] = timeMs;
  for (size_t c = 0; c < columns_.size(); ++c)
    values_[c][slot] = c < values.size() ? values[c] : kNotRead;
}

void TrendStore::Clear() {
  head_ = 0;
  size_ = 0;
}

size_t TrendStore::LowerBound(int64_t timeMs) const {
  size_t lo = 0, hi = size_;
  while (lo < hi) {
    const size_t mid = lo + (hi - lo) / 2;
    if (TimeAt(mid) < timeMs)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo;
}

size_t TrendStore::ReadingAt(size_t column, int64_t timeMs, int64_t withinMs) const {
  size_t i = LowerBound(timeMs + 1);  // the first one after timeMs
  while (i > 0) {
    --i;
    if (TimeAt(i) < timeMs - withinMs) break;
    if (IsRead(ValueAt(column, i))) return i;
  }
  return size_;
}

}  // namespace pel
