// The trend's store, what a pixel column of the chart draws of it, and the
// marks of its axes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "trend/AxisTicks.h"
#include "trend/Decimation.h"
#include "trend/TrendStore.h"

namespace pel {
namespace {

std::vector<LogColumn> OneColumn() {
  return {{"AC power", "W", 0}};
}

// Ten refreshes go into room for four, which leaves the times 6000 to 9000. Index 0 is the oldest
// one kept, so an index shifts as soon as a full store takes another refresh.
TEST(TrendStore, KeepsTheNewestRefreshesWithinItsCapacity) {
  TrendStore s(OneColumn(), 4);
  for (int i = 0; i < 10; ++i) s.Append(i * 1000, std::vector<double>{i * 10.0});
  ASSERT_EQ(s.Size(), 4u);
  EXPECT_EQ(s.Oldest(), 6000);
  EXPECT_EQ(s.Newest(), 9000);
  EXPECT_EQ(s.ValueAt(0, 0), 60);
  // LowerBound gives the first refresh at or after the time: 7500 leads to 8000, at index 2. A
  // time past the newest gives Size(), here 4.
  EXPECT_EQ(s.LowerBound(7500), 2u);
  EXPECT_EQ(s.LowerBound(0), 0u);
  EXPECT_EQ(s.LowerBound(99999), 4u);
  // A clock set back does not break the order.
  s.Append(2000, std::vector<double>{1});
  EXPECT_EQ(s.Newest(), 9000);
  // The late refresh was kept with its time raised to 9000, so the times are now 7000, 8000, 9000,
  // 9000 and the search finds index 2. Had it been dropped, the answer would be 3. Searching by
  // time relies on this order.
  EXPECT_EQ(s.LowerBound(9000), 2u);
}

TEST(TrendStore, AReadingIsTheNewestValueAtOrBeforeTheTime) {
  TrendStore s(OneColumn(), 8);
  s.Append(1000, std::vector<double>{1});
  s.Append(2000, std::vector<double>{kNotRead});
  s.Append(3000, std::vector<double>{3});
  struct Case {
    int64_t at, within;
    size_t index;
  };
  // Index 3 equals Size() and means no reading. At 2999 the unread value at 2000 is skipped and
  // index 0 is taken, 1999 ms old and within the 5000 allowed. At 2500 the same value is 1500 ms
  // old, more than the 1000 allowed, so there is none. Before the first refresh there is none
  // either.
  const Case cases[] = {
      {3000, 0, 2}, {2999, 5000, 0}, {2500, 1000, 3}, {500, 5000, 3}, {9000, 9000, 2}};
  for (const Case& c : cases) EXPECT_EQ(s.ReadingAt(0, c.at, c.within), c.index) << c.at;
}

TEST(Decimation, APixelColumnHoldsItsExtremesAndASpikeOfOneRefreshShows) {
  TrendStore s(OneColumn(), 100000);
  for (int i = 0; i < 86400; ++i)
    s.Append(i * 1000LL, std::vector<double>{i == 40000 ? 900.0 : 100.0 + i % 7});
  // 86,400,000 ms over 864 pixels is 100,000 ms a column, or 100 refreshes one second apart.
  // Refresh 40,000 therefore opens column 400.
  const auto columns = DecimateColumn(s, 0, 0, 86400'000, 864, 5000);
  ASSERT_EQ(columns.size(), 864u);  // every pixel column, each with 100 refreshes
  EXPECT_EQ(columns[0].min, 100);
  EXPECT_EQ(columns[0].max, 106);
  // The first column has nothing before it to be joined to.
  EXPECT_FALSE(columns[0].joined);
  EXPECT_TRUE(columns[1].joined);
  EXPECT_EQ(columns[400].max, 900);  // refresh 40000 of 100 per pixel
  EXPECT_EQ(columns[401].max, 106);
}

// One pixel stands for one second here. The unread value at 2000 gives no column of its own, but
// the column at 3000 starts a new line because of it. The one at 60,000 starts another, since
// 56,000 ms have passed and 5000 are allowed. Seven rows thus give six columns.
TEST(Decimation, GapsAndUnreadValuesBreakTheLine) {
  TrendStore s(OneColumn(), 100);
  const double x = kNotRead;
  const std::vector<std::pair<int64_t, double>> rows = {{0, 1},    {1000, 2},  {2000, x}, {3000, 4},
                                                        {4000, 5}, {60000, 6}, {61000, 7}};
  for (auto [t, v] : rows) s.Append(t, std::vector<double>{v});
  const auto columns = DecimateColumn(s, 0, 0, 100000, 100, UsualGapMs(s, 0, 100000));
  std::vector<bool> joined;
  for (const auto& c : columns) joined.push_back(c.joined);
  EXPECT_EQ(joined, (std::vector<bool>{false, true, false, true, false, true}));
  // The one long pause does not stretch the usual gap; otherwise the line would be drawn across
  // it.
  EXPECT_EQ(UsualGapMs(s, 0, 100000), 5000);
}

// Refreshes 10 to 20 lie in the window, and 9 and 21 are added so that the line runs on to both
// edges, which makes 13 columns at one refresh per pixel. The value range leaves those two
// neighbours out, so they do not affect the scale.
TEST(Decimation, OnlyTheWindowAndOneRefreshEitherSideAreLookedAt) {
  TrendStore s(OneColumn(), 100);
  for (int i = 0; i < 100; ++i) s.Append(i * 1000LL, std::vector<double>{double(i)});
  const auto columns = DecimateColumn(s, 0, 10'000, 20'000, 10, 5000);
  ASSERT_FALSE(columns.empty());
  EXPECT_EQ(columns.front().first, 9);
  EXPECT_EQ(columns.back().last, 21);
  EXPECT_EQ(columns.size(), 13u);
  const ValueRange r = ColumnRange(s, 0, 10'000, 20'000);
  EXPECT_EQ(r.min, 10);
  EXPECT_EQ(r.max, 20);
}

// Each refresh put in its pixel column on its own, the plain way.
std::vector<PixelColumn> OneByOne(const TrendStore& s, int64_t from, int64_t to, int pixels,
                                  int64_t gap) {
  std::vector<PixelColumn> out;
  size_t i = s.LowerBound(from);
  if (i > 0) --i;
  // Searching for to + 1 includes a refresh exactly at the window's end before the extra one is
  // added.
  size_t end = s.LowerBound(to + 1);
  if (end < s.Size()) ++end;
  bool broken = true;
  int64_t last = 0;
  for (; i < end; ++i) {
    const double v = s.ValueAt(0, i);
    const int64_t t = s.TimeAt(i);
    if (std::isnan(v)) {
      broken = true;
      continue;
    }
    // The gap is measured from the last value that was read. The starting 0 in last has no effect,
    // because broken is true until a value has set it.
    const bool cut = broken || t - last > gap;
    last = t;
    broken = false;
    // Floor puts the refresh before the window at a negative pixel, where plain truncation could
    // pull it into pixel 0. The clamp comes before the cast because converting a double that int
    // cannot hold is undefined.
    const int x = static_cast<int>(
        std::clamp(std::floor(double(t - from) * pixels / double(to - from)), -1e6, 1e6));
    // A cut inside a pixel column opens a second entry with the same x, so the result can have
    // more entries than the pixels and neighbours would suggest.
    if (!out.empty() && out.back().x == x && !cut) {
      out.back().last = v;
      out.back().min = std::min(out.back().min, v);
      out.back().max = std::max(out.back().max, v);
    } else {
      out.push_back({x, v, v, v, v, !cut && !out.empty()});
    }
  }
  return out;
}

TEST(Decimation, EveryZoomGivesWhatEachRefreshOnItsOwnGives) {
  TrendStore s(OneColumn(), 50'000);
  // Uneven steps, a few unread values, a pause and a far clock jump at the end.
  int64_t t = 1'750'456'800'123;
  for (int i = 0; i < 40'000; ++i) {
    // Steps run from 480 to 540 ms in a scattered order, with ten minutes added once halfway, so
    // refreshes do not line up with pixel borders.
    t += 480 + (i * 7919) % 61 + (i == 20'000 ? 600'000 : 0);
    s.Append(t, std::vector<double>{i % 97 == 0 ? kNotRead : double((i * 31) % 1000)});
  }
  s.Append(t + 86'400'000, std::vector<double>{5});
  const int64_t start = s.Oldest();
  // The views cover the whole run, a start before the oldest refresh, pixels of about 16 ms that
  // are narrower than a refresh step, three very wide pixels, an end past the run with the clock
  // jump outside, and one pixel for two days.
  const struct {
    int64_t from, span;
    int pixels;
  } views[] = {{start, 21'000'000, 842},         {start - 5000, 600'000, 797},
               {start + 9'999'991, 10'000, 613}, {start + 7, 3'333'333, 3},
               {t - 60'000, 120'000, 1000},      {start, 86'400'000 * 2, 1}};
  for (const auto& v : views) {
    const int64_t gap = UsualGapMs(s, v.from, v.from + v.span);
    const auto got = DecimateColumn(s, 0, v.from, v.from + v.span, v.pixels, gap);
    const auto want = OneByOne(s, v.from, v.from + v.span, v.pixels, gap);
    // The loop below indexes both lists by the same k, so differing sizes must end the test here.
    ASSERT_EQ(got.size(), want.size()) << v.from - start << " " << v.pixels;
    for (size_t k = 0; k < got.size(); ++k) {
      EXPECT_EQ(got[k].x, want[k].x) << k;
      EXPECT_EQ(got[k].first, want[k].first) << k;
      EXPECT_EQ(got[k].last, want[k].last) << k;
      EXPECT_EQ(got[k].min, want[k].min) << k;
      EXPECT_EQ(got[k].max, want[k].max) << k;
      EXPECT_EQ(got[k].joined, want[k].joined) << k;
    }
  }
}

TEST(AxisTicks, ValueMarksAreRoundAndCoverTheRange) {
  struct Case {
    double min, max;
    int most;
    double low, high, step;
    int decimals;
  };
  // In the first row 94 / 5 is 18.8, which rounds up to a step of 20. The ends then move out to
  // whole steps, so the steps can outnumber the limit: -45 to 12 takes seven tens with a limit of
  // 6. A range without height is widened, 230 becoming 210 to 250. The decimals are those the step
  // needs.
  const Case cases[] = {
      {3, 97, 5, 0, 100, 20, 0},      {0.12, 0.87, 4, 0, 1, 0.2, 1},
      {228, 233, 6, 228, 233, 1, 0},  {-45, 12, 6, -50, 20, 10, 0},
      {230, 230, 4, 210, 250, 10, 0}, {0, 0.004, 4, 0, 0.004, 0.001, 3},
  };
  for (const Case& c : cases) {
    const ValueTicks t = NiceValueTicks(c.min, c.max, c.most);
    EXPECT_DOUBLE_EQ(t.step, c.step) << c.min << " " << c.max;
    EXPECT_NEAR(t.low, c.low, 1e-9) << c.min;
    EXPECT_NEAR(t.high, c.high, 1e-9) << c.max;
    EXPECT_EQ(t.decimals, c.decimals) << c.min;
    EXPECT_NEAR(t.marks.back(), t.high, 1e-9);
  }
}

TEST(AxisTicks, TimeMarksFallOnRoundLocalTimes) {
  // 2025-06-21 13:02:00 UTC; 15:02 in a zone two hours ahead.
  const int64_t from = 1750510920000;
  struct Case {
    int64_t span;
    int offset;
    int most;
    const char* first;
    const char* second;
  };
  // Marks are round in local time, not in UTC. With an offset of 330 minutes the window starts at
  // 18:32 and the next multiple of three hours is 21:00.
  const Case cases[] = {
      {10 * 60'000, 120, 6, "15:02", "15:04"},
      {60'000, 120, 6, "15:02:00", "15:02:10"},
      {24 * 3'600'000LL, 120, 8, "18:00", "21:00"},
      {24 * 3'600'000LL, 330, 8, "21:00", "00:00"},  // round on the clock of a half-hour zone
  };
  for (const Case& c : cases) {
    const auto marks = NiceTimeTicks(from, from + c.span, c.offset, c.most);
    ASSERT_GE(marks.size(), 2u);
    // One mark more than the limit is allowed because both ends can fall on a mark: 15:02:00 to
    // 15:03:00 in tens of seconds has seven.
    EXPECT_LE(marks.size(), static_cast<size_t>(c.most) + 1);
    EXPECT_EQ(marks[0].label, c.first);
    EXPECT_EQ(marks[1].label, c.second);
    EXPECT_GE(marks[0].ms, from);
  }
}

}  // namespace
}  // namespace pel
