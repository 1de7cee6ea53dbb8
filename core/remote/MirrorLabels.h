#pragma once
// The value labels that the site copies to the service side, one per timer
// tick, in this order, over and over. They are also the only controls whose
// text the service side lets its peer set.

#include <array>
#include <cstddef>

namespace pel {

inline constexpr std::array<int, 14> kMirroredLabels = {
    1007, 1009, 1011, 1013, 1015, 1017, 1019, 1021, 1202, 1204, 1206, 1208, 1210, 1212,
};

constexpr bool IsMirroredLabel(int id) {
  for (const int label : kMirroredLabels)
    if (label == id) return true;
  return false;
}

}  // namespace pel
