#include "text/ValueConversion.h"

#include <charconv>
#include <cmath>

#include "text/EntryCharacters.h"

namespace pel {

namespace {

// Far beyond every register and bound, yet safe to add and compare.
constexpr int64_t kSaturated = 1'000'000'000'000'000;

// Truncation toward zero that never overflows: a float beyond the range of
// int64 (or not a number) would otherwise be undefined behaviour.
int64_t Truncate(float x) {
  if (std::isnan(x)) return kSaturated;
  if (x >= 1e15f) return kSaturated;
  if (x <= -1e15f) return -kSaturated;
  return static_cast<int64_t>(x);
}

}  // namespace

std::optional<int64_t> ScanInteger(std::string_view text) {
  size_t i = SkipBlanks(text);
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i >= text.size() || !IsDigit(text[i])) return std::nullopt;
  int64_t n = 0;
  for (; i < text.size() && IsDigit(text[i]); ++i) {
    n = n * 10 + (text[i] - '0');
    if (n > kSaturated) n = kSaturated;
  }
  // "1e2", "0x50" or "80.6" are not whole numbers: taking their first digits
  // would write another value than the one typed.
  if (SkipBlanks(text, i) != text.size()) return std::nullopt;
  return negative ? -n : n;
}

std::optional<float> ScanFloat(std::string_view text) {
  size_t i = SkipBlanks(text);
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  const size_t start = i;
  size_t digits = 0;
  for (; i < text.size() && IsDigit(text[i]); ++i) ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    for (; i < text.size() && IsDigit(text[i]); ++i) ++digits;
  }
  if (digits == 0) return std::nullopt;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    if (j < text.size() && IsDigit(text[j])) {
      i = j;
      while (i < text.size() && IsDigit(text[i])) ++i;
    }
  }
  // Only blanks may follow the number ("255.5x" or "5e" is refused whole).
  if (SkipBlanks(text, i) != text.size()) return std::nullopt;
  float value = 0.0f;
  const auto [end, error] = std::from_chars(text.data() + start, text.data() + i, value);
  (void)end;
  if (error == std::errc::result_out_of_range) {
    // Beyond single precision: very large reads as infinity, which every
    // bound refuses; very small as 0.
    double wide = 0.0;
    const auto [wideEnd, wideError] = std::from_chars(text.data() + start, text.data() + i, wide);
    (void)wideEnd;
    const std::string_view token = text.substr(start, i - start);
    const bool tiny = wideError == std::errc{} ? std::fabs(wide) < 1.0
                                               : token.find("e-") != std::string_view::npos ||
                                                     token.find("E-") != std::string_view::npos;
    value = tiny ? 0.0f : INFINITY;
  } else if (error != std::errc{}) {
    return std::nullopt;
  }
  return negative ? -value : value;
}

int64_t TenthsOf(float v) {
  float x = v * 100.0f;
  x = x + 9.0f;
  x = x * 0.1f;
  return Truncate(x);
}

int64_t HundredthsOf(float v) {
  float x = v * 10000.0f;
  x = x + 99.0f;
  x = x * 0.01f;
  return Truncate(x);
}

int64_t TenthsUnrounded(float v) {
  return Truncate(v * 10.0f);
}

int64_t PowerFactorMagnitude(float v) {
  return (9 + Truncate(v * 100000.0f)) / 10;
}

int64_t CurvePowerFactorRegister(float v) {
  float x = v * 100000.0f;
  x = x + 9.0f;
  x = x * 0.1f;
  x = x + 10000.0f;
  return Truncate(x);
}

std::string FormatFixed(double value, int decimals) {
  char buffer[400];
  const auto [end, error] =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  if (error != std::errc{}) return "?";
  return std::string(buffer, end);
}

}  // namespace pel
