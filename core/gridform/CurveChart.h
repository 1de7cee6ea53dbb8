#pragma once
// The power-factor curve of the form's four points, cos phi over P/Pmax:
// a grey field with two axes, dotted limit lines, a dotted line and two
// labels per point, and the curve in green. The form window and the printed
// record draw it alike; only the surface, the place and the scale differ.

#include <array>
#include <string>

#include "gridform/FormData.h"
#include "text/Texts.h"
#include "ui/Surface.h"

namespace pel {

struct ChartRect {
  int left = 0, top = 0, right = 0, bottom = 0;  // right and bottom just outside
};

// The chart's field from its top-left corner and scale: 500 x 200 units
// scaled, narrowed until its sides stand exactly 51 : 20.
ChartRect ChartField(int x0, int y0, double sx, double sy);

// The largest deviation from PF 1 of the valid points, in 1/10000.
int ChartDeviation(const std::array<CurvePoint, 4>& points);
// The deviation drawn on the dotted lines: 500 (PF 0.95) or whole thousands.
int ChartScale(int deviation);

// The sizes of the chart's texts in points: the points' names, the axes'
// texts and the points' labels. On paper the small sizes read well; on a
// screen of 96 pixels an inch 5 points are 6 pixels, so the window's chart
// takes larger ones.
struct ChartLook {
  int names = 8;
  int texts = 7;
  int labels = 5;
};
inline constexpr ChartLook kPrintedChart{8, 7, 5};
inline constexpr ChartLook kWindowChart{9, 8, 8};

// A point's label: its percent and its power factor, negative when
// underexcited. PF 1 is neither, so it has no sign: 1%,1.00 and 100%,-0.90.
std::string PointLabel(const CurvePoint& point);

// What the chart says of the points it leaves out, and why: empty when it
// draws all four ("P2, P3, P4 not drawn: P/PEmax of P2 is not above that of P1").
std::string LeftOutNote(const std::array<CurvePoint, 4>& points,
                        const std::array<CurveFault, 4>& faults, const Texts& texts);

// Draws the chart with its top-left corner at (x0, y0). With x0 and y0 both 0
// and an `anchor` (the rectangle of the "P4:" static in the surface's units)
// the chart goes 10 units below the anchor, at its left edge. A `note` is
// written in the field's top line, right of the y axis.
void DrawCurveChart(Surface& surface, const std::array<CurvePoint, 4>& points, const Texts& texts,
                    int x0, int y0, double sx, double sy, const ChartRect* anchor = nullptr,
                    const ChartLook& look = kPrintedChart, const std::string& note = {});

}  // namespace pel
