#pragma once
// The trend chart drawn through a Surface, so that the window, a PNG picture
// and a PDF page show the same drawing: a legend with the cursor's readings
// on top, an axis per unit on the left, the time below, and each chosen
// column as a line decimated to its pixel columns.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "trend/TrendStore.h"
#include "trend/TrendView.h"
#include "ui/Surface.h"

namespace pel {

struct TrendSeries {
  size_t column;      // in the store
  std::string label;  // its name in the window's language
};

// The colour of the n-th chosen series.
Rgb TrendColour(size_t n);

struct ChartBox {
  int left, top, right, bottom;
};

// Where the lines are drawn in a chart of `width` x `height` device units
// with `units` value axes and `series` entries in the legend.
ChartBox TrendPlotBox(int width, int height, int dpi, size_t units, size_t series);

// `noData` is shown when there is nothing to draw yet.
void DrawTrendChart(Surface& surface, int width, int height, const TrendStore& store,
                    std::span<const TrendSeries> series, const TrendView& view,
                    const std::string& noData);

// The units of the chosen series in the order of their first series: one axis each.
std::vector<std::string> TrendUnits(const TrendStore& store, std::span<const TrendSeries> series);

// The text of a reading: "3904 W", "15.7 A", "1" (no unit), "-" (none).
std::string TrendReading(const LogColumn& column, double value);

}  // namespace pel
