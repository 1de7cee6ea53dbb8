#include "gridform/CurveChart.h"

#include <cstdint>

#include "text/Format.h"

namespace pel {
namespace {

constexpr Rgb kField{221, 217, 215};
constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kCurve{44, 109, 73};
constexpr const char* kFamily = "Arial";

int Trunc(double v) {
  return static_cast<int>(v);
}

// The signed power factor of a code: negative underexcited.
float SignedPf(int32_t pfCode) {
  return static_cast<float>((pfCode - 10000) * 0.0001);
}

// The deviation from PF 1 in 1/10000, computed in single precision as the
// inverter's own values are, so that 0.95 typed as overexcited (19499) gives
// 501 and not 500.
int Deviation(float s) {
  if (s > 0) return Trunc(10000.0f - s * 10000.0f);
  return Trunc((s + 1.0f) * 10000.0f);
}

bool Valid(const CurvePoint& p) {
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

}  // namespace

ChartRect ChartField(int x0, int y0, double sx, double sy) {
  ChartRect r{x0, y0, Trunc(x0 + 500 * sx), Trunc(y0 + 200 * sy)};
  for (;;) {
    const int64_t w = r.right - x0;
    const int64_t h = r.bottom - y0;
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
  int largest = 0;
  for (const CurvePoint& p : points) {
    if (!Valid(p)) continue;
    const int d = Deviation(SignedPf(p.PfCode));
    if (d > largest) largest = d;
  }
  return largest;
}

int ChartScale(int deviation) {
  if (deviation <= 501) return 500;
  return ((deviation + 990) / 1000) * 1000;
}

void DrawCurveChart(Surface& surface, const std::array<CurvePoint, 4>& points, const Texts& texts,
                    int x0, int y0, double sx, double sy, const ChartRect* anchor) {
  if (x0 == 0 && y0 == 0 && anchor) {
    x0 = anchor->left;
    y0 = anchor->bottom + 10;
  }
  const FontSpec big{kFamily, 8}, small{kFamily, 7}, tiny{kFamily, 5};

  const ChartRect field = ChartField(x0, y0, sx, sy);
  surface.Fill(field.left, field.top, field.right, field.bottom, kField);
  surface.SetTextBackground(kField);
  surface.SetTextColour(kBlack);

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
  surface.Line(X(300), Y(-3), X(300), Y(3));

  surface.SetPen({PenStyle::Dotted, 1, kBlack});
  surface.Line(X(-5), Y(-60), X(300), Y(-60));
  surface.Line(X(-5), Y(60), X(300), Y(60));

  surface.SetFont(small);
  for (const ChartText& t : kTexts)
    surface.Text(
        X(t.dx), Y(t.dy),
        t.view >= 0 ? texts.PrintView[static_cast<size_t>(t.view)] : std::string(t.literal));

  for (const CurvePoint& p : points) {
    if (!Valid(p)) continue;
    const int x = Trunc(ox + 3 * p.Percent * sx);
    surface.Line(x, Y(-63), x, Y(63));
  }
  const int scale = ChartScale(ChartDeviation(points));

  surface.SetPen({PenStyle::Solid, Trunc(2 * sx), kCurve});
  int lastX = ox, lastY = oy;
  for (size_t i = 0; i < points.size(); ++i) {
    const CurvePoint& p = points[i];
    if (!Valid(p)) continue;
    const float s = SignedPf(p.PfCode);
    const int d = Deviation(s);
    const int x = Trunc(ox + 3 * p.Percent * sx);
    const double drop = 60.0 * d * sy / scale;
    const int y = s > 0 ? Trunc(oy - drop) : Trunc(oy + drop);
    surface.Line(lastX, lastY, x, y);
    lastX = x;
    lastY = y;
    surface.SetFont(tiny);
    surface.Text(x, Y(62), Format("%d%s,%.2f", p.Percent, "%", static_cast<double>(s)));
    surface.SetFont(big);
    surface.Text(x + 2, Y(-80), Format("P%d", static_cast<int>(i + 1)));
  }
}

}  // namespace pel
