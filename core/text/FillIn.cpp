/*
 * Copies the pattern in one pass and never rescans inserted values, so a "%s" inside a value stays
 * as it is.
 */
#include "text/FillIn.h"

namespace pel {

std::string FillIn(std::string_view pattern, std::initializer_list<std::string_view> values) {
  std::string out;
  out.reserve(pattern.size());
  const std::string_view* next = values.begin();
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != '%' || i + 1 == pattern.size()) {
      out += pattern[i];
      continue;
    }
    const char c = pattern[i + 1];
    if (c == 's') {
      if (next != values.end()) out += *next++;
      ++i;
    } else if (c == '%') {
      out += '%';
      ++i;
    } else {
      // The next round copies the letter, so "%d" survives whole.
      out += '%';
    }
  }
  return out;
}

}  // namespace pel
