#pragma once
// The code that unlocks an inverter's grid settings: six ASCII characters
// written to registers 136 to 138 before every grid command. It is a setting
// of the session, held in memory only; nothing here prints, logs or stores it.

#include <array>
#include <cstdint>
#include <string_view>

namespace pel {

class UnlockCode {
 public:
  static constexpr size_t kLength = 6;

  UnlockCode();  // the built-in default
  ~UnlockCode();
  UnlockCode(const UnlockCode&) = delete;
  UnlockCode& operator=(const UnlockCode&) = delete;

  // Takes `code` when it is six printable ASCII characters; false otherwise,
  // and the code in use stays.
  bool Set(std::string_view code);
  static bool Acceptable(std::string_view code);
  // Back to the built-in default.
  void Reset();
  // Characters 2k + 1 and 2k + 2 as one register, the first in the high byte.
  uint16_t Register(int k) const;

 private:
  std::array<char, kLength> chars_{};
};

// The built-in default, shared with the simulator so that the two match out
// of the box. Real inverters may use another code: the user sets it.
extern const char kDefaultUnlockCode[UnlockCode::kLength + 1];

// Overwrites a buffer that held a code, in a way the compiler keeps.
void WipeSecret(char* bytes, size_t length);

}  // namespace pel
