/*
 * Searches in list order, so the first of duplicate ids wins.
 */
#include "shell/PageValue.h"

namespace pel {

std::string ValueShownBy(const std::vector<PageValue>& values, int id) {
  for (const PageValue& v : values)
    if (v.id == id) return v.text;
  return {};
}

}  // namespace pel
