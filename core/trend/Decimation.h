#pragma once
// What the chart draws of one column between two times on a given number of
// pixel columns: per pixel column the lowest and highest value that falls in
// it and the first and last one, so that a day of refreshes is drawn with two
// lines per pixel column whatever their number, and a spike of one refresh
// still shows.

#include <cstdint>
#include <vector>

#include "trend/TrendStore.h"

namespace pel {

struct PixelColumn {
  int x;  // 0 .. pixels-1 inside the window; the refreshes beside it lie outside
  double first, last, min, max;
  // Joined to the previous pixel column that has values: no refresh without a
  // value and no gap in time lies between them.
  bool joined;
};

// `gapMs`: refreshes further apart than this are not joined (the page was
// stopped, the line was lost). Columns are in order of x; columns without
// values are left out.
std::vector<PixelColumn> DecimateColumn(const TrendStore& store, size_t column, int64_t fromMs,
                                        int64_t toMs, int pixels, int64_t gapMs);

// The gap that ends a line: a few times the usual time between refreshes in
// [fromMs, toMs], and never less than five seconds.
int64_t UsualGapMs(const TrendStore& store, int64_t fromMs, int64_t toMs);

struct ValueRange {
  double min, max;
  bool any;
};
// The lowest and highest value of the column in [fromMs, toMs].
ValueRange ColumnRange(const TrendStore& store, size_t column, int64_t fromMs, int64_t toMs);

}  // namespace pel
