/*
 * Chooses round marks for a chart's value axis and time axis. Both pick the smallest step from a
 * rising list that keeps the marks near the wanted number, then start from a whole multiple of it.
 * Times are shifted by one fixed UTC offset for the rounding and shifted back for the marks.
 */
#include "trend/AxisTicks.h"

#include <array>
#include <cmath>

#include "trend/WallTime.h"

namespace pel {

ValueTicks NiceValueTicks(double min, double max, int most) {
  if (!(max > min)) {
    // A flat range would give a step of zero, so it is padded: 230 becomes 218.5 to 241.5.
    const double pad = std::max(1.0, std::fabs(min) * 0.05);
    min -= pad;
    max += pad;
  }
  most = std::max(most, 2);
  const double rough = (max - min) / most;
  const double power = std::pow(10.0, std::floor(std::log10(rough)));
  double step = power * 10;
  // For 0 to 230 with most = 5, rough is 46 and power 10, so 50 is taken and the axis runs from 0
  // to 250 with six marks.
  for (double m : {1.0, 2.0, 5.0, 10.0})
    if (power * m >= rough) {
      step = power * m;
      break;
    }
  ValueTicks t;
  t.step = step;
  t.low = std::floor(min / step) * step;
  t.high = std::ceil(max / step) * step;
  // A step of 0.05 needs 2 decimals. The 1e-9 keeps rounding noise at 0.1 from asking for a second
  // one.
  t.decimals = step >= 1 ? 0 : static_cast<int>(std::ceil(-std::log10(step) - 1e-9));
  // The slack keeps the last mark despite errors summed up by the additions; a mark almost at zero
  // becomes exactly 0.
  for (double v = t.low; v <= t.high + step * 1e-6; v += step)
    t.marks.push_back(std::fabs(v) < step * 1e-9 ? 0.0 : v);
  return t;
}

std::string LocalDate(int64_t ms, int offsetMinutes) {
  return FormatIso8601({ms, offsetMinutes}).substr(0, 10);
}

std::string LocalClock(int64_t ms, int offsetMinutes) {
  return FormatIso8601({ms, offsetMinutes}).substr(11, 8);
}

std::vector<TimeMark> NiceTimeTicks(int64_t fromMs, int64_t toMs, int offsetMinutes, int most) {
  static constexpr std::array<int64_t, 21> kSteps = {
      1'000,      2'000,      5'000,      10'000,     15'000,      30'000,      60'000,
      120'000,    300'000,    600'000,    900'000,    1'800'000,   3'600'000,   7'200'000,
      10'800'000, 21'600'000, 43'200'000, 86'400'000, 172'800'000, 604'800'000, 2'592'000'000};
  std::vector<TimeMark> marks;
  if (toMs <= fromMs) return marks;
  most = std::max(most, 1);
  int64_t step = kSteps.back();
  for (int64_t s : kSteps)
    if ((toMs - fromMs) / s <= most) {
      step = s;
      break;
    }
  // Round in local time: a mark "every hour" falls on the local full hour.
  const int64_t offset = offsetMinutes * int64_t{60'000};
  const int64_t local = fromMs + offset;
  // From 13:02 with a five-minute step, the division gives 13:00, which lies before the range, so
  // the first mark moves to 13:05.
  int64_t first = local / step * step;
  if (first < local) first += step;
  for (int64_t t = first - offset; t <= toMs; t += step) {
    std::string label = LocalClock(t, offsetMinutes);
    if (step >= 86'400'000)
      label = LocalDate(t, offsetMinutes).substr(5);  // "06-21"
    else if (step >= 60'000)
      label.resize(5);
    marks.push_back({t, label});
  }
  return marks;
}

}  // namespace pel
