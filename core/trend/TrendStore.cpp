#include "trend/TrendStore.h"

#include <algorithm>

namespace pel {

TrendStore::TrendStore(std::vector<LogColumn> columns, size_t capacity)
    : columns_(std::move(columns)), capacity_(std::max<size_t>(capacity, 1)) {
  values_.resize(columns_.size());
}

void TrendStore::Append(int64_t timeMs, std::span<const double> values) {
  if (size_ > 0) timeMs = std::max(timeMs, Newest());
  size_t slot;
  if (size_ < capacity_) {
    // The ring grows with the run up to its capacity: a window that never
    // charts anything keeps no day of memory.
    slot = size_++;
    times_.push_back(0);
    for (auto& v : values_) v.push_back(kNotRead);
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
  times_.clear();
  for (auto& v : values_) v.clear();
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
