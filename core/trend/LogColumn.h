#pragma once
// A column of a log or a chart: a quantity's name, its unit and how many
// decimals its numbers carry. A value that was not read is NaN throughout.

#include <cmath>
#include <limits>
#include <string>

namespace pel {

struct LogColumn {
  std::string name;
  std::string unit;  // empty for a plain number
  int decimals = 0;
  friend bool operator==(const LogColumn&, const LogColumn&) = default;
};

inline constexpr double kNotRead = std::numeric_limits<double>::quiet_NaN();
inline bool IsRead(double v) {
  return !std::isnan(v);
}

}  // namespace pel
