#pragma once
// How a settings operation of the Parameter and Grid CMD pages ends: 200 is
// success, 201..208 are the failures shown as sGridErrorTable[result - 201].
// Entry conversions give the same codes for what they refuse.

#include <cstddef>
#include <cstdint>

namespace pel::setresult {

constexpr uint8_t kOk = 200;
constexpr uint8_t kInputError = 201;
constexpr uint8_t kRecallFail = 204;
constexpr uint8_t kDataFail = 205;
constexpr uint8_t kPfModeFail = 206;
constexpr uint8_t kReadFail = 207;
constexpr uint8_t kOutOfRange = 208;

// The row of sGridErrorTable that names failure `result`.
constexpr size_t ErrorRow(uint8_t result) {
  return static_cast<size_t>(result - kInputError);
}

}  // namespace pel::setresult
