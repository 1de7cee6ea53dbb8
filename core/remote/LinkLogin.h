#pragma once
// The login of the link and the reading of its address fields. The login
// text carries the service code, so it is kept in memory only: never shown,
// logged or written to a file.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace pel {

// "CODE=" and the service code, padded on the left with blanks to four places.
std::string LinkLoginText(uint32_t serviceCode);

// The port of the value field: blanks around it are dropped, then its leading
// digits count (0 when there are none).
uint32_t LinkPortOf(std::string_view valueText);
constexpr bool LinkPortValid(uint32_t port) {
  return port >= 1 && port <= 9998;
}

// The message read as text (up to a terminator, if one came) equals the login.
bool IsLoginMessage(const uint8_t* message, size_t count, const std::string& login);

}  // namespace pel
