#pragma once
// Numbers read from entry texts and printed for display, and the rounding
// terms that turn them into register values: what the pages and the record
// form convert with. Everything here is pure: no dialog, no port, no clock.
//
// Numbers with a fraction are read in single precision and carried through
// the rounding terms in single precision, as inverter users have always seen
// them converted (22.95 V gives 230, 22.9 V gives 229). Reading and printing
// never depend on the process's locale: the decimal mark is always '.'.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pel {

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

}  // namespace pel
