#pragma once
// What the Parameter and Grid CMD pages accept as a value, row by row, in the
// numbers the user types: the kind of entry, the lowest and highest value and
// the step of the register. The manual's appendix is written from it; a test
// holds it against the conversions that check an entry.

#include <cstdint>
#include <optional>

#include "pages/GridCommandTable.h"
#include "pages/ParameterTable.h"

namespace pel {

enum class EntryKind : uint8_t {
  Number,     // a number from lowest to highest, in steps of 10^-decimals
  NoValue,    // the command takes no value
  DateTime,   // "YYYY-MM-DD hh:mm:ss" or "pc"
  IpAddress,  // four numbers 0 to 255 joined by "."
  PfCurve,    // four points of load and power factor
};

struct EntryBounds {
  EntryKind kind = EntryKind::Number;
  // Raw register values: the typed value times 10^decimals.
  int64_t lowest = 0;
  int64_t highest = 0;
  int decimals = 0;
  // One more raw value taken beyond the range (row 1's 255: no limit).
  std::optional<int64_t> alsoAccepted;
  // The date's years, for DateTime.
  int firstYear = 0, lastYear = 0;
};

EntryBounds ParameterEntryBounds(const ParameterRow& row);
EntryBounds GridEntryBounds(const GridCommand& command);

}  // namespace pel
