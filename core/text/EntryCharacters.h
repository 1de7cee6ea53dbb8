#pragma once
// The characters an entry text is read by: blanks around a number and its
// digits, in the C locale whatever the process's locale is.

#include <cstddef>
#include <string_view>

namespace pel {

constexpr bool IsBlank(char ch) {
  return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r' || ch == '\v' || ch == '\f';
}

constexpr bool IsDigit(char ch) {
  return ch >= '0' && ch <= '9';
}

// The position of the first character at or after `i` that is no blank.
constexpr size_t SkipBlanks(std::string_view text, size_t i = 0) {
  while (i < text.size() && IsBlank(text[i])) ++i;
  return i;
}

}  // namespace pel
