#pragma once
// Where the chart's axes get their marks: round values (1, 2 or 5 times a
// power of ten) on a value axis, and round local clock times on the time axis.

#include <cstdint>
#include <string>
#include <vector>

namespace pel {

struct ValueTicks {
  double low, high;  // the axis, widened to whole steps
  double step;
  int decimals;  // enough to tell the marks apart
  std::vector<double> marks;
};
// At most about `most` marks over [min, max]; a range of one value is widened.
ValueTicks NiceValueTicks(double min, double max, int most);

struct TimeMark {
  int64_t ms;
  std::string label;  // "13:05", or "13:05:30" for marks less than a minute apart
};
// Marks at round local times ("every 5 minutes", "every 2 hours") between
// fromMs and toMs, at most about `most` of them.
std::vector<TimeMark> NiceTimeTicks(int64_t fromMs, int64_t toMs, int offsetMinutes, int most);
// "2026-06-21", the local date of a time.
std::string LocalDate(int64_t ms, int offsetMinutes);
// "13:05:09", the local clock time.
std::string LocalClock(int64_t ms, int offsetMinutes);

}  // namespace pel
