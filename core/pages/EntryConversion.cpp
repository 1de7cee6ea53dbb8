/*
 * Converts between the texts a user types and the register values of the Parameter and Grid CMD
 * pages, in both directions. The Convert functions return a Conversion with the registers, their
 * count, the text and a result code; a refused entry is reported through that code. The kind of
 * the table row picks the scan, the scaling and the bounds. The Format functions undo the scaling
 * for values read back. Parameter rows tell an unreadable entry from one out of range, while grid
 * commands and the power factor curve report both as an input error.
 */
#include "pages/EntryConversion.h"

#include <cstdio>
#include <optional>

#include "text/EntryCharacters.h"
#include "text/ValueConversion.h"

namespace pel {

namespace {

// The result is a view into the argument and is valid only as long as the characters it was taken
// from.
std::string_view Trimmed(std::string_view text) {
  const size_t begin = SkipBlanks(text);
  size_t end = text.size();
  while (end > begin && IsBlank(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

// Covers the signed and the unsigned reading of 16 bits: -1 and 65535 both pass and are stored as
// 0xFFFF.
bool FitsRegister(int64_t n) {
  return n >= -32768 && n <= 65535;
}

std::string Decimal(int64_t n) {
  return std::to_string(n);
}

// A date field read by position: blanks, then digits up to the field's end.
std::optional<int> DateField(std::string_view field) {
  size_t i = SkipBlanks(field);
  // A blank field is no number, which the caller must be able to tell from a typed 0.
  if (i == field.size()) return std::nullopt;
  int n = 0;
  for (; i < field.size(); ++i) {
    if (!IsDigit(field[i])) return std::nullopt;
    n = n * 10 + (field[i] - '0');
  }
  return n;
}

// Registers arrive high byte first, register k at bytes 2k and 2k + 1.
uint16_t Register(const uint8_t* data, int k) {
  return static_cast<uint16_t>(data[2 * k] << 8 | data[2 * k + 1]);
}

Conversion InputError(std::string_view text) {
  Conversion c;
  c.result = setresult::kInputError;
  c.text = std::string(text);
  return c;
}

}  // namespace

// An entry that gives no usable number returns at once as an input error. The others leave their
// first register's value in `first` for the common bound check at the end, except Tenths32, which
// has its own check and returns from its case.
Conversion ConvertParameterEntry(const ParameterRow& row, std::string_view text,
                                 const LocalTime& now) {
  Conversion c;
  c.text = std::string(text);
  c.count = row.registerCount;
  bool inputError = false;
  std::optional<int64_t> first;  // the first register's value, when the entry gave one

  switch (row.type) {
    case ParamType::Integer: {
      const auto n = ScanInteger(text);
      if (!n) return InputError(text);
      first = *n;
      break;
    }
    case ParamType::Tenths:
    case ParamType::Hundredths: {
      const auto v = ScanFloat(text);
      if (!v) return InputError(text);
      // The bounds are in raw register units, so the entry is scaled before it is compared: 12.5
      // in a Tenths row is held against them as 125.
      first = row.type == ParamType::Tenths ? TenthsOf(*v) : HundredthsOf(*v);
      break;
    }
    case ParamType::Tenths32: {
      const auto v = ScanFloat(text);
      if (!v) return InputError(text);
      // Not held against the row's bounds, but a total energy is never
      // negative and must fit its 32 bits: wrapping would store nonsense.
      const int64_t n = TenthsUnrounded(*v);
      if (n < 0 || n > 0xFFFFFFFFll) {
        c.result = setresult::kOutOfRange;
        return c;
      }
      // High word first: 70000.0 gives n = 700000, stored as 0x000A and 0xAE60.
      c.registers[0] = static_cast<uint16_t>(n >> 16);
      c.registers[1] = static_cast<uint16_t>(n & 0xFFFF);
      return c;
    }
    case ParamType::DateTime: {
      int fields[6];
      if (text == "pc" || text == "PC") {
        fields[0] = now.year;
        fields[1] = now.month;
        fields[2] = now.day;
        fields[3] = now.hour;
        fields[4] = now.minute;
        fields[5] = now.second;
        // The register counts years from 2000, and that count is what the row's bounds apply to.
        first = now.year - 2000;
      } else {
        // The exact length keeps each substr below inside the text, as the last field covers
        // positions 17 and 18.
        if (text.size() != 19) return InputError(text);
        // year, month, day, hour, minute, second: position, width, lowest, highest
        struct FieldSpec {
          size_t at, width;
          int lowest, highest;
        };
        static constexpr FieldSpec kFields[6] = {{0, 4, 2001, 9999}, {5, 2, 1, 12},
                                                 {8, 2, 1, 31},      {11, 2, 0, 23},
                                                 {14, 2, 0, 59},     {17, 2, 0, 59}};
        for (int f = 0; f < 6; ++f) {
          const auto n = DateField(text.substr(kFields[f].at, kFields[f].width));
          // An unreadable field counts as 0 and the loop goes on, so that a bad month or minute is
          // remembered while the year can still be held against the row's bounds.
          fields[f] = n.value_or(0);
          if (!n || *n < kFields[f].lowest || *n > kFields[f].highest) inputError = true;
          // The year is kept even when it fails its own range: 1999 gives -1, which the check at
          // the end reports as out of range.
          if (f == 0 && n) first = *n - 2000;
        }
        if (!first) return InputError(text);
        fields[0] = static_cast<int>(*first) + 2000;
      }
      c.registers[0] = static_cast<uint16_t>(fields[0] - 2000);
      for (int f = 1; f < 6; ++f) c.registers[f] = static_cast<uint16_t>(fields[f]);
      break;
    }
    case ParamType::IpAddress: {
      const std::string_view ip = Trimmed(text);
      int bytes[4] = {};
      int field = 0;
      int digits = 0;
      // Running one step past the last character lets the end of the text close the fourth number
      // as a dot closes the others. An empty number, as in "1..2", is caught there by its digit
      // count of 0.
      for (size_t i = 0; i <= ip.size() && !inputError; ++i) {
        if (i == ip.size() || ip[i] == '.') {
          if (digits == 0 || field > 3) inputError = true;
          ++field;
          digits = 0;
        } else if (IsDigit(ip[i]) && field < 4) {
          bytes[field] = bytes[field] * 10 + (ip[i] - '0');
          // Testing after each digit also keeps the number small, so a long run of digits cannot
          // overflow it.
          if (++digits > 3 || bytes[field] > 255) inputError = true;
        } else {
          inputError = true;
        }
      }
      if (inputError || field != 4) return InputError(text);
      c.registers[0] = static_cast<uint16_t>(bytes[0] << 8 | bytes[1]);
      c.registers[1] = static_cast<uint16_t>(bytes[2] << 8 | bytes[3]);
      c.text = std::to_string(bytes[0]) + "." + std::to_string(bytes[1]) + "." +
               std::to_string(bytes[2]) + "." + std::to_string(bytes[3]);
      first = c.registers[0];
      break;
    }
  }

  // Every path that left `first` empty has returned by now, so it can be dereferenced here and in
  // the bound check. Date and address rows have already filled their registers.
  if (row.type == ParamType::Integer || row.type == ParamType::Tenths ||
      row.type == ParamType::Hundredths)
    c.registers[0] = static_cast<uint16_t>(*first & 0xFFFF);

  // The bound is held against the first register. A value that does not fit
  // a register at all is out of range too, rather than cut to its low 16
  // bits (65537 would otherwise be written as 1).
  if (*first < 0 || *first > 0xFFFF || *first < row.lowest || *first > row.highest) {
    c.result = setresult::kOutOfRange;
    return c;
  }
  // Set only after the bound check, so a date with both a year out of bounds and a bad month is
  // reported as out of range.
  if (inputError) c.result = setresult::kInputError;
  return c;
}

std::string FormatParameterValue(const ParameterRow& row, const uint8_t* data, int byteCount) {
  switch (row.type) {
    case ParamType::DateTime: {
      // An answer too short for its six registers gives an empty text instead of a read past its
      // end.
      if (byteCount < 12) return "";
      char part[16];
      const int year = Register(data, 0);
      std::snprintf(part, sizeof part, "%4d", year);
      std::string s = part;
      for (int k = 1; k < 6; ++k) {
        if (year > 0) s += "-";
        std::snprintf(part, sizeof part, "%02d", Register(data, k));
        s += part;
      }
      return s;
    }
    case ParamType::IpAddress:
      if (byteCount < 4) return "";
      return std::to_string(data[0]) + "." + std::to_string(data[1]) + "." +
             std::to_string(data[2]) + "." + std::to_string(data[3]);
    default:
      break;
  }
  // The data bytes joined high byte first; of more than four only the last four count.
  uint32_t n = 0;
  for (int i = byteCount > 4 ? byteCount - 4 : 0; i < byteCount; ++i) n = n << 8 | data[i];
  switch (row.type) {
    case ParamType::Tenths:
    case ParamType::Tenths32:
      // Undoes the scaling of the entry: the bytes 00 0A AE 60 join to 700000 and show as 70000.0.
      return FormatFixed(n * 0.1, 1);
    case ParamType::Hundredths:
      return FormatFixed(n * 0.01, 2);
    default:
      return std::to_string(n);
  }
}

// `index` picks the row of kGridCommands and is not checked, so it must be a valid one. `recall`
// matters only for a Switch row with a recall byte.
Conversion ConvertGridEntry(int index, std::string_view text, bool recall) {
  const GridCommand& cmd = kGridCommands[static_cast<size_t>(index)];
  Conversion c;
  c.text = std::string(text);
  c.count = cmd.registerCount;
  int64_t reg = 0;
  bool accepted = true;

  switch (cmd.type) {
    case GridValueType::None:
      return c;
    case GridValueType::Switch:
    case GridValueType::Percent:
    case GridValueType::Integer: {
      const auto n = ScanInteger(text);
      if (!n) return InputError(text);
      reg = *n;
      // Bounds are unsigned, so a negative entry fails every one of them.
      if (cmd.type == GridValueType::Switch) {
        accepted = reg >= 0 && reg <= 1;
        // Recall goes into the high byte: a 1 becomes 257, or 0x0101. It is added after the check,
        // which must see only the typed 0 or 1.
        if (cmd.recallByte) reg += recall ? 256 : 0;
      } else if (cmd.type == GridValueType::Percent) {
        // An `alsoAccepted` of 0 means that the row has no extra value beyond its range.
        accepted = (reg >= 0 && reg <= cmd.percentTop) ||
                   (cmd.alsoAccepted != 0 && reg == cmd.alsoAccepted);
      } else {
        // Any value the register can hold, read as signed or unsigned; more
        // would be cut to its low 16 bits and land somewhere unrelated.
        accepted = FitsRegister(reg);
      }
      break;
    }
    case GridValueType::Tenths:
    case GridValueType::TenthsTo500:
    case GridValueType::TenthsTo100:
    case GridValueType::TenthsTo10:
    case GridValueType::Hundredths: {
      const auto v = ScanFloat(text);
      if (!v) return InputError(text);
      // Scaled to register units first, so the limits below are in tenths: 5000 stands for 500.0.
      reg = cmd.type == GridValueType::Hundredths ? HundredthsOf(*v) : TenthsOf(*v);
      if (cmd.type == GridValueType::TenthsTo500)
        accepted = reg >= 0 && reg <= 5000;
      else if (cmd.type == GridValueType::TenthsTo100)
        accepted = reg >= 0 && reg <= 1000;
      else if (cmd.type == GridValueType::TenthsTo10)
        // A rate typed below zero is refused, not rounded up to a rate of 0.
        accepted = *v >= 0.0f && reg <= 100;
      else
        accepted = FitsRegister(reg);
      break;
    }
    case GridValueType::PowerFactor: {
      const auto v = ScanFloat(text);
      if (!v) return InputError(text);
      // A negative power factor has no register value here: the kind
      // (under- or overexcited) is the row's, not the sign's.
      accepted = *v <= 1.0f && *v >= 0.0f;
      const int64_t m = PowerFactorMagnitude(*v);
      // 10000 is the zero point and the row's sign picks the side: a magnitude of 9500 gives 500
      // with a pfSign of -1 and 19500 with 1.
      reg = 10000 + cmd.pfSign * m;
      break;
    }
    // Neither kind fits a single typed value; a curve's eight texts go through ConvertPfCurve.
    case GridValueType::PfCurve:
    case GridValueType::ChangePassword:
      return InputError(text);
  }
  if (!accepted) return InputError(text);
  c.registers[0] = static_cast<uint16_t>(reg & 0xFFFF);
  return c;
}

// The texts alternate load and power factor, and point k fills registers 2k and 2k + 1. A failure
// is only noted, so the loops run through all four points before the result is set.
Conversion ConvertPfCurve(const std::array<std::string, 8>& points) {
  Conversion c;
  c.count = 8;
  bool failed = false;
  int loads[4];
  for (int k = 0; k < 4; ++k) {
    const std::string_view text = Trimmed(points[static_cast<size_t>(2 * k)]);
    // 255 marks a point that is not used. Leaving the load empty is allowed for the third and
    // fourth point only, and a load above 100 is turned into the same mark.
    int load = 255;
    if (text.empty()) {
      if (k < 2) failed = true;
    } else if (const auto n = ScanInteger(text); !n || *n < 0) {
      failed = true;  // a negative load is no point of a curve
    } else {
      load = *n > 100 ? 255 : static_cast<int>(*n);
    }
    loads[k] = load;
    // Loads have to rise, and after 100 there would be no room for a second point.
    if (k == 0 && load == 100) failed = true;
    // After a load of up to 100 the next one must be higher, and only a load of 100 may be
    // followed by an unused point. So 20, 50, 100 and an empty fourth load pass, while 20, 50, 80
    // and an empty one fail.
    if (k > 0 && loads[k - 1] <= 100) {
      if (load <= loads[k - 1]) failed = true;
      if (load == 255 && loads[k - 1] != 100) failed = true;
    }
    c.registers[static_cast<size_t>(2 * k)] = static_cast<uint16_t>(load);
  }
  for (int k = 0; k < 4; ++k) {
    std::string_view text = Trimmed(points[static_cast<size_t>(2 * k + 1)]);
    // A missing power factor counts as 1, so a point left empty still gets a valid register.
    if (text.empty()) text = "1";
    const auto v = ScanFloat(text);
    // Unlike the single PowerFactor entry, a curve point takes a sign, since no table row supplies
    // one.
    if (!v || *v < -1.0f || *v > 1.0f) {
      failed = true;
      continue;
    }
    c.registers[static_cast<size_t>(2 * k + 1)] =
        static_cast<uint16_t>(CurvePowerFactorRegister(*v));
  }
  if (failed) c.result = setresult::kInputError;
  return c;
}

std::string FormatGridValue(int index, uint16_t reg) {
  const GridCommand& cmd = kGridCommands[static_cast<size_t>(index)];
  switch (cmd.type) {
    case GridValueType::Switch:
      // Masks off the recall byte that ConvertGridEntry may have added, so 257 shows as the "1"
      // that was typed.
      return std::to_string(cmd.recallByte ? reg & 0xFF : reg);
    case GridValueType::Percent:
    case GridValueType::Integer:
      // Shown unsigned: an Integer entry of -1 comes back as 65535.
      return std::to_string(reg);
    case GridValueType::Tenths:
    case GridValueType::TenthsTo500:
    case GridValueType::TenthsTo100:
    case GridValueType::TenthsTo10:
      return FormatFixed(reg * 0.1, 1);
    case GridValueType::Hundredths:
      return FormatFixed(reg * 0.01, 2);
    case GridValueType::PowerFactor:
      // The subtraction is done in int and may go below zero: 500 shows as -0.95 and 19500 as
      // 0.95.
      return FormatFixed((reg - 10000) * 0.0001, 2);
    default:
      return "";
  }
}

std::array<std::string, 8> FormatPfCurve(const std::array<uint16_t, 8>& registers) {
  std::array<std::string, 8> points;
  for (size_t k = 0; k < 4; ++k) {
    const uint16_t load = registers[2 * k];
    // An unused point, marked 255, leaves both its texts empty, which is how ConvertPfCurve
    // expects it to be entered.
    if (load > 100) continue;
    points[2 * k] = Decimal(load);
    points[2 * k + 1] = FormatFixed((registers[2 * k + 1] - 10000) * 0.0001, 2);
  }
  return points;
}

}  // namespace pel
