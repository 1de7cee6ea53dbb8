// The trend chart's drawing read back from a recording surface: an axis per
// unit, lines bounded by the pixel columns whatever the refreshes, the
// cursor's readings; the view's zoom and pan; and the window's recorder.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "app/RefreshRecorder.h"
#include "support/FullDiskFiles.h"
#include "support/RecordingSurface.h"
#include "support/ScratchDir.h"
#include "trend/CsvLogReader.h"
#include "trend/TrendChart.h"

namespace pel {
namespace {

using test::Draw;

// Columns 0 and 2 share the unit W and column 1 has V, so three series drawn from this set need
// two axes. The tests refer to the columns by these indices.
std::vector<LogColumn> Columns() {
  return {{"AC power", "W", 0}, {"Voltage R", "V", 0}, {"PV1 power", "W", 0}};
}

// Matching goes by pen colour alone, so an axis, its marks or a legend stroke in the series'
// colour is counted along with the strokes of the values.
size_t LinesIn(const test::RecordingSurface& s, Rgb colour) {
  size_t n = 0;
  for (const auto& c : s.Of(Draw::Line)) n += c.pen.colour == colour;
  return n;
}

bool HasText(const test::RecordingSurface& s, const std::string& text) {
  for (const auto& c : s.Of(Draw::Text))
    if (c.text == text) return true;
  return false;
}

TEST(TrendChart, ADayIsDrawnWithAtMostTwoStrokesPerPixelColumn) {
  TrendStore store(Columns());
  // At most 1000 pixel columns share 172,800 refreshes, which is over 170 a column. Drawing one
  // stroke per refresh would break the upper bound below by far.
  for (int64_t i = 0; i < 172'800; ++i)  // a day at a refresh every half second
    store.Append(i * 500, std::vector<double>{1000.0 + i % 100, 230.0 + i % 3, 500.0 + i % 50});
  TrendView view;
  view.ShowAll(store.Oldest(), store.Newest());
  const std::vector<TrendSeries> series = {{0, "AC power"}, {1, "Voltage R"}, {2, "PV1 power"}};
  test::RecordingSurface surface;
  DrawTrendChart(surface, 1000, 500, store, series, view, "none");
  // The width and height must be those given to DrawTrendChart, and the 2 and 3 match the two
  // units and three series drawn. With other numbers the box would not be the one the strokes were
  // drawn in.
  const ChartBox box = TrendPlotBox(1000, 500, 96, 2, 3);
  const size_t columns = static_cast<size_t>(box.right - box.left);
  for (size_t n = 0; n < 3; ++n) {
    const size_t lines = LinesIn(surface, TrendColour(n));
    // The lower bound keeps the test from passing on a chart that left a series out or drew it
    // across a small part of the plot.
    EXPECT_GT(lines, columns / 2) << n;
    EXPECT_LE(lines, 2 * columns + 24) << n;  // and its axis with its marks, the legend
  }
  // Two units, two axes: watts and volts, each labelled once.
  EXPECT_TRUE(HasText(surface, "W"));
  EXPECT_TRUE(HasText(surface, "V"));
  EXPECT_TRUE(HasText(surface, "AC power (W)"));
  // The text for an empty chart must stay away once there are values.
  EXPECT_FALSE(HasText(surface, "none"));
  // Every stroke of the values stays inside the plot.
  for (const auto& c : surface.Of(Draw::Line)) {
    // This picks vertical strokes of series 1 that stand right of the plot's left edge. A vertical
    // line on or left of that edge, such as an axis, is passed over, and so are level and slanted
    // strokes.
    if (!(c.pen.colour == TrendColour(1)) || c.x1 <= box.left || c.x1 != c.x2) continue;
    EXPECT_GE(std::min(c.y1, c.y2), box.top);
    EXPECT_LE(std::max(c.y1, c.y2), box.bottom);
  }
}

// A text's box as an 8 point font at 96 dpi covers it: 11 pixels high and at
// most 6 wide a character (UTF-8 continuation bytes take no room).
struct TextBox {
  // Right and bottom lie one past the last pixel, so boxes that merely touch count as apart.
  int left, top, right, bottom;
};

TextBox BoxOf(const test::DrawCall& c) {
  int chars = 0;
  // A continuation byte has the bits 10 on top, so masking it with 0xC0 gives 0x80. The two bytes
  // C3 BC of an "ü" thus count as one character.
  for (unsigned char b : c.text) chars += (b & 0xC0) != 0x80;
  return {c.x1, c.y1, c.x1 + 6 * chars, c.y1 + 11};
}

TEST(TrendChart, NoTextCoversAnother) {
  TrendStore store(Columns());
  for (int64_t i = 0; i < 3'600; ++i)
    store.Append(i * 1000, std::vector<double>{1000.0 + i % 100, 230.0 + i % 3, 500.0 + i % 50});
  const std::vector<TrendSeries> series = {{0, "AC power"}, {1, "Voltage R"}, {2, "PV1 power"}};
  // Wide, and narrow enough that the legend takes a row per series.
  for (const auto& [width, height] : {std::pair{1000, 500}, std::pair{500, 320}}) {
    TrendView view;
    view.ShowAll(store.Oldest(), store.Newest());
    test::RecordingSurface surface;
    DrawTrendChart(surface, width, height, store, series, view, "");
    const auto texts = surface.Of(Draw::Text);
    // With few texts or none, the pair loop below would pass without having compared much.
    ASSERT_GT(texts.size(), 10u);
    for (size_t a = 0; a < texts.size(); ++a)
      for (size_t b = a + 1; b < texts.size(); ++b) {
        const TextBox p = BoxOf(texts[a]);
        const TextBox q = BoxOf(texts[b]);
        const bool apart =
            p.right <= q.left || q.right <= p.left || p.bottom <= q.top || q.bottom <= p.top;
        EXPECT_TRUE(apart) << width << " wide: \"" << texts[a].text << "\" at " << p.left << ","
                           << p.top << " and \"" << texts[b].text << "\" at " << q.left << ","
                           << q.top;
      }
  }
}

// The cursor at 61,500 ms falls between two refreshes. The reading comes from the one before it,
// 3910 at 61,000 ms, and is neither the nearer future value nor a mean of both. The name shown is
// the series' own ("Spannung R", where the column says "Voltage R"), while the unit comes from the
// column.
TEST(TrendChart, TheCursorReadsEachSeriesAtItsTime) {
  TrendStore store(Columns());
  store.Append(60'000, std::vector<double>{3904, 230, kNotRead});
  store.Append(61'000, std::vector<double>{3910, 231, kNotRead});
  store.Append(62'000, std::vector<double>{3920, 232, kNotRead});
  TrendView view;
  view.OnNewest(62'000);
  view.SetCursor(61'500);
  const std::vector<TrendSeries> series = {{0, "AC power"}, {1, "Spannung R"}, {2, "PV1"}};
  test::RecordingSurface surface;
  DrawTrendChart(surface, 900, 400, store, series, view, "");
  EXPECT_TRUE(HasText(surface, "AC power: 3910 W"));
  EXPECT_TRUE(HasText(surface, "Spannung R: 231 V"));
  EXPECT_TRUE(HasText(surface, "PV1: -")) << "a series without a reading there";
  // Reading time and cursor time, 61,000 and 61,500 ms, both come to 1 minute 1 second when cut to
  // whole seconds.
  EXPECT_TRUE(HasText(surface, "00:01:01"));
}

// Here the store is empty and the view was not told of any refresh, so drawing has to manage
// without an oldest or newest time.
TEST(TrendChart, NothingYetSaysSo) {
  TrendStore store(Columns());
  TrendView view;
  const std::vector<TrendSeries> series = {{0, "AC power"}};
  test::RecordingSurface surface;
  DrawTrendChart(surface, 900, 400, store, series, view, "No values yet");
  EXPECT_TRUE(HasText(surface, "No values yet"));
}

// Zooming scales the distance from the fixed time to both ends. Paused at 400,000 to 1,000,000
// with factor 0.5 about 700,000, the 300,000 on either side shrink to 150,000. While following,
// the fixed point is the newest refresh and the time passed in has no effect.
TEST(TrendViewMoves, ZoomKeepsTheTimeUnderTheMouseAndPanStopsFollowing) {
  struct Case {
    const char* what;
    bool following;
    double factor;
    int64_t around;
    int64_t from, to;
  };
  // A view of 600 s ending at 1000 s.
  const Case cases[] = {
      {"following zooms at the newest", true, 0.5, 700'000, 700'000, 1'000'000},
      {"paused zooms about the time", false, 0.5, 700'000, 550'000, 850'000},
      {"zoomed out about the start", false, 2.0, 400'000, 400'000, 1'600'000},
      {"not below ten seconds", false, 0.0001, 1'000'000, 990'000, 1'000'000},
  };
  for (const Case& c : cases) {
    TrendView view;
    view.OnNewest(1'000'000);
    if (!c.following) view.Pause();
    view.Zoom(c.factor, c.around);
    EXPECT_EQ(view.From(), c.from) << c.what;
    EXPECT_EQ(view.To(), c.to) << c.what;
    EXPECT_EQ(view.Following(), c.following) << c.what;
  }
  TrendView view;
  view.OnNewest(1'000'000);
  // The window's end moves from 1,000,000 to 940,000 and stays there when a newer refresh arrives.
  // The view still notes that refresh, because Follow then jumps straight to 1,001,000.
  view.Pan(-60'000);
  EXPECT_FALSE(view.Following());
  view.OnNewest(1'001'000);
  EXPECT_EQ(view.To(), 940'000);
  view.Follow();
  EXPECT_EQ(view.To(), 1'001'000);
}

TEST(RefreshRecorder, EveryRefreshIsStoredAndLoggedWhileTheLogRuns) {
  test::ScratchDir dir;
  test::FullDiskFiles files;
  RefreshRecorder recorder(10, files);
  QuantityValues v;
  v.Set(quantity::kAcPower, 3904);
  // This refresh comes before the log is opened, so it reaches the store but not the file.
  recorder.Record(v, {1000, 60});
  ASSERT_EQ(recorder.Log().Open(dir.File("log.csv"), DeviceLogColumns()),
            CsvLogWriter::Opened::Created);
  EXPECT_TRUE(recorder.Record(v, {2000, 60}));
  EXPECT_EQ(recorder.Store().Size(), 2u);
  // A quantity that was not set is stored as NaN, which keeps it distinct from a real reading of
  // 0.
  EXPECT_TRUE(std::isnan(recorder.Store().ValueAt(quantity::kPv1EnergyToday, 1)));
  EXPECT_EQ(recorder.Store().OffsetMinutes(), 60);
  files.Fill(1);
  EXPECT_FALSE(recorder.Record(v, {3000, 60})) << "a failed row is told";
  // The limit is lifted before the next refresh, so what follows shows that the log was closed by
  // the failure and does not resume once there is room.
  files.Fill(SIZE_MAX);
  EXPECT_FALSE(recorder.Log().IsOpen());
  EXPECT_TRUE(recorder.Record(v, {4000, 60})) << "the trend goes on without the log";
  EXPECT_EQ(recorder.Store().Size(), 4u);
  const auto content = ReadCsvLog(dir.File("log.csv"));
  ASSERT_EQ(content.result, CsvLogContent::Result::Ok);
  // Of four refreshes one is in the file: the first came before Open, the third failed and the
  // fourth found the log closed. Whatever the failed write left behind must not read as a row.
  EXPECT_EQ(content.store->Size(), 1u);
}

}  // namespace
}  // namespace pel
