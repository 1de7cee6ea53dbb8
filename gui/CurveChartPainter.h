#pragma once
// The form window's chart: what the form view calls from its paint event
// (and whenever LayoutDlg::ChartRevision() has grown) to draw the curve
// below the "P4:" static, in the window's own units at scale 1.

#include <QPainter>
#include <QRect>

#include "gridform/FormData.h"
#include "text/Texts.h"

namespace pel {

// `p4Static` is the geometry of static 3007 in the painter's coordinates;
// the chart's field starts 10 units below it, at its left edge.
void PaintCurveChart(QPainter& painter, const QRect& p4Static, const FormData& data,
                     const Texts& texts);

}  // namespace pel
