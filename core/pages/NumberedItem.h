#pragma once
// A list item as the pages' lists show it: "07.Name", numbered from 1.

#include <cstdio>
#include <string>

namespace pel {

inline std::string NumberedItem(int number, const std::string& name) {
  char prefix[16];
  std::snprintf(prefix, sizeof prefix, "%02d.", number);
  return prefix + name;
}

}  // namespace pel
