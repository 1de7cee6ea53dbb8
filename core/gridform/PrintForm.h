#pragma once
// The installation record on one A4 portrait page: the header, the framed
// blocks of the form with their labels, values and mode markers, the curve
// chart and the signature field. Laid out from the surface's resolution
// alone, so that every printer and the PDF give the same proportions.

#include <cstdint>
#include <string>
#include <string_view>

#include "gridform/FormData.h"
#include "text/Texts.h"
#include "ui/Surface.h"

namespace pel {

// The page's measures in device units.
struct PageMeasures {
  int W, H;  // the width and height of A4
  int u;     // one text row
  int b;     // one column unit
  int q;     // the gap above a frame's first row
  int e;     // the extra drop of the value texts
  int X;     // the left text margin
  int L, R;  // the left and right edge of every frame
  int s;     // the chart's scale
  int Y(int k) const { return k * H / 70; }
};

PageMeasures MeasurePage(int dpiX, int dpiY);

// What the page shows beside the form data.
struct PrintSource {
  const FormData& data;
  const Texts& texts;  // the window's language
  uint8_t formMode;    // formmode::kVde or kCei
  std::string_view company;
};

// "Project Layout" and the serial number: the print job's name.
std::string PrintJobName(const PrintSource& source);

// Draws the page as one job. False when the surface could not start or
// finish the job.
bool PrintForm(Surface& surface, const PrintSource& source);

}  // namespace pel
