#include "DialogUnits.h"

#include <QFontMetrics>
#include <QStringList>

namespace pel {

namespace {
// x * num / den rounded to the nearest integer, halves away from zero.
int MulDiv(int x, int num, int den) {
  const long long p = static_cast<long long>(x) * num;
  return static_cast<int>(p >= 0 ? (p + den / 2) / den : (p - den / 2) / den);
}
}  // namespace

DialogUnits DialogUnits::ForFont(const QFont& font) {
  const QFontMetrics fm(font);
  // The average width is taken over the 52 Latin letters and rounded, the
  // way dialog templates have always been measured.
  const int letters =
      fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  DialogUnits u;
  u.baseX = std::max(1, (letters / 26 + 1) / 2);
  u.baseY = std::max(1, fm.height());
  return u;
}

QFont DialogUnits::DialogFont(const std::string& family, int points) {
  QFont font;
  font.setFamilies(
      {QString::fromStdString(family), QStringLiteral("Arial"), QStringLiteral("Liberation Sans")});
  font.setPointSize(points);
  return font;
}

int DialogUnits::X(int units) const {
  return MulDiv(units, baseX, 4);
}
int DialogUnits::Y(int units) const {
  return MulDiv(units, baseY, 8);
}

}  // namespace pel
