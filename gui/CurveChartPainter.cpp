#include "CurveChartPainter.h"

#include "QtPainterSurface.h"
#include "gridform/CurveChart.h"

namespace pel {

void PaintCurveChart(QPainter& painter, const QRect& p4Static, const FormData& data,
                     const Texts& texts) {
  // The right and bottom edges lie just outside the static, as the chart counts them.
  const ChartRect anchor{p4Static.left(), p4Static.top(), p4Static.left() + p4Static.width(),
                         p4Static.top() + p4Static.height()};
  painter.save();
  QtPainterSurface surface(painter);
  DrawCurveChart(surface, data.CurvePoints, texts, 0, 0, 1.0, 1.0, &anchor, kWindowChart,
                 LeftOutNote(data.CurvePoints, data.CurveFaults, texts));
  painter.restore();
}

}  // namespace pel
