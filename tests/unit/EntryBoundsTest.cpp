// The bounds the manual's appendix gives for each setting and grid command,
// held against the conversions that check what the user types: the lowest
// and highest values are taken, one step beyond is refused.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "pages/EntryBounds.h"
#include "pages/EntryConversion.h"

namespace pel {
namespace {

// A raw value as the user would type it, written independently of the
// manual's own formatting.
std::string Typed(int64_t raw, int decimals) {
  double value = static_cast<double>(raw);
  for (int i = 0; i < decimals; ++i) value /= 10;
  char text[40];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

bool Taken(uint8_t result) {
  return result == setresult::kOk;
}

// Below the lowest: a fraction is rounded up by nine tenths of a step and
// then cut toward zero, so that one step below a bound of 0 or less still
// lands on it.
int64_t BelowLowest(const EntryBounds& b) {
  return b.lowest - (b.lowest <= 0 && b.decimals > 0 ? 2 : 1);
}

// Above the highest: beyond the 24 bits of a single-precision number a typed
// value moves in coarser steps than the register's.
int64_t AboveHighest(const EntryBounds& b) {
  return b.highest + (b.highest > (1 << 24) ? 1000 : 1);
}

const LocalTime kNow{2026, 12, 19, 8, 0, 0};

TEST(EntryBounds, EverySettingTakesItsRangeAndRefusesBeyond) {
  for (int i = 0; i < kParameterCount; ++i) {
    const ParameterRow& row = kParameters[static_cast<size_t>(i)];
    const EntryBounds b = ParameterEntryBounds(row);
    SCOPED_TRACE("setting " + std::to_string(i + 1));
    if (b.kind == EntryKind::DateTime) {
      EXPECT_TRUE(
          Taken(ConvertParameterEntry(row, std::to_string(b.firstYear) + "-01-01 00:00:00", kNow)
                    .result));
      EXPECT_TRUE(Taken(
          ConvertParameterEntry(row, std::to_string(b.lastYear) + "-12-31 23:59:59", kNow).result));
      EXPECT_FALSE(Taken(
          ConvertParameterEntry(row, std::to_string(b.firstYear - 1) + "-12-31 23:59:59", kNow)
              .result));
      EXPECT_FALSE(
          Taken(ConvertParameterEntry(row, std::to_string(b.lastYear + 1) + "-01-01 00:00:00", kNow)
                    .result));
      EXPECT_TRUE(Taken(ConvertParameterEntry(row, "pc", kNow).result));
      continue;
    }
    if (b.kind == EntryKind::IpAddress) {
      EXPECT_TRUE(Taken(ConvertParameterEntry(row, "0.0.0.0", kNow).result));
      EXPECT_TRUE(Taken(ConvertParameterEntry(row, "255.255.255.255", kNow).result));
      EXPECT_FALSE(Taken(ConvertParameterEntry(row, "255.255.255.256", kNow).result));
      continue;
    }
    ASSERT_EQ(b.kind, EntryKind::Number);
    EXPECT_TRUE(Taken(ConvertParameterEntry(row, Typed(b.lowest, b.decimals), kNow).result))
        << Typed(b.lowest, b.decimals);
    EXPECT_TRUE(Taken(ConvertParameterEntry(row, Typed(b.highest, b.decimals), kNow).result))
        << Typed(b.highest, b.decimals);
    EXPECT_FALSE(Taken(ConvertParameterEntry(row, Typed(BelowLowest(b), b.decimals), kNow).result))
        << Typed(BelowLowest(b), b.decimals);
    EXPECT_FALSE(Taken(ConvertParameterEntry(row, Typed(AboveHighest(b), b.decimals), kNow).result))
        << Typed(AboveHighest(b), b.decimals);
  }
}

TEST(EntryBounds, EveryGridCommandTakesItsRangeAndRefusesBeyond) {
  for (int i = 0; i < kGridCommandCount; ++i) {
    const EntryBounds b = GridEntryBounds(kGridCommands[static_cast<size_t>(i)]);
    SCOPED_TRACE("grid command " + std::to_string(i + 1));
    if (b.kind != EntryKind::Number) continue;  // no value, or the curve's point edits
    EXPECT_TRUE(Taken(ConvertGridEntry(i, Typed(b.lowest, b.decimals), false).result))
        << Typed(b.lowest, b.decimals);
    EXPECT_TRUE(Taken(ConvertGridEntry(i, Typed(b.highest, b.decimals), false).result))
        << Typed(b.highest, b.decimals);
    EXPECT_FALSE(Taken(ConvertGridEntry(i, Typed(BelowLowest(b), b.decimals), false).result))
        << Typed(BelowLowest(b), b.decimals);
    EXPECT_FALSE(Taken(ConvertGridEntry(i, Typed(AboveHighest(b), b.decimals), false).result))
        << Typed(AboveHighest(b), b.decimals);
    if (b.alsoAccepted) {
      EXPECT_TRUE(Taken(ConvertGridEntry(i, Typed(*b.alsoAccepted, b.decimals), false).result));
      EXPECT_FALSE(
          Taken(ConvertGridEntry(i, Typed(*b.alsoAccepted + 1, b.decimals), false).result));
    }
  }
}

}  // namespace
}  // namespace pel
