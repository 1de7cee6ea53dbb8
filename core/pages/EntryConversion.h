#pragma once
// Entry texts to register values and register values to display texts, for
// the Parameter and Grid CMD pages, by the number rules of ValueConversion.h.
// Everything here is pure: no dialog, no port, no clock of its own.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "pages/GridCommandTable.h"
#include "pages/ParameterTable.h"
#include "pages/SetResult.h"
#include "shell/Clock.h"

namespace pel {

// Up to eight register values and the entry text to show afterwards.
struct Conversion {
  uint8_t result = setresult::kOk;  // kOk, kInputError or kOutOfRange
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
