/*
 * Typed text becomes register values and register contents become shown text, and tables of cases
 * pin down both directions. The scaling functions and number scanners come first on their own,
 * followed by whole entries for parameter rows, grid rows and the power factor curve. A conversion
 * returns a result code together with its registers and their count. Where a case lists no
 * registers, the result code alone is compared. The clock is passed in as a value, so entries that
 * take the current time give the same result on every run.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "pages/EntryConversion.h"
#include "text/ValueConversion.h"

namespace pel {
namespace {

// The first count entries are the ones compared; the array can be longer than what the conversion
// filled.
std::vector<uint16_t> Registers(const Conversion& c) {
  return {c.registers.begin(), c.registers.begin() + c.count};
}

// 22.95 is halfway between 229 and 230 tenths and goes up, while 22.9 stays at 229 and 44.99 at
// 4499 hundredths. These values are sensitive to float arithmetic, so a change of type or of the
// order of operations can move one by a unit.
TEST(ValueConversion, RoundingTermsTruncateInSinglePrecision) {
  EXPECT_EQ(TenthsOf(23.0f), 230);
  EXPECT_EQ(TenthsOf(22.95f), 230);
  EXPECT_EQ(TenthsOf(22.9f), 229);
  EXPECT_EQ(TenthsOf(49.9f), 499);
  EXPECT_EQ(TenthsOf(253.0f), 2530);
  EXPECT_EQ(HundredthsOf(47.5f), 4750);
  EXPECT_EQ(HundredthsOf(44.99f), 4499);
  EXPECT_EQ(TenthsUnrounded(1000.5f), 10005);
  EXPECT_EQ(PowerFactorMagnitude(0.95f), 9500);
  // The curve stores a power factor as 10000 plus 10000 times its value, which maps -1 to 1 onto 0
  // to 20000 without a sign. 0.95 gives 10000 + 9500 = 19500.
  EXPECT_EQ(CurvePowerFactorRegister(-1.0f), 0);
  EXPECT_EQ(CurvePowerFactorRegister(0.95f), 19500);
  EXPECT_EQ(CurvePowerFactorRegister(1.0f), 20000);
  // Far beyond any register: saturated, never undefined.
  EXPECT_GT(TenthsOf(INFINITY), 0xFFFFFFFFll);
  // Converting an infinite or huge float straight to an integer is undefined in C++. Saturating
  // instead gives a number that still lies outside a register's range, so a later range check can
  // refuse it.
  EXPECT_LT(TenthsOf(-1e30f), -0xFFFFll);
}

TEST(ValueConversion, ScannersTakeOnlyAWholeNumber) {
  struct Case {
    const char* text;
    std::optional<int64_t> integer;
    std::optional<float> number;
  };
  // Blanks around the number are accepted, but anything else left over refuses the whole text, so
  // "255.5x" does not pass as 255.5. The integer scanner takes neither a fraction nor an exponent,
  // which is why "1e2" is refused there although it is a whole number. Hex and a decimal comma are
  // refused by both.
  const Case cases[] = {
      {"12", 12, 12.0f},
      {"  12.5 \t", std::nullopt, 12.5f},
      {" 12 ", 12, 12.0f},
      {"+3", 3, 3.0f},
      {"-7", -7, -7.0f},
      {"-.5", std::nullopt, -0.5f},
      {"1e3", std::nullopt, 1000.0f},
      {"1e2", std::nullopt, 100.0f},
      {"0x50", std::nullopt, std::nullopt},
      {"80.6", std::nullopt, 80.6f},
      {"255.5x", std::nullopt, std::nullopt},
      {"3x", std::nullopt, std::nullopt},
      {"5e", std::nullopt, std::nullopt},
      {"5 5", std::nullopt, std::nullopt},
      {"12,5", std::nullopt, std::nullopt},
      {"", std::nullopt, std::nullopt},
      {".", std::nullopt, std::nullopt},
      {"abc", std::nullopt, std::nullopt},
      {"- 1", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ScanInteger(c.text), c.integer) << c.text;
    EXPECT_EQ(ScanFloat(c.text), c.number) << c.text;
  }
  // Numbers too large or too small for a float still count as numbers: they become infinity and 0,
  // not an empty result. An integer of 23 digits saturates above 32 bits and does not wrap round
  // into range.
  EXPECT_TRUE(std::isinf(*ScanFloat("1e50")));
  EXPECT_EQ(*ScanFloat("1e-50"), 0.0f);
  EXPECT_GT(*ScanInteger("99999999999999999999999"), 0xFFFFFFFFll);
}

// The row is an index into kParameters, and the row decides the scale, the limits and the number
// of registers.
struct ParamCase {
  int row;
  const char* text;
  uint8_t result;
  std::vector<uint16_t> registers;  // checked when given
};

// kInputError stands for text that cannot be read as the row's kind of value. kOutOfRange stands
// for a readable value beyond the row's limits, and the registers may be filled even then, as
// 44.99 with 4499 shows.
TEST(ValueConversion, ParameterEntries) {
  // Row 10 counts hundredths and row 8 tenths. Row 30 fills two registers, high word first, so
  // 1000.5 gives 0 and 10005. As a float 429496729.5 becomes 429496736, and ten times that no
  // longer fits 32 bits. Row 33 packs two address bytes to a register: 192.168 is 0xC0A8. Row 4
  // stores the year less 2000 and reads fixed positions, so a one-digit second is refused.
  const ParamCase cases[] = {
      {10, "47.5", setresult::kOk, {4750}},
      {10, "255.5x", setresult::kInputError, {}},  // not 2555
      {10, "47.5 ", setresult::kOk, {4750}},
      {10, "44.99", setresult::kOutOfRange, {4499}},
      {5, "49.9", setresult::kOutOfRange, {499}},
      {8, "23", setresult::kOk, {230}},
      {8, "22.95", setresult::kOk, {230}},
      {8, "22.9", setresult::kOk, {229}},
      {36, "100", setresult::kOk, {1000}},
      {36, "2000.1", setresult::kOutOfRange, {}},
      {4, "2016-10-20 08:05:00", setresult::kOk, {16, 10, 20, 8, 5, 0}},
      {4, "2016/10/20T08.05.00", setresult::kOk, {16, 10, 20, 8, 5, 0}},  // separators unread
      {4, "2000-01-01 00:00:00", setresult::kInputError, {}},
      {4, "2016-10-20 08:05:0", setresult::kInputError, {}},
      {4, "2099-01-01 00:00:00", setresult::kOutOfRange, {}},
      {4, "2099-13-01 00:00:00", setresult::kOutOfRange, {}},  // the bound wins over the month
      {4, "2016-13-01 00:00:00", setresult::kInputError, {}},
      {4, "2016-02-00 00:00:00", setresult::kInputError, {}},
      {4, "2016-10-20 24:00:00", setresult::kInputError, {}},
      {4, "2016-10-20 08:60:00", setresult::kInputError, {}},
      {4, "2016-1x-20 08:05:00", setresult::kInputError, {}},
      {4, "20x6-10-20 08:05:00", setresult::kInputError, {}},
      {4, "1999-10-20 08:05:00", setresult::kOutOfRange, {}},
      {4, "2060-12-31 23:59:59", setresult::kOk, {60, 12, 31, 23, 59, 59}},
      {4, "pc", setresult::kOk, {26, 12, 18, 9, 30, 15}},
      {4, "PC", setresult::kOk, {26, 12, 18, 9, 30, 15}},
      {4, "Pc", setresult::kInputError, {}},
      {33, "10.0.0.5", setresult::kOk, {2560, 5}},
      {33, "192.168.1.255", setresult::kOk, {0xC0A8, 0x01FF}},
      {33, "192.168.1.300", setresult::kInputError, {}},
      {33, "10.0.0", setresult::kInputError, {}},
      {33, "10..0.5", setresult::kInputError, {}},
      {33, "10.0.0.5.1", setresult::kInputError, {}},
      {33, "10.0.0.5x", setresult::kInputError, {}},
      {30, "1000.5", setresult::kOk, {0, 10005}},
      {30, "429496729.5", setresult::kOutOfRange, {}},  // beyond 32 bits
      {30, "-1", setresult::kOutOfRange, {}},
      {0, "", setresult::kInputError, {}},
      {0, "abc", setresult::kInputError, {}},
      {0, " 3x", setresult::kInputError, {}},
      {0, " 3 ", setresult::kOk, {3}},
      {0, "7", setresult::kOutOfRange, {}},
      {0, "-1", setresult::kOutOfRange, {}},
      {1, "5", setresult::kOk, {5}},
      {21, "60000", setresult::kOk, {60000}},
      {21, "65537", setresult::kOutOfRange, {}},   // not cut to 1
      {13, "-65435", setresult::kOutOfRange, {}},  // not cut to 101
  };
  // A fixed time, so that "pc" and "PC" have a known result: 2026 less 2000 is the 26 expected
  // first.
  const LocalTime now{2026, 12, 18, 9, 30, 15};
  for (const ParamCase& c : cases) {
    const Conversion got =
        ConvertParameterEntry(kParameters[static_cast<size_t>(c.row)], c.text, now);
    EXPECT_EQ(got.result, c.result) << c.row << " " << c.text;
    if (!c.registers.empty()) {
      EXPECT_EQ(Registers(got), c.registers) << c.row << " " << c.text;
    }
  }
}

// An address is rewritten in plain form, without blanks or leading zeros, and 010 is read as
// decimal 10, not as octal 8. The other two keep what was typed: "pc" stays "pc" although its
// registers hold the time.
TEST(ValueConversion, ParameterEntryKeepsOrRewritesTheText) {
  const LocalTime now{};
  EXPECT_EQ(ConvertParameterEntry(kParameters[33], " 010.0.0.5 ", now).text, "10.0.0.5");
  EXPECT_EQ(ConvertParameterEntry(kParameters[10], "47.5", now).text, "47.5");
  EXPECT_EQ(ConvertParameterEntry(kParameters[4], "pc", now).text, "pc");
}

TEST(ValueConversion, ParameterReadDisplay) {
  struct Case {
    int row;
    std::vector<uint8_t> data;
    const char* shown;
  };
  // The data are bytes as read, high byte first: 0x09E2 is 2530 and shows as 253.0 in tenths,
  // 0x128E is 4750 and shows as 47.50 in hundredths. The clock takes two bytes a field and the
  // address one byte a part. The texts are compared exactly, the clock's leading blanks included.
  const Case cases[] = {
      {4, {0, 16, 0, 10, 0, 20, 0, 8, 0, 5, 0, 0}, "  16-10-20-08-05-00"},
      {4, {0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0}, "   00101000000"},
      {33, {10, 0, 0, 5}, "10.0.0.5"},
      {33, {192, 168, 1, 255}, "192.168.1.255"},
      {8, {0x09, 0xE2}, "253.0"},
      {10, {0x12, 0x8E}, "47.50"},
      {21, {0xEA, 0x60}, "60000"},
      {1, {0x00, 0x05}, "5"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FormatParameterValue(kParameters[static_cast<size_t>(c.row)], c.data.data(),
                                   static_cast<int>(c.data.size())),
              c.shown)
        << c.row;
}

// Here the row is a bare number handed to ConvertGridEntry, not an index into kParameters. The
// recall flag changes the result for row 0 alone.
struct GridCase {
  int row;
  const char* text;
  bool recall;
  uint8_t result;
  std::vector<uint16_t> registers;
};

// Unlike the parameter entries, the refusals in this table are all kInputError, for a value past
// the limit as well as for unreadable text.
TEST(ValueConversion, GridEntries) {
  // Row 3 stores 10000 less the scaled power factor and row 4 adds it, so 0.95 becomes 500 in one
  // and 19500 in the other, and neither takes a minus sign. Row 0 adds 256 when recall is set: 1
  // becomes 257. Row 1 ends at 150 but also takes 255. Row 26 takes -1 as the 16-bit pattern
  // 65535. Rows 2 and 37 accept the text given, even when it is empty or no number.
  const GridCase cases[] = {
      {1, "150", false, setresult::kOk, {150}},
      {1, "255", false, setresult::kOk, {255}},
      {1, "151", false, setresult::kInputError, {}},
      {1, "-1", false, setresult::kInputError, {}},
      {15, "101", false, setresult::kInputError, {}},
      {15, "100", false, setresult::kOk, {100}},
      {15, " 80 ", false, setresult::kOk, {80}},
      {15, "1e2", false, setresult::kInputError, {}},   // not 1
      {15, "0x50", false, setresult::kInputError, {}},  // not 0
      {15, "80.6", false, setresult::kInputError, {}},  // not 80
      // The frequency-load rate in tenths of a percent, as it is read back.
      {11, "4", false, setresult::kOk, {40}},
      {11, "4.0", false, setresult::kOk, {40}},
      {11, "2.4", false, setresult::kOk, {24}},
      {11, "10", false, setresult::kOk, {100}},
      {11, "0", false, setresult::kOk, {0}},
      {11, "10.1", false, setresult::kInputError, {}},
      {11, "40", false, setresult::kInputError, {}},  // 400: no whole percent any more
      {11, "101", false, setresult::kInputError, {}},
      {11, "-0.1", false, setresult::kInputError, {}},
      {3, "0.95", false, setresult::kOk, {500}},
      {4, "0.95", false, setresult::kOk, {19500}},
      {3, "1", false, setresult::kOk, {0}},
      {4, "1", false, setresult::kOk, {20000}},
      {3, "1.01", false, setresult::kInputError, {}},
      {3, "-0.95", false, setresult::kInputError, {}},
      {4, "-0.5", false, setresult::kInputError, {}},
      {21, "253.0", false, setresult::kOk, {2530}},
      {21, "500", false, setresult::kOk, {5000}},
      {21, "500.1", false, setresult::kInputError, {}},
      {17, "-1", false, setresult::kInputError, {}},
      {36, "100.0", false, setresult::kOk, {1000}},
      {36, "100.1", false, setresult::kInputError, {}},
      {35, "50.2", false, setresult::kOk, {5020}},
      {25, "20.5", false, setresult::kOk, {205}},
      {0, "1", true, setresult::kOk, {257}},
      {0, "1", false, setresult::kOk, {1}},
      {0, "0", true, setresult::kOk, {256}},
      {0, "2", false, setresult::kInputError, {}},
      {9, "1", true, setresult::kOk, {1}},  // the recall box rides on row 0 only
      {26, "-1", false, setresult::kOk, {65535}},
      {26, "70000", false, setresult::kInputError, {}},  // not cut to 4464
      {26, "", false, setresult::kInputError, {}},
      {2, "", false, setresult::kOk, {}},
      {37, "anything", false, setresult::kOk, {}},
  };
  for (const GridCase& c : cases) {
    const Conversion got = ConvertGridEntry(c.row, c.text, c.recall);
    EXPECT_EQ(got.result, c.result) << c.row << " " << c.text;
    if (!c.registers.empty()) {
      EXPECT_EQ(Registers(got), c.registers) << c.row << " " << c.text;
    }
  }
}

// Loads must rise, and the curve ends at the point whose load is 100, which can be the second at
// the earliest. Points after that are filled with load 255 and power factor 1, so a typed 150
// becomes 255. They must still be readable, since an "x" there refuses the curve. An empty power
// factor counts as 1 and gives 20000.
TEST(ValueConversion, PfCurveEntries) {
  struct Case {
    std::array<std::string, 8> points;  // load 1, PF 1, ... load 4, PF 4
    uint8_t result;
    std::vector<uint16_t> registers;
  };
  const Case cases[] = {
      {{"20", "0.9", "50", "0.95", "100", "1", "", ""},
       setresult::kOk,
       {20, 19000, 50, 19500, 100, 20000, 255, 20000}},
      {{"10", "-1", "40", "-0.95", "70", "0", "100", "1"},
       setresult::kOk,
       {10, 0, 40, 500, 70, 10000, 100, 20000}},
      {{"20", "", "100", "", "150", "", "", ""},
       setresult::kOk,
       {20, 20000, 100, 20000, 255, 20000, 255, 20000}},
      {{"50", "", "40", "", "", "", "", ""}, setresult::kInputError, {}},
      {{"30", "", "60", "", "", "", "", ""}, setresult::kInputError, {}},     // point 2 is not 100
      {{"30", "", "30", "", "100", "", "", ""}, setresult::kInputError, {}},  // not rising
      {{"100", "", "", "", "", "", "", ""}, setresult::kInputError, {}},
      {{"", "", "50", "", "100", "", "", ""}, setresult::kInputError, {}},
      {{"20", "", "", "", "", "", "", ""}, setresult::kInputError, {}},
      {{"20", "1.5", "100", "", "", "", "", ""}, setresult::kInputError, {}},
      {{"20", "x", "100", "", "", "", "", ""}, setresult::kInputError, {}},
      {{"-20", "", "100", "", "", "", "", ""}, setresult::kInputError, {}},
      {{"20", "", "100", "", "x", "", "", ""}, setresult::kInputError, {}},
  };
  for (const Case& c : cases) {
    const Conversion got = ConvertPfCurve(c.points);
    EXPECT_EQ(got.result, c.result) << c.points[0] << "," << c.points[2];
    // The table has no names for its cases, so the first two loads printed here tell which one
    // failed.
    if (!c.registers.empty()) {
      EXPECT_EQ(Registers(got), c.registers) << c.points[0];
    }
  }
}

// The sign shown comes from the row: register 500 in row 3 is (10000 - 500) / 10000 with a minus,
// and 19500 in row 4 is 0.95 without one. Row 0 drops the 256 of the recall flag, so 257 shows as
// 1. Row 26 shows its register unsigned. The same 40 is "4.0" in row 11 and "40" in row 15.
TEST(ValueConversion, GridReadDisplay) {
  struct Case {
    int row;
    uint16_t reg;
    const char* shown;
  };
  const Case cases[] = {
      {3, 500, "-0.95"},   {4, 19500, "0.95"},  {0, 257, "1"},       {1, 255, "255"},
      {21, 2530, "253.0"}, {36, 1000, "100.0"}, {35, 4750, "47.50"}, {26, 65535, "65535"},
      {11, 40, "4.0"},     {11, 24, "2.4"},     {15, 40, "40"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatGridValue(c.row, c.reg), c.shown) << c.row;

  // A load of 255 marks an unused point, so both of its fields come back empty and the 20000
  // beside it is not shown. Power factors get two decimals, so an entry of 0.9 returns as 0.90.
  const auto points = FormatPfCurve({20, 19000, 50, 19500, 100, 20000, 255, 20000});
  const std::array<std::string, 8> expected = {"20", "0.90", "50", "0.95", "100", "1.00", "", ""};
  EXPECT_EQ(points, expected);
}

}  // namespace
}  // namespace pel
