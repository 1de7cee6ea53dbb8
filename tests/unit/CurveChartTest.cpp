// The curve chart drawn on a recording surface: the field's fitting, the axes
// and their arrowheads, the limit lines and texts, the curve and its labels,
// and the scale for the edge cases of the points.

#include <gtest/gtest.h>

#include <tuple>

#include "gridform/CurveChart.h"
#include "support/RecordingSurface.h"

namespace pel::test {
namespace {

using Points = std::array<CurvePoint, 4>;
constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kGrey{221, 217, 215};
constexpr Rgb kGreen{44, 109, 73};

// Each point is a percent and a code for the power factor, which is the distance of the code from
// 10000 in ten-thousandths. 1000 gives 0.90 underexcited, 19000 gives 0.90 overexcited, and 0 and
// 20000 both give 1.
const Points kDefaults{{{1, 0}, {20, 0}, {50, 0}, {100, 1000}}};

struct Segment {
  int x1, y1, x2, y2;
  friend bool operator==(const Segment&, const Segment&) = default;
};

// Style and colour tell the parts apart: solid black is the axes, dotted black the limit and point
// lines, solid green the curve. The order of drawing is kept, and the tests compare it too.
std::vector<Segment> Lines(const RecordingSurface& s, PenStyle style, Rgb colour) {
  std::vector<Segment> out;
  for (const DrawCall& c : s.Of(Draw::Line))
    if (c.pen.style == style && c.pen.colour == colour) out.push_back({c.x1, c.y1, c.x2, c.y2});
  return out;
}

RecordingSurface Chart(const Points& points, int x0 = 10, int y0 = 20, double scale = 1.0) {
  RecordingSurface s;
  DrawCurveChart(s, points, BuiltInTexts(), x0, y0, scale, scale);
  return s;
}

TEST(CurveChart, FieldIsNarrowedToExactlyFiftyOneByTwenty) {
  // The window's and the 600-dpi page's sizes.
  const ChartRect window = ChartField(0, 0, 1.0, 1.0);
  // 459 by 180 is nine times 51 by 20, and the page's 2499 by 980 is 49 times. In whole pixels
  // only such multiples give the exact ratio, so the field may end up smaller than the scaled
  // space.
  EXPECT_EQ(window.right, 459);
  EXPECT_EQ(window.bottom, 180);
  const ChartRect page = ChartField(1240, 4618, 5.0, 5.0);
  EXPECT_EQ(page.right - page.left, 2499);
  EXPECT_EQ(page.bottom - page.top, 980);
  for (double s : {0.5, 1.5, 2.0, 3.0, 4.0, 6.0, 7.0, 12.0}) {
    const ChartRect r = ChartField(7, 11, s, s);
    const int w = r.right - 7, h = r.bottom - 11;
    EXPECT_EQ(100 * w, 255 * h) << "scale " << s;
    EXPECT_LE(w, static_cast<int>(7 + 500 * s) - 7);
    EXPECT_GT(h, 0);
  }
  const ChartRect none = ChartField(3, 4, 0.0, 0.0);  // a page too coarse for a chart
  EXPECT_EQ(none.right, 3);
  EXPECT_EQ(none.bottom, 4);
}

TEST(CurveChart, FieldAxesArrowheadsAndLimitLinesAtTheirPlaces) {
  const RecordingSurface s = Chart(kDefaults);  // origin (110, 120)
  const std::vector<DrawCall> fills = s.Of(Draw::Fill);
  ASSERT_EQ(fills.size(), 1u);
  EXPECT_EQ(std::tie(fills[0].x1, fills[0].y1, fills[0].x2, fills[0].y2),
            std::make_tuple(10, 20, 469, 200));
  EXPECT_EQ(fills[0].fill, kGrey);
  EXPECT_EQ(s.calls.front().kind, Draw::Fill);  // the field lies under everything

  // The y axis comes first with the two strokes of its head, then the x axis with its own, then
  // the tick at 100 %. The heads are not symmetric: 5 to one side and 6 to the other.
  const std::vector<Segment> axes = {
      {110, 30, 110, 200},  {110, 30, 105, 40},   {110, 30, 116, 40},  {110, 120, 460, 120},
      {460, 120, 450, 115}, {460, 120, 450, 126}, {410, 117, 410, 123}};
  EXPECT_EQ(Lines(s, PenStyle::Solid, kBlack), axes);
  // One percent is 3 pixels, so the points at 1, 20, 50 and 100 % stand at x 113, 170, 260 and
  // 410. The limit lines lie 60 pixels either side of the axis at y 120.
  const std::vector<Segment> dotted = {{105, 60, 410, 60},  {105, 180, 410, 180},
                                       {113, 57, 113, 183}, {170, 57, 170, 183},
                                       {260, 57, 260, 183}, {410, 57, 410, 183}};
  EXPECT_EQ(Lines(s, PenStyle::Dotted, kBlack), dotted);
  for (const DrawCall& c : s.Of(Draw::Line))
    EXPECT_EQ(c.pen.width, c.pen.style == PenStyle::Dotted ? 1 : c.pen.colour == kGreen ? 2 : 1);

  const struct {
    const char* text;
    int x, y;
  } texts[] = {{"cos phi", 60, 30},         {"1", 100, 115},        {"0.9/0.95", 55, 56},
               {"overexcited /", 30, 76},   {"capacitive", 30, 88}, {"0.9/0.95", 55, 174},
               {"underexcited /", 30, 142}, {"inductive", 30, 154}, {"1", 412, 123},
               {"P/Pmax", 439, 128}};
  for (const auto& t : texts) {
    const std::optional<DrawCall> c = s.TextAt(t.x, t.y);
    ASSERT_TRUE(c) << t.text;
    EXPECT_EQ(c->text, t.text);
    EXPECT_EQ(c->font, (FontSpec{"Arial", 7}));
    EXPECT_EQ(c->textColour, kBlack);
    EXPECT_EQ(c->textBackground, kGrey);  // black on the field's grey
  }
}

TEST(CurveChart, DefaultCurveRunsAlongTheAxisThenDownToTheLowerLimit) {
  const RecordingSurface s = Chart(kDefaults);
  // The curve starts at the origin, so four points make four segments. The last point has
  // deviation 1000 on a scale of 1000 and drops the full 60 pixels, from 120 to 180.
  const std::vector<Segment> curve = {
      {110, 120, 113, 120}, {113, 120, 170, 120}, {170, 120, 260, 120}, {260, 120, 410, 180}};
  EXPECT_EQ(Lines(s, PenStyle::Solid, kGreen), curve);
  EXPECT_EQ(ChartDeviation(kDefaults), 1000);
  EXPECT_EQ(ChartScale(1000), 1000);
  const struct {
    const char* label;
    const char* name;
    int x;
  } points[] = {{"1%,1.00", "P1", 113},  // PF 1 is neither under- nor overexcited
                {"20%,1.00", "P2", 170},
                {"50%,1.00", "P3", 260},
                {"100%,-0.90", "P4", 410}};
  for (const auto& p : points) {
    const std::optional<DrawCall> label = s.TextAt(p.x, 182);
    ASSERT_TRUE(label) << p.label;
    EXPECT_EQ(label->text, p.label);
    EXPECT_EQ(label->font, (FontSpec{"Arial", 5}));
    const std::optional<DrawCall> name = s.TextAt(p.x + 2, 40);
    ASSERT_TRUE(name) << p.name;
    EXPECT_EQ(name->text, p.name);
    EXPECT_EQ(name->font, (FontSpec{"Arial", 8}));
  }
}

TEST(CurveChart, ScaleFollowsTheLargestDeviation) {
  // The last point at 100 % (x = 410) after three at PF 1; origin y 120.
  const struct {
    const char* name;
    int32_t code;
    // The y is 120 minus or plus 60 times deviation over scale, upwards for overexcited. Code
    // 19499 deviates by 501 but keeps the scale of 500, so 60.12 pixels up is 59.88 and is drawn
    // at 59. The scale does not go below 500, even for a deviation of 0.
    int deviation, scale, y;
    const char* label;
  } cases[] = {
      {"PF 0.95 overexcited reaches the upper line", 19500, 500, 500, 60, "100%,0.95"},
      {"0.95 typed as overexcited stays on the 0.95 scale", 19499, 501, 500, 59, "100%,0.95"},
      {"PF 0.5 underexcited widens the scale to 0.5", 5000, 5000, 5000, 180, "100%,-0.50"},
      {"PF 1 overexcited lies on the axis", 20000, 0, 500, 120, "100%,1.00"},
      {"PF 1 underexcited lies on the axis", 0, 0, 500, 120, "100%,1.00"},
      {"PF 0.9 underexcited reaches the lower line", 1000, 1000, 1000, 180, "100%,-0.90"},
      {"PF 0 widens the scale to its end", 10000, 10000, 10000, 180, "100%,0.00"},
  };
  for (const auto& c : cases) {
    // The first three points use both codes for PF 1, so they deviate by 0 and the last point
    // alone sets the scale.
    const Points points{{{1, 20000}, {20, 0}, {50, 20000}, {100, c.code}}};
    EXPECT_EQ(ChartDeviation(points), c.deviation) << c.name;
    EXPECT_EQ(ChartScale(c.deviation), c.scale) << c.name;
    const RecordingSurface s = Chart(points);
    const std::vector<Segment> curve = Lines(s, PenStyle::Solid, kGreen);
    ASSERT_EQ(curve.size(), 4u) << c.name;
    EXPECT_EQ(curve[3], (Segment{260, 120, 410, c.y})) << c.name;
    const std::optional<DrawCall> label = s.TextAt(410, 182);
    ASSERT_TRUE(label) << c.name;
    EXPECT_EQ(label->text, c.label) << c.name;
  }
}

TEST(CurveChart, InvalidPointsAreLeftOut) {
  // With 255 %, outside 0..100, no point is valid: the axes, the limit lines and the ten fixed
  // texts stay, while the curve, the point lines and the labels go.
  const Points none{{{255, 0}, {255, 0}, {255, 0}, {255, 0}}};
  const RecordingSurface empty = Chart(none);
  EXPECT_TRUE(Lines(empty, PenStyle::Solid, kGreen).empty());
  EXPECT_EQ(Lines(empty, PenStyle::Dotted, kBlack).size(), 2u);  // the limit lines only
  EXPECT_EQ(Lines(empty, PenStyle::Solid, kBlack).size(), 7u);
  EXPECT_EQ(empty.Of(Draw::Text).size(), 10u);
  EXPECT_EQ(ChartScale(ChartDeviation(none)), 500);

  // Percent is judged as unsigned: a negative one is no point either, and the
  // curve joins the valid points that remain.
  const Points gaps{{{-1, 0}, {40, 0}, {101, 0}, {80, 19000}}};
  const RecordingSurface s = Chart(gaps);
  // 40 % is x 110 + 120 = 230 and 80 % is 350. Code 19000 deviates by 1000 to the overexcited
  // side, which also sets the scale, so its point lies on the upper line at 60.
  const std::vector<Segment> curve = {{110, 120, 230, 120}, {230, 120, 350, 60}};
  EXPECT_EQ(Lines(s, PenStyle::Solid, kGreen), curve);
  EXPECT_TRUE(s.Texts("P1").empty());
  EXPECT_EQ(s.Texts("P2").size(), 1u);
  EXPECT_TRUE(s.Texts("P3").empty());
  EXPECT_EQ(s.Texts("P4").size(), 1u);
}

TEST(CurveChart, PointsThatDoNotRiseLeaveOnlyTheFirst) {
  FormData data;
  // Fields 4 to 7 are the percents of P1 to P4. With 5 after 10, P2 does not rise, and P3 and P4
  // go with it although 50 and 100 are above 10.
  data.FieldText[4] = "10";
  data.FieldText[5] = "5";
  data.FieldText[6] = "50";
  data.FieldText[7] = "100";
  ComputeCurvePoints(data);
  const RecordingSurface s = Chart(data.CurvePoints);
  EXPECT_EQ(Lines(s, PenStyle::Solid, kGreen), (std::vector<Segment>{{110, 120, 140, 120}}));
  EXPECT_EQ(s.Texts("P1").size(), 1u);
  EXPECT_TRUE(s.Texts("P2").empty());
}

TEST(CurveChart, LabelsSignOnlyAPowerFactorThatHasAKind) {
  // The sign follows the rounded text, not the code: 10 is PF 0.999 on the underexcited side but
  // reads 1.00 and gets no minus, while 100 reads -0.99. PF 0, at code 10000, lies between both
  // kinds and has no sign.
  const struct {
    CurvePoint point;
    const char* label;
  } cases[] = {
      {{1, 0}, "1%,1.00"},         {{100, 20000}, "100%,1.00"}, {{50, 10}, "50%,1.00"},
      {{50, 19990}, "50%,1.00"},   {{50, 100}, "50%,-0.99"},    {{50, 19900}, "50%,0.99"},
      {{100, 1000}, "100%,-0.90"}, {{100, 10000}, "100%,0.00"},
  };
  for (const auto& c : cases) EXPECT_EQ(PointLabel(c.point), c.label) << c.label;
}

TEST(CurveChart, LeftOutPointsAreNamedWithTheReasonOfTheFirst) {
  const struct {
    const char* name;
    std::array<const char*, 8> texts;  // P/PEmax of P1..P4, then PF of P1..P4
    // The first fault drops its point and all that follow, so the note lists every point from
    // there on, while its reason speaks of the first one alone. An empty note means that all four
    // are drawn.
    const char* note;
  } cases[] = {
      {"all drawn", {"1", "20", "50", "100", "1", "1", "1", "0.9"}, ""},
      {"not rising",
       {"10", "5", "50", "100", "1", "1", "1", "0.9"},
       "P2, P3, P4 not drawn: P/PEmax of P2 is not above that of P1"},
      {"empty percent",
       {"10", "20", "", "100", "1", "1", "1", "0.9"},
       "P3, P4 not drawn: P3 has no P/PEmax"},
      {"letters for a percent",
       {"x", "20", "50", "100", "1", "1", "1", "0.9"},
       "P1, P2, P3, P4 not drawn: P1 has no P/PEmax"},
      {"percent above 100",
       {"10", "20", "50", "120", "1", "1", "1", "0.9"},
       "P4 not drawn: P/PEmax of P4 lies outside 0..100"},
      {"PF above 1",
       {"10", "20", "50", "100", "1", "1.2", "1", "0.9"},
       "P2, P3, P4 not drawn: PF of P2 lies outside 0..1"},
      {"PF no number",
       {"10", "20", "50", "100", "1", "1", "1", "abc"},
       "P4 not drawn: PF of P4 is not a number"},
  };
  for (const auto& c : cases) {
    FormData data;
    for (size_t i = 0; i < 8; ++i) data.FieldText[4 + i] = c.texts[i];
    ComputeCurvePoints(data);
    EXPECT_EQ(LeftOutNote(data.CurvePoints, data.CurveFaults, BuiltInTexts()), c.note) << c.name;
    // The chart writes it in its top line, right of the y axis, and only then.
    RecordingSurface s;
    const std::string note = LeftOutNote(data.CurvePoints, data.CurveFaults, BuiltInTexts());
    DrawCurveChart(s, data.CurvePoints, BuiltInTexts(), 10, 20, 1.0, 1.0, nullptr, kPrintedChart,
                   note);
    const std::optional<DrawCall> drawn = s.TextAt(122, 22);
    EXPECT_EQ(drawn.has_value(), *c.note != 0) << c.name;
    if (drawn) {
      EXPECT_EQ(drawn->text, c.note) << c.name;
    }
  }
  // Points read from the inverter have no texts: a percent over 100 is named.
  const Points read{{{10, 0}, {300, 0}, {50, 0}, {100, 1000}}};
  // With no faults recorded, the note goes by the percents themselves. P2 alone is named: unlike
  // with typed texts, the points after it still count.
  std::array<CurveFault, 4> none{};
  EXPECT_EQ(LeftOutNote(read, none, BuiltInTexts()),
            "P2 not drawn: P/PEmax of P2 lies outside 0..100");
}

TEST(CurveChart, WindowsChartHasTextsASixthOfAnInchOrNearly) {
  RecordingSurface s;
  DrawCurveChart(s, kDefaults, BuiltInTexts(), 10, 20, 1.0, 1.0, nullptr, kWindowChart);
  // 8 points are 11 pixels at 96 an inch, where the printed record's 5 were 6.
  for (const DrawCall& c : s.Of(Draw::Text)) EXPECT_GE(c.font.points, 8) << c.text;
  EXPECT_EQ(s.TextAt(113, 182)->font, (FontSpec{"Arial", 8}));
  EXPECT_EQ(s.TextAt(115, 40)->font, (FontSpec{"Arial", 9}));
}

TEST(CurveChart, PageScaleWidensPensButNotTheDottedOnes) {
  const RecordingSurface s = Chart(kDefaults, 1240, 4618, 5.0);  // origin (1740, 5118)
  // Distances from the origin are five times those at scale 1: the y axis starts 450 above it
  // instead of 90, and the right stroke of its head goes 30 aside instead of 6.
  const std::vector<Segment> axes = {{1740, 4668, 1740, 5518}, {1740, 4668, 1715, 4718},
                                     {1740, 4668, 1770, 4718}, {1740, 5118, 3490, 5118},
                                     {3490, 5118, 3440, 5093}, {3490, 5118, 3440, 5148},
                                     {3240, 5103, 3240, 5133}};
  EXPECT_EQ(Lines(s, PenStyle::Solid, kBlack), axes);
  for (const DrawCall& c : s.Of(Draw::Line)) {
    // The widths are not simply those of scale 1 multiplied: green goes from 2 to 10, but black
    // from 1 to 7.
    const int width = c.pen.style == PenStyle::Dotted ? 1 : c.pen.colour == kGreen ? 10 : 7;
    EXPECT_EQ(c.pen.width, width);
  }
  EXPECT_EQ(Lines(s, PenStyle::Solid, kGreen).back(), (Segment{2490, 5118, 3240, 5418}));
  // The name's offset of 2 is not scaled.
  ASSERT_TRUE(s.TextAt(3242, 4718));
  EXPECT_EQ(s.TextAt(3242, 4718)->text, "P4");
}

TEST(CurveChart, WindowChartIsPlacedBelowItsAnchor) {
  RecordingSurface s;
  const ChartRect p4{333, 236, 359, 244};
  DrawCurveChart(s, kDefaults, BuiltInTexts(), 0, 0, 1.0, 1.0, &p4);
  const DrawCall field = s.Of(Draw::Fill).at(0);
  // The field takes the anchor's left edge and starts 10 below its bottom: 244 + 10 = 254. Its
  // size stays 459 by 180, which gives 792 and 434.
  EXPECT_EQ(std::tie(field.x1, field.y1, field.x2, field.y2), std::make_tuple(333, 254, 792, 434));
  // A chart at a place of its own ignores the anchor.
  RecordingSurface t;
  // The anchor counts only for a chart placed at 0, 0; an x of 5 is enough to make this a place of
  // its own, though y is 0.
  DrawCurveChart(t, kDefaults, BuiltInTexts(), 5, 0, 1.0, 1.0, &p4);
  EXPECT_EQ(t.Of(Draw::Fill).at(0).y1, 0);
}

}  // namespace
}  // namespace pel::test
