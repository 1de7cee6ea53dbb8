#pragma once
// Entry texts to register values and register values to display texts, for
// the Parameter and Grid CMD pages. Everything here is pure: no dialog, no
// port, no clock of its own.
//
// Numbers with a fraction are read in single precision and carried through
// the rounding terms in single precision, as inverter users have always seen
// them converted (22.95 V gives 230, 22.9 V gives 229). Reading and printing
// never depend on the process's locale: the decimal mark is always '.'.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "pages/GridCommandTable.h"
#include "pages/ParameterTable.h"
#include "shell/Clock.h"

namespace pel {

// Result codes of a conversion: the page's error steps.
namespace step {
constexpr uint8_t kOk = 200;
constexpr uint8_t kInputError = 201;
constexpr uint8_t kRecallFail = 204;
constexpr uint8_t kDataFail = 205;
constexpr uint8_t kPfModeFail = 206;
constexpr uint8_t kReadFail = 207;
constexpr uint8_t kOutOfRange = 208;
}  // namespace step

// A decimal integer, the whole text: blanks around it, an optional sign,
// digits. Anything else after the digits ("1e2", "0x50", "80.6") gives no
// number. Values too large for any register saturate, so that every bound
// refuses them.
std::optional<int64_t> ScanInteger(std::string_view text);
// A decimal number, the whole text, in single precision: blanks around it,
// optional sign, digits with an optional fraction and exponent. Anything
// else after it ("255.5x", "5e") gives no number.
std::optional<float> ScanFloat(std::string_view text);

// The rounding terms, each truncated toward zero. Results outside the range
// of any register saturate.
int64_t TenthsOf(float v);                  // v x 10 + 0.9: (v x 100 + 9) x 0.1
int64_t HundredthsOf(float v);              // v x 100 + 0.99: (v x 10000 + 99) x 0.01
int64_t TenthsUnrounded(float v);           // v x 10, no rounding term
int64_t PowerFactorMagnitude(float v);      // v x 10000 + 0.9: (9 + (v x 100000)) / 10
int64_t CurvePowerFactorRegister(float v);  // (v x 100000 + 9) x 0.1 + 10000

// printf's "%.Nf" in the C locale.
std::string FormatFixed(double value, int decimals);

// Up to eight register values and the entry text to show afterwards.
struct Conversion {
  uint8_t result = step::kOk;  // kOk, kInputError or kOutOfRange
  std::array<uint16_t, 8> registers{};
  uint8_t count = 0;
  std::string text;  // the value text as the page shows it after the conversion
};

// The Parameter page's value entry for `row`. `now` answers "pc" and "PC".
Conversion ConvertParameterEntry(const ParameterRow& row, std::string_view text,
                                 const LocalTime& now);
// The display text of a read answer's data bytes (2 per register, high byte first).
std::string FormatParameterValue(const ParameterRow& row, const uint8_t* data, int byteCount);

// The Grid CMD page's value entry for command `index` (rows other than the PF
// curve). `recall` is the state of the recall box (row 0 carries it in its
// high byte).
Conversion ConvertGridEntry(int index, std::string_view text, bool recall);
// The eight point edits of the user PF curve, load then PF for points 1 to 4.
Conversion ConvertPfCurve(const std::array<std::string, 8>& points);
// What a read of command `index` shows in the value edit.
std::string FormatGridValue(int index, uint16_t reg);
// What a read of the user PF curve shows in the eight point edits.
std::array<std::string, 8> FormatPfCurve(const std::array<uint16_t, 8>& registers);

}  // namespace pel
