#pragma once
// The power-factor curve of the form's four points, cos phi over P/Pmax:
// a grey field with two axes, dotted limit lines, a dotted line and two
// labels per point, and the curve in green. The form window and the printed
// record draw it alike; only the surface, the place and the scale differ.

#include <array>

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

// Draws the chart with its top-left corner at (x0, y0). With x0 and y0 both 0
// and an `anchor` (the rectangle of the "P4:" static in the surface's units)
// the chart goes 10 units below the anchor, at its left edge.
void DrawCurveChart(Surface& surface, const std::array<CurvePoint, 4>& points, const Texts& texts,
                    int x0, int y0, double sx, double sy, const ChartRect* anchor = nullptr);

}  // namespace pel
