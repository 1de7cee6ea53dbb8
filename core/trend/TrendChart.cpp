/*
 * Draws the chosen series of a trend store onto a Surface and works out the layout for it.
 * DrawTrendChart asks TrendUnits for one axis per distinct unit and TrendPlotBox for the rectangle
 * of the lines, then paints in layers: time grid, value axes, frame, lines, cursor, legend. Later
 * layers cover earlier ones, so the order of the steps matters. The axis pass fills a list of tick
 * scales in the order of the units, which the line pass uses to turn values into heights. A
 * series' index picks its colour, its legend place and its drawing order.
 */
#include "trend/TrendChart.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "trend/AxisTicks.h"
#include "trend/Decimation.h"

namespace pel {
namespace {

// Sizes at 96 dots per inch, scaled for the surface.
constexpr int kAxisWidth = 64;
constexpr int kLegendRow = 18;
constexpr int kLegendEntry = 250;
constexpr int kMargin = 8;
constexpr int kTimeAxis = 34;
constexpr int kFontPoints = 8;
// The row between the legend and the lines where each axis names its unit,
// clear of the legend's texts and of the axis' top mark.
constexpr int kUnitRow = 24;
constexpr int kUnitAbove = 21;

const Rgb kFrame{96, 96, 96};
const Rgb kGrid{224, 224, 224};
const Rgb kText{0, 0, 0};
const Rgb kCursor{80, 80, 80};

struct Scale {
  double s;
  int operator()(int v) const { return static_cast<int>(std::lround(v * s)); }
};

// At 96 dots per inch a width of 1000 leaves 984, which holds 3 entries of 250, so 7 series take
// (7 + 2) / 3 = 3 rows. DrawTrendChart places the entries by the same formula; if the two differ,
// entries run into the plot or leave empty rows.
int LegendRows(int width, size_t series, const Scale& px) {
  const int perRow = std::max(1, (width - px(2 * kMargin)) / px(kLegendEntry));
  return static_cast<int>((series + perRow - 1) / perRow);
}

// A rough width of a text in the chart's font: the surface does not measure,
// and the marks need only be about centred.
int TextWidth(const std::string& text, const Scale& px) {
  return static_cast<int>(text.size()) * px(6);
}

}  // namespace

Rgb TrendColour(size_t n) {
  static constexpr std::array<Rgb, 10> kColours = {{{31, 119, 180},
                                                    {214, 39, 40},
                                                    {44, 160, 44},
                                                    {255, 127, 14},
                                                    {148, 103, 189},
                                                    {140, 86, 75},
                                                    {227, 119, 194},
                                                    {23, 190, 207},
                                                    {188, 189, 34},
                                                    {0, 0, 0}}};
  // The eleventh series, n = 10, takes the first colour again.
  return kColours[n % kColours.size()];
}

std::vector<std::string> TrendUnits(const TrendStore& store, std::span<const TrendSeries> series) {
  std::vector<std::string> units;
  for (const TrendSeries& s : series) {
    const std::string& unit = store.Columns()[s.column].unit;
    if (std::find(units.begin(), units.end(), unit) == units.end()) units.push_back(unit);
  }
  return units;
}

std::string TrendReading(const LogColumn& column, double value) {
  if (!IsRead(value)) return "-";
  const ValueTicks fake{0, 0, 0, column.decimals, {}};
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", fake.decimals, value);
  std::string out = text;
  if (!column.unit.empty()) out += " " + column.unit;
  return out;
}

// For 800 x 400 at 96 dots per inch, one unit and three series: left 8 + 64 = 72, top 8 + 18 + 24
// = 50, right 800 - 16 = 784, bottom 400 - 42 = 358. No units or no series count as one, so the
// box keeps room for an axis and a legend row while nothing is chosen.
ChartBox TrendPlotBox(int width, int height, int dpi, size_t units, size_t series) {
  const Scale px{dpi / 96.0};
  const int legend = LegendRows(width, std::max<size_t>(series, 1), px) * px(kLegendRow);
  return {px(kMargin) + static_cast<int>(std::max<size_t>(units, 1)) * px(kAxisWidth),
          px(kMargin) + legend + px(kUnitRow), width - px(kMargin) - px(8),
          height - px(kMargin) - px(kTimeAxis)};
}

void DrawTrendChart(Surface& surface, int width, int height, const TrendStore& store,
                    std::span<const TrendSeries> series, const TrendView& view,
                    const std::string& noData) {
  const Scale px{surface.DpiY() / 96.0};
  const std::vector<std::string> units = TrendUnits(store, series);
  const ChartBox box = TrendPlotBox(width, height, surface.DpiY(), units.size(), series.size());
  surface.Fill(0, 0, width, height, {255, 255, 255});
  surface.SetFont({"Arial", kFontPoints});
  surface.SetTextColour(kText);
  if (box.right - box.left < px(20) || box.bottom - box.top < px(20)) return;
  const int64_t from = view.From();
  const int64_t to = view.To();
  const int plotWidth = box.right - box.left;
  const int plotHeight = box.bottom - box.top;
  // Rounds down as DecimateColumn does, so marks and cursor fall on the pixel column of the
  // refreshes at that time. `to` itself lands on box.right, and it must lie after `from` for the
  // division.
  auto xOf = [&](int64_t t) {
    return box.left + static_cast<int>(std::floor(static_cast<double>(t - from) * plotWidth /
                                                  static_cast<double>(to - from)));
  };

  // The time axis: its grid, marks and the date it starts on.
  const int offset = store.OffsetMinutes();
  const auto marks = NiceTimeTicks(from, to, offset, std::max(2, plotWidth / px(90)));
  for (const TimeMark& m : marks) {
    const int x = xOf(m.ms);
    if (x < box.left || x > box.right) continue;
    surface.SetPen({PenStyle::Solid, 1, kGrid});
    surface.Line(x, box.top, x, box.bottom);
    surface.SetPen({PenStyle::Solid, 1, kFrame});
    surface.Line(x, box.bottom, x, box.bottom + px(4));
    surface.Text(x - TextWidth(m.label, px) / 2, box.bottom + px(6), m.label);
  }
  std::string dates = LocalDate(from, offset);
  if (LocalDate(to, offset) != dates) dates += " - " + LocalDate(to, offset);
  surface.Text(box.left, box.bottom + px(20), dates);

  // One axis per unit, the first one nearest the lines and with the grid.
  std::vector<ValueTicks> ticks;
  for (size_t u = 0; u < units.size(); ++u) {
    ValueRange all{0, 0, false};
    for (const TrendSeries& s : series) {
      if (store.Columns()[s.column].unit != units[u]) continue;
      const ValueRange r = ColumnRange(store, s.column, from, to);
      if (!r.any) continue;
      all = all.any ? ValueRange{std::min(all.min, r.min), std::max(all.max, r.max), true} : r;
    }
    // A unit without readings in the window still gets an axis, from 0 to 1, so that `ticks` keeps
    // one entry per unit and ticks[u] below stays in step.
    if (!all.any) all = {0, 1, true};
    ticks.push_back(NiceValueTicks(all.min, all.max, std::max(2, plotHeight / px(40))));
    const ValueTicks& t = ticks.back();
    const int axisX = box.left - static_cast<int>(u) * px(kAxisWidth);
    // The axis takes the colour of its first series.
    size_t first = 0;
    while (store.Columns()[series[first].column].unit != units[u]) ++first;
    // The search ends because `units` was built from these same series. The index found also
    // colours that series' line and legend entry.
    const Rgb colour = TrendColour(first);
    surface.SetPen({PenStyle::Solid, 1, colour});
    surface.Line(axisX, box.top, axisX, box.bottom);
    surface.SetTextColour(colour);
    for (double v : t.marks) {
      const int y =
          box.bottom - static_cast<int>(std::lround((v - t.low) / (t.high - t.low) * plotHeight));
      // The grid follows one axis only, as the marks of other units can fall at other heights. It
      // starts one to the right of the axis to leave that line uncovered, and the axis colour is
      // set again for the mark that follows.
      if (u == 0) {
        surface.SetPen({PenStyle::Solid, 1, kGrid});
        surface.Line(box.left + 1, y, box.right, y);
        surface.SetPen({PenStyle::Solid, 1, colour});
      }
      surface.Line(axisX - px(4), y, axisX, y);
      char label[48];
      std::snprintf(label, sizeof label, "%.*f", t.decimals, v);
      surface.Text(axisX - px(kAxisWidth) + px(6), y - px(7), label);
    }
    surface.Text(axisX - px(kAxisWidth) + px(6), box.top - px(kUnitAbove),
                 units[u].empty() ? std::string("#") : units[u]);
    surface.SetTextColour(kText);
  }
  surface.SetPen({PenStyle::Solid, 1, kFrame});
  surface.Line(box.left, box.bottom, box.right, box.bottom);
  surface.Line(box.right, box.top, box.right, box.bottom);
  surface.Line(box.left, box.top, box.right, box.top);

  // The lines, two strokes at most per pixel column whatever the refreshes.
  bool anything = false;
  const int64_t gap = UsualGapMs(store, from, to);
  // The first chosen is drawn last, on top of the others.
  for (size_t n = series.size(); n-- > 0;) {
    const TrendSeries& s = series[n];
    const size_t u = static_cast<size_t>(
        std::find(units.begin(), units.end(), store.Columns()[s.column].unit) - units.begin());
    const ValueTicks& t = ticks[u];
    auto yOf = [&](double v) {
      // DecimateColumn also returns the refresh on either side of the window, whose value
      // ColumnRange did not count, so it can lie beyond the axis; the clamp keeps it on the plot's
      // edge.
      const double y = box.bottom - (v - t.low) / (t.high - t.low) * plotHeight;
      return static_cast<int>(std::lround(std::clamp(y, double(box.top), double(box.bottom))));
    };
    const auto columns = DecimateColumn(store, s.column, from, to, plotWidth, gap);
    surface.SetPen({PenStyle::Solid, std::max(1, px(2) / 2 + 1), TrendColour(n)});
    for (size_t i = 0; i < columns.size(); ++i) {
      const PixelColumn& c = columns[i];
      const int x = box.left + std::clamp(c.x, -1, plotWidth + 1);
      // A refresh exactly at `to` has x equal to plotWidth and still counts as inside. The
      // neighbours beside the window do not, so they alone leave the no-data text in place.
      const bool inside = c.x >= 0 && c.x <= plotWidth;
      if (inside) anything = true;
      if (c.joined && i > 0) {
        const PixelColumn& p = columns[i - 1];
        int x1 = box.left + std::clamp(p.x, -1, plotWidth + 1);
        int y1 = yOf(p.last);
        int x2 = x, y2 = yOf(c.first);
        // A join to a refresh far outside the window is cut at its edge.
        if (p.x < 0 && c.x > p.x) {
          // With p.x = -30 and c.x = 10 the edge lies 30 / 40 = 0.75 of the way, so heights 100
          // and 200 give 175 there. This needs the unclamped x values; a clamped -1 would move the
          // cut.
          const double f = (0.0 - p.x) / (c.x - p.x);
          y1 = static_cast<int>(std::lround(y1 + (y2 - y1) * f));
          x1 = box.left;
        }
        if (c.x > plotWidth && c.x > p.x) {
          const double f = (static_cast<double>(plotWidth) - p.x) / (c.x - p.x);
          y2 = static_cast<int>(std::lround(y1 + (y2 - y1) * f));
          x2 = box.right;
        }
        surface.Line(x1, y1, x2, y2);
      }
      if (inside && c.max > c.min) surface.Line(x, yOf(c.min), x, yOf(c.max));
      // A column with a single height and no join to its left has no stroke of its own yet, so it
      // gets a dash one pixel wide.
      if (inside && !c.joined && c.max == c.min) surface.Line(x, yOf(c.min), x + 1, yOf(c.min));
    }
  }
  if (!anything && !noData.empty())
    surface.Text(box.left + px(12), box.top + plotHeight / 2 - px(8), noData);

  // The cursor, and the legend with the reading of each series at its time.
  // A plain time with a flag: g++ 12 at -O2 takes a reset optional for uninitialised.
  const std::optional<int64_t> viewCursor = view.Cursor();
  // A cursor outside the window is ignored: no line is drawn and the legend shows units instead of
  // readings.
  const bool cursor = viewCursor && *viewCursor >= from && *viewCursor <= to;
  const int64_t cursorAt = cursor ? *viewCursor : 0;
  if (cursor) {
    const int x = xOf(cursorAt);
    surface.SetPen({PenStyle::Dotted, 1, kCursor});
    surface.Line(x, box.top, x, box.bottom);
    const std::string at = LocalClock(cursorAt, offset);
    surface.SetTextBackground({255, 255, 224});
    surface.Text(x - TextWidth(at, px) / 2, box.top + px(2), at);
    surface.SetTextBackground({255, 255, 255});
  }
  const int perRow = std::max(1, (width - px(2 * kMargin)) / px(kLegendEntry));
  // How far back a reading may lie. A day across 1000 pixels makes 86,400 ms per pixel, far more
  // than a gap of five seconds, so looking back by the gap alone could find nothing in a pixel
  // column that has a refresh.
  const int64_t within = std::max<int64_t>(gap, (to - from) / std::max(plotWidth, 1));
  for (size_t n = 0; n < series.size(); ++n) {
    const int x = px(kMargin) + static_cast<int>(n % perRow) * px(kLegendEntry);
    const int y = px(kMargin) + static_cast<int>(n / perRow) * px(kLegendRow);
    surface.SetPen({PenStyle::Solid, 2, TrendColour(n)});
    surface.Line(x, y + px(7), x + px(16), y + px(7));
    surface.Line(x, y + px(8), x + px(16), y + px(8));
    std::string text = series[n].label;
    const LogColumn& column = store.Columns()[series[n].column];
    if (cursor) {
      // Size() means no reading near enough; it becomes kNotRead and is shown as "-".
      const size_t i = store.ReadingAt(series[n].column, cursorAt, within);
      text += ": " + TrendReading(column,
                                  i < store.Size() ? store.ValueAt(series[n].column, i) : kNotRead);
    } else if (!column.unit.empty()) {
      text += " (" + column.unit + ")";
    }
    surface.Text(x + px(20), y, text);
  }
}

}  // namespace pel
