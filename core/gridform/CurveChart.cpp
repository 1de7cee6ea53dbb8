/*
 * Draws a curve of power factor over power through up to four points on a Surface, and words the
 * labels and notes that go with it. A point whose Percent lies outside 0..100 is left out of the
 * scale and the drawing alike, and LeftOutNote names it with a reason. The largest deviation from
 * PF 1 selects the vertical scale, which must be known before the first curve point is placed.
 * DrawCurveChart prints whatever note its caller hands in.
 */
#include "gridform/CurveChart.h"

#include <cmath>
#include <cstdint>

#include "text/FillIn.h"
#include "text/Format.h"
#include "text/ToolTexts.h"

namespace pel {
namespace {

constexpr Rgb kField{221, 217, 215};
constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kCurve{44, 109, 73};
constexpr Rgb kNote{160, 0, 0};  // a word about the curve, not part of it
constexpr const char* kFamily = "Arial";

int Trunc(double v) {
  return static_cast<int>(v);
}

// The signed power factor of a code: negative underexcited.
float SignedPf(int32_t pfCode) {
  // Codes centre on 10000: 19499 gives 0.9499 and 500 gives -0.95.
  return static_cast<float>((pfCode - 10000) * 0.0001);
}

// The deviation from PF 1 in 1/10000, computed in single precision as the
// inverter's own values are, so that 0.95 typed as overexcited (19499) gives
// 501 and not 500.
int Deviation(float s) {
  // Both signs count away from full power factor, so 1 and -1 both give 0. A value of exactly 0
  // takes the second branch and gives 10000.
  if (s > 0) return Trunc(10000.0f - s * 10000.0f);
  return Trunc((s + 1.0f) * 10000.0f);
}

bool Valid(const CurvePoint& p) {
  // The cast turns a negative Percent into a huge number, so one comparison refuses both ends.
  return static_cast<uint32_t>(p.Percent) <= 100;
}

// A text of the chart: its wording and its place relative to the origin, in
// units of the scale.
struct ChartText {
  int view;  // PrintView entry, or -1 for `literal`
  const char* literal;
  int dx, dy;
};

constexpr ChartText kTexts[] = {
    {14, nullptr, -50, -90}, {-1, "1", -10, -5},      {-1, "0.9/0.95", -55, -64},
    {15, nullptr, -80, -44}, {16, nullptr, -80, -32}, {-1, "0.9/0.95", -55, 54},
    {17, nullptr, -80, 22},  {18, nullptr, -80, 34},  {-1, "1", 302, 3},
    {-1, "P/Pmax", 329, 8},
};

std::string PointName(size_t i) {
  return Format("P%d", static_cast<int>(i + 1));
}

// The tool text that gives a fault's reason, with the point's name (and for
// a point that does not rise, its predecessor's) filled in.
std::string Reason(CurveFault fault, size_t i, const Texts& texts) {
  const auto& t = texts.sToolText;
  const std::string name = PointName(i);
  switch (fault) {
    case CurveFault::NoPercent:
      return FillIn(t[tooltext::kCurveNoPercent], {name});
    case CurveFault::NotRising:
      return FillIn(t[tooltext::kCurveNotRising], {name, i > 0 ? PointName(i - 1) : name});
    case CurveFault::NoPf:
      return FillIn(t[tooltext::kCurveNoPf], {name});
    case CurveFault::PfRange:
      return FillIn(t[tooltext::kCurvePfRange], {name});
    case CurveFault::PercentRange:
    case CurveFault::None:
      break;
  }
  // A point taken from the inverter's registers has no text to judge.
  return FillIn(t[tooltext::kCurvePercentRange], {name});
}

}  // namespace

std::string PointLabel(const CurvePoint& p) {
  const float s = SignedPf(p.PfCode);
  const std::string magnitude = Format("%.2f", std::fabs(static_cast<double>(s)));
  // The sign is decided on the rounded text: code 30 is -0.997, prints as "1.00" and gets no
  // minus, while code 500 prints as "-0.95".
  const bool under = s < 0 && magnitude != "1.00";
  return Format("%d%%,%s%s", p.Percent, under ? "-" : "", magnitude.c_str());
}

std::string LeftOutNote(const std::array<CurvePoint, 4>& points,
                        const std::array<CurveFault, 4>& faults, const Texts& texts) {
  std::string names;
  std::string reason;
  for (size_t i = 0; i < points.size(); ++i) {
    if (Valid(points[i])) continue;
    if (!names.empty()) names += ", ";
    names += PointName(i);
    // All left-out points are named, but only the first one's reason is given.
    if (reason.empty()) reason = Reason(faults[i], i, texts);
  }
  if (names.empty()) return {};
  return FillIn(texts.sToolText[tooltext::kCurveNotDrawn], {names, reason});
}

ChartRect ChartField(int x0, int y0, double sx, double sy) {
  ChartRect r{x0, y0, Trunc(x0 + 500 * sx), Trunc(y0 + 200 * sy)};
  for (;;) {
    const int64_t w = r.right - x0;
    const int64_t h = r.bottom - y0;
    // Shrinks one pixel at a time until width to height is 2.55. Both products are multiples of 5,
    // so the tolerance of 2 accepts only an exact match: 500 by 200 ends at 459 by 180.
    if (100 * w > 255 * h + 2)
      --r.right;
    else if (100 * w + 2 < 255 * h)
      --r.bottom;
    else
      break;
  }
  return r;
}

int ChartDeviation(const std::array<CurvePoint, 4>& points) {
  // Stays 0 when no point is valid, which ChartScale turns into its smallest scale.
  int largest = 0;
  for (const CurvePoint& p : points) {
    if (!Valid(p)) continue;
    const int d = Deviation(SignedPf(p.PfCode));
    if (d > largest) largest = d;
  }
  return largest;
}

int ChartScale(int deviation) {
  // 501 still counts as 500 because Deviation gives 501 for a typed 0.95.
  if (deviation <= 501) return 500;
  // Rounds up to whole thousands but forgives an excess of up to 9: 502 and 1009 give 1000, 1010
  // gives 2000.
  return ((deviation + 990) / 1000) * 1000;
}

void DrawCurveChart(Surface& surface, const std::array<CurvePoint, 4>& points, const Texts& texts,
                    int x0, int y0, double sx, double sy, const ChartRect* anchor,
                    const ChartLook& look, const std::string& note) {
  // An origin of 0,0 means no place was given: the chart then goes 10 pixels below the anchor.
  if (x0 == 0 && y0 == 0 && anchor) {
    x0 = anchor->left;
    y0 = anchor->bottom + 10;
  }
  const FontSpec big{kFamily, look.names}, small{kFamily, look.texts}, tiny{kFamily, look.labels};

  const ChartRect field = ChartField(x0, y0, sx, sy);
  surface.Fill(field.left, field.top, field.right, field.bottom, kField);
  surface.SetTextBackground(kField);
  surface.SetTextColour(kBlack);

  // The origin of the axes lies 100 units in from the left and the top. Only the filled field uses
  // the shrunk size; lines and texts keep to sx and sy.
  const int ox = Trunc(x0 + 100 * sx);
  const int oy = Trunc(y0 + 100 * sy);
  auto X = [&](double units) { return Trunc(ox + units * sx); };
  auto Y = [&](double units) { return Trunc(oy + units * sy); };

  surface.SetPen({PenStyle::Solid, Trunc(1.5 * sx), kBlack});
  surface.Line(ox, Y(-90), ox, Y(80));
  surface.Line(ox, Y(-90), X(-5), Y(-80));
  surface.Line(ox, Y(-90), X(6), Y(-80));
  surface.Line(ox, oy, X(350), oy);
  surface.Line(X(350), oy, X(340), Y(-5));
  surface.Line(X(350), oy, X(340), Y(6));
  // The tick at 300 units marks 100 percent, at 3 units per percent.
  surface.Line(X(300), Y(-3), X(300), Y(3));

  surface.SetPen({PenStyle::Dotted, 1, kBlack});
  // The dotted lines, 60 units from the axis, stand for a deviation equal to the scale: PF 0.95 at
  // 500, 0.90 at 1000.
  surface.Line(X(-5), Y(-60), X(300), Y(-60));
  surface.Line(X(-5), Y(60), X(300), Y(60));

  surface.SetFont(small);
  for (const ChartText& t : kTexts)
    surface.Text(
        X(t.dx), Y(t.dy),
        t.view >= 0 ? texts.PrintView[static_cast<size_t>(t.view)] : std::string(t.literal));

  // Still in the dotted pen, and before the curve so that the curve is drawn over these verticals.
  for (const CurvePoint& p : points) {
    if (!Valid(p)) continue;
    const int x = Trunc(ox + 3 * p.Percent * sx);
    surface.Line(x, Y(-63), x, Y(63));
  }
  const int scale = ChartScale(ChartDeviation(points));

  surface.SetPen({PenStyle::Solid, Trunc(2 * sx), kCurve});
  // The curve starts at the origin, and a point left out is bridged by a straight line between its
  // neighbours.
  int lastX = ox, lastY = oy;
  for (size_t i = 0; i < points.size(); ++i) {
    const CurvePoint& p = points[i];
    if (!Valid(p)) continue;
    const float s = SignedPf(p.PfCode);
    const int d = Deviation(s);
    const int x = Trunc(ox + 3 * p.Percent * sx);
    // A deviation of 500 on a scale of 1000 moves the point 30 units off the axis. The scale is at
    // least 500, so the division is never by zero.
    const double drop = 60.0 * d * sy / scale;
    // Screen y grows downwards, so a positive power factor lies above the axis and a negative one
    // below.
    const int y = s > 0 ? Trunc(oy - drop) : Trunc(oy + drop);
    surface.Line(lastX, lastY, x, y);
    lastX = x;
    lastY = y;
    surface.SetFont(tiny);
    surface.Text(x, Y(62), PointLabel(p));
    surface.SetFont(big);
    // The name comes from the array position, so P3 stays P3 when P2 is left out.
    surface.Text(x + 2, Y(-80), PointName(i));
  }
  if (!note.empty()) {
    surface.SetFont(small);
    surface.SetTextColour(kNote);
    // Measured from the top of the field, not from the axis.
    surface.Text(X(12), Trunc(y0 + 2 * sy), note);
    surface.SetTextColour(kBlack);
  }
}

}  // namespace pel
