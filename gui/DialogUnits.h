#pragma once
// Dialog units to pixels, from the metrics of a dialog's font: a horizontal
// unit is a quarter of the font's average character width, a vertical unit an
// eighth of its height. Placing every control this way keeps the window's
// proportions whatever the font and the screen's scaling.

#include <QFont>
#include <QRect>

namespace pel {

struct DialogUnits {
  int baseX = 4;  // average character width, pixels
  int baseY = 8;  // character height, pixels

  static DialogUnits ForFont(const QFont& font);
  // The font a dialog asks for by family and points, with a metric-compatible
  // fallback where the family itself is not installed.
  static QFont DialogFont(const std::string& family, int points);

  int X(int units) const;
  int Y(int units) const;
  QRect Rect(int x, int y, int w, int h) const { return {X(x), Y(y), X(w), Y(h)}; }
};

}  // namespace pel
