#pragma once
// The values the trend chart shows: a ring of refreshes, each a time and a
// value per column (NaN where it was not read). Its capacity is fixed when it
// is made, so that a window left open for days holds the newest day and no
// more; the oldest refresh makes room for the newest.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "trend/LogColumn.h"

namespace pel {

class TrendStore {
 public:
  // A day of refreshes at twice a second, with an hour to spare.
  static constexpr size_t kDayCapacity = 180'000;

  explicit TrendStore(std::vector<LogColumn> columns, size_t capacity = kDayCapacity);

  const std::vector<LogColumn>& Columns() const { return columns_; }
  // A log tells its decimals only by its numbers, once they are all read.
  void SetDecimals(size_t column, int decimals) { columns_[column].decimals = decimals; }
  size_t Capacity() const { return capacity_; }
  size_t Size() const { return size_; }
  bool Empty() const { return size_ == 0; }

  // A refresh at `timeMs` (Unix milliseconds). A time before the newest one
  // (the computer's clock set back) is taken as the newest, so that the
  // times stay in order for the searches below.
  void Append(int64_t timeMs, std::span<const double> values);
  void Clear();

  // Index 0 is the oldest refresh held.
  int64_t TimeAt(size_t i) const { return times_[Slot(i)]; }
  double ValueAt(size_t column, size_t i) const { return values_[column][Slot(i)]; }
  int64_t Oldest() const { return TimeAt(0); }
  int64_t Newest() const { return TimeAt(size_ - 1); }
  // The first refresh at or after `timeMs` (Size() when there is none).
  size_t LowerBound(int64_t timeMs) const;
  // The newest refresh at or before `timeMs` that has a value in `column`,
  // looking back no further than `withinMs`; Size() when there is none.
  size_t ReadingAt(size_t column, int64_t timeMs, int64_t withinMs) const;

  // The local time's offset of the newest refresh, for the time axis.
  int OffsetMinutes() const { return offsetMinutes_; }
  void SetOffsetMinutes(int minutes) { offsetMinutes_ = minutes; }

 private:
  // Without a division: the chart reads every refresh of a day at each paint.
  size_t Slot(size_t i) const {
    const size_t slot = head_ + i;
    return slot < capacity_ ? slot : slot - capacity_;
  }

  std::vector<LogColumn> columns_;
  size_t capacity_;
  std::vector<int64_t> times_;
  std::vector<std::vector<double>> values_;
  size_t head_ = 0;  // slot of the oldest
  size_t size_ = 0;
  int offsetMinutes_ = 0;
};

}  // namespace pel
