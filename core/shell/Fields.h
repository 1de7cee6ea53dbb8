#pragma once
// The page input fields bound to edits (besides the three settings).

#include <cstdint>
#include <string>

namespace pel {

struct Fields {
  std::string PasswordText;  // 1005, never shown
  std::string ValueText;     // 1003
  uint32_t NumberField = 0;  // 1027
  std::string SecondText;    // 1028
  std::string ThirdText;     // 1051
};

}  // namespace pel
