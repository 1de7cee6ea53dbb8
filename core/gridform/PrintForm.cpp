#include "gridform/PrintForm.h"

#include "gridform/CurveChart.h"

namespace pel {
namespace {

constexpr const char* kFamily = "Arial";
constexpr int kTitlePoints = 22;
constexpr int kHeadingPoints = 11;
constexpr int kLabelPoints = 8;
constexpr int kValuePoints = 7;
constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kCompany{0, 180, 0};
constexpr int kFramePen = 6;
constexpr int kMarkerSide = 30;  // device units, whatever the resolution

enum class Block : uint8_t { Inverter, Protection, ActivePower, ReactivePower, Other, Signature };

struct PageBlock {
  Block block;
  int topVde, topCei;  // the row k of Y(k) at the block's top, by form
  int rows;            // the frame reaches this many rows below the top
  int heading;         // PrintView entry
  int headingPoints;
  bool ceiOnly;
};

constexpr PageBlock kBlocks[] = {
    {Block::Inverter, 6, 6, 5, 9, kHeadingPoints, false},
    {Block::Protection, 11, 11, 16, 12, kHeadingPoints, false},
    {Block::ActivePower, 27, 27, 3, 10, kHeadingPoints, false},
    {Block::ReactivePower, 30, 30, 27, 11, kHeadingPoints, false},
    {Block::Other, 57, 57, 5, 13, kHeadingPoints, true},
    // Its frame is the field for place, date, stamp and signature.
    {Block::Signature, 57, 62, 5, 33, kLabelPoints, false},
};

enum class Src : uint8_t {
  Text,       // PrintText[index]
  View,       // PrintView[index]
  Field,      // FieldText[index]
  FieldUnit,  // FieldText[index] followed by PrintText[unit]
  Semicolon,  // ";"
  Kind,       // "underexcited" or "overexcited" as list `index` shows it
  Enable,     // "Disable" or "Enable" as list `index` shows it
  CurveName,  // the standard curve of the form's grid code
};

// Which forms print a text. The protection limits that the SPI choice
// switches off are printed without values in CEI 0-21 while SPI is off.
enum class Shown : uint8_t {
  Always,
  CeiOnly,
  SpiInCei,    // always in VDE-AR-N 4105; in CEI 0-21 only with SPI enabled
  CeiWithSpi,  // only in CEI 0-21 with SPI enabled
};

struct PageText {
  Block block;
  int row;
  bool value;  // a value (7 point, dropped by e) or a label (8 point)
  int column;  // X + column x b
  Src src;
  int index;
  int unit;  // PrintText entry after a FieldUnit
  Shown shown;
};

constexpr PageText L(Block bl, int row, int col, Src src, int index, Shown shown = Shown::Always) {
  return {bl, row, false, col, src, index, 0, shown};
}
constexpr PageText V(Block bl, int row, int col, Src src, int index, Shown shown = Shown::Always,
                     int unit = 0) {
  return {bl, row, true, col, src, index, unit, shown};
}

constexpr Block I = Block::Inverter;
constexpr Block N = Block::Protection;
constexpr Block A = Block::ActivePower;
constexpr Block Q = Block::ReactivePower;
constexpr Block O = Block::Other;
constexpr Shown kCei = Shown::CeiOnly;
constexpr Shown kSpi = Shown::SpiInCei;
constexpr Shown kCeiSpi = Shown::CeiWithSpi;

// One line per row of a block.
// clang-format off
constexpr PageText kTexts[] = {
    // Inverter
    L(I, 1, 1, Src::Text, 0), V(I, 1, 20, Src::Field, 0),
    L(I, 2, 1, Src::Text, 1), V(I, 2, 20, Src::Field, 1),
    L(I, 3, 1, Src::Text, 2), V(I, 3, 20, Src::Field, 2),
    // Settings for the NA-protection
    L(N, 1, 2, Src::Text, 41), V(N, 1, 36, Src::Enable, 9),
    L(N, 2, 2, Src::Text, 56), V(N, 2, 36, Src::Enable, 10),
    L(N, 3, 1, Src::Text, 32), L(N, 3, 36, Src::Text, 54), L(N, 3, 42, Src::Text, 55),
    L(N, 4, 2, Src::Text, 20), V(N, 4, 36, Src::Field, 12), V(N, 4, 44, Src::Field, 36),
    L(N, 5, 2, Src::Text, 21), V(N, 5, 36, Src::Field, 13, kSpi), V(N, 5, 44, Src::Field, 37, kSpi),
    L(N, 6, 2, Src::Text, 22, kCei), V(N, 6, 36, Src::Field, 14, kCeiSpi), V(N, 6, 44, Src::Field, 38, kCeiSpi),
    L(N, 7, 2, Src::Text, 23), V(N, 7, 36, Src::Field, 15), V(N, 7, 44, Src::Field, 39),
    L(N, 8, 2, Src::Text, 24), V(N, 8, 36, Src::Field, 16), V(N, 8, 44, Src::Field, 40),
    L(N, 9, 2, Src::Text, 25), V(N, 9, 36, Src::Field, 17), V(N, 9, 44, Src::Field, 41),
    L(N, 10, 2, Src::Text, 26, kCei), V(N, 10, 36, Src::Field, 18, kCeiSpi), V(N, 10, 44, Src::Field, 42, kCeiSpi),
    L(N, 11, 2, Src::Text, 27, kCei), V(N, 11, 36, Src::Field, 19, kCeiSpi), V(N, 11, 44, Src::Field, 43, kCeiSpi),
    L(N, 12, 1, Src::Text, 33),
    L(N, 13, 2, Src::Text, 34), L(N, 13, 36, Src::Text, 28), L(N, 13, 50, Src::Text, 29),
    V(N, 13, 44, Src::Field, 20), V(N, 13, 60, Src::Field, 21),
    L(N, 14, 2, Src::Text, 35), L(N, 14, 36, Src::Text, 30), L(N, 14, 50, Src::Text, 31),
    V(N, 14, 44, Src::Field, 22), V(N, 14, 60, Src::Field, 23),
    // Active power
    L(A, 1, 1, Src::Text, 3), V(A, 1, 30, Src::FieldUnit, 3, Shown::Always, 36),
    V(A, 1, 34, Src::Semicolon, 0), V(A, 1, 35, Src::FieldUnit, 35, Shown::Always, 37),
    // Reactive power: beside the markers
    L(Q, 1, 3, Src::View, 31), L(Q, 2, 3, Src::View, 35), L(Q, 3, 3, Src::View, 4),
    L(Q, 4, 3, Src::View, 5), L(Q, 5, 3, Src::View, 30), L(Q, 8, 3, Src::View, 6),
    L(Q, 9, 5, Src::CurveName, 0), L(Q, 10, 5, Src::View, 8),
    // Reactive power: the modes' parameters
    V(Q, 3, 44, Src::Field, 24), V(Q, 3, 50, Src::Semicolon, 0), V(Q, 3, 52, Src::Kind, 5),
    V(Q, 4, 44, Src::Field, 34), V(Q, 4, 50, Src::Semicolon, 0), V(Q, 4, 52, Src::Kind, 6),
    L(Q, 5, 16, Src::Text, 45), L(Q, 5, 40, Src::Text, 46),
    V(Q, 5, 28, Src::Field, 28), V(Q, 5, 52, Src::Field, 29),
    L(Q, 6, 16, Src::Text, 51), L(Q, 6, 40, Src::Text, 52),
    V(Q, 6, 28, Src::Field, 32), V(Q, 6, 52, Src::Field, 33),
    L(Q, 7, 16, Src::Text, 48), L(Q, 7, 40, Src::Text, 49),
    V(Q, 7, 28, Src::Field, 31), V(Q, 7, 52, Src::Field, 30),
    L(Q, 11, 12, Src::Text, 42), L(Q, 11, 36, Src::Text, 43),
    V(Q, 11, 28, Src::Field, 26), V(Q, 11, 52, Src::Field, 27),
    // Reactive power: the points P1..P4 of the user's curve
    L(Q, 12, 16, Src::Text, 4), L(Q, 12, 20, Src::Text, 8), L(Q, 12, 32, Src::Text, 16), L(Q, 12, 36, Src::Text, 12),
    V(Q, 12, 28, Src::Field, 4), V(Q, 12, 44, Src::Field, 8), V(Q, 12, 50, Src::Semicolon, 0), V(Q, 12, 52, Src::Kind, 1),
    L(Q, 13, 16, Src::Text, 5), L(Q, 13, 20, Src::Text, 9), L(Q, 13, 32, Src::Text, 17), L(Q, 13, 36, Src::Text, 13),
    V(Q, 13, 28, Src::Field, 5), V(Q, 13, 44, Src::Field, 9), V(Q, 13, 50, Src::Semicolon, 0), V(Q, 13, 52, Src::Kind, 2),
    L(Q, 14, 16, Src::Text, 6), L(Q, 14, 20, Src::Text, 10), L(Q, 14, 32, Src::Text, 18), L(Q, 14, 36, Src::Text, 14),
    V(Q, 14, 28, Src::Field, 6), V(Q, 14, 44, Src::Field, 10), V(Q, 14, 50, Src::Semicolon, 0), V(Q, 14, 52, Src::Kind, 3),
    L(Q, 15, 16, Src::Text, 7), L(Q, 15, 20, Src::Text, 11), L(Q, 15, 32, Src::Text, 19), L(Q, 15, 36, Src::Text, 15),
    V(Q, 15, 28, Src::Field, 7), V(Q, 15, 44, Src::Field, 11), V(Q, 15, 50, Src::Semicolon, 0), V(Q, 15, 52, Src::Kind, 4),
    // Other setting (the block is printed in CEI 0-21 only)
    L(O, 1, 2, Src::Text, 38), V(O, 1, 36, Src::Enable, 7),
    L(O, 2, 2, Src::Text, 39), V(O, 2, 36, Src::Enable, 8),
    L(O, 3, 2, Src::Text, 40), V(O, 3, 36, Src::Field, 44), V(O, 3, 44, Src::Field, 25),
};
// clang-format on

// The markers of the reactive-power block: the 6 kW check box, then the
// mode radio buttons; the two kinds of curve stand indented below theirs.
struct PageMarker {
  int row;
  int indent;  // column units
  int radio;   // ModeRadio entry; 0: the 6 kW check box
};

constexpr PageMarker kMarkers[] = {
    {1, 0, 0}, {2, 0, 7}, {3, 0, 1}, {4, 0, 2}, {5, 0, 6}, {8, 0, 3}, {9, 2, 4}, {10, 2, 5},
};

class Page {
 public:
  Page(Surface& surface, const PrintSource& source)
      : s_(surface), src_(source), m_(MeasurePage(surface.DpiX(), surface.DpiY())) {}

  void Draw() {
    Font(kTitlePoints);
    s_.SetTextColour(kCompany);
    s_.Text(m_.X, m_.Y(3), std::string(src_.company));
    s_.SetTextColour(kBlack);
    s_.Text(m_.W / 2, m_.Y(3), src_.texts.PrintView[29]);

    s_.SetPen({PenStyle::Solid, kFramePen, kBlack});
    s_.Line(m_.L, m_.Y(5), m_.R, m_.Y(5));
    for (const PageBlock& block : kBlocks) {
      if (block.ceiOnly && !Cei()) continue;
      DrawBlock(block);
    }
    // The record says which points its curve leaves out, as the form does.
    DrawCurveChart(s_, src_.data.CurvePoints, src_.texts, m_.W / 4, m_.Y(30) + m_.e + 16 * m_.u,
                   m_.s, m_.s, nullptr, kPrintedChart,
                   LeftOutNote(src_.data.CurvePoints, src_.data.CurveFaults, src_.texts));
  }

 private:
  bool Cei() const { return src_.formMode == formmode::kCei; }
  bool SpiOn() const { return src_.data.ComboSel[9] != 0; }

  void Font(int points) {
    if (points == points_) return;
    s_.SetFont({kFamily, points});
    points_ = points;
  }

  void DrawBlock(const PageBlock& block) {
    const int top = m_.Y(Cei() ? block.topCei : block.topVde);
    s_.Rectangle(m_.L, top - m_.q, m_.R, top + block.rows * m_.u);
    Font(block.headingPoints);
    s_.Text(m_.X, top, src_.texts.PrintView[static_cast<size_t>(block.heading)]);
    for (const PageText& t : kTexts) {
      if (t.block != block.block || !Printed(t.shown)) continue;
      Font(t.value ? kValuePoints : kLabelPoints);
      const int y = top + (t.value ? m_.e : 0) + t.row * m_.u;
      s_.Text(m_.X + t.column * m_.b, y, TextOf(t));
    }
    if (block.block != Block::ReactivePower) return;
    for (const PageMarker& marker : kMarkers) {
      const int left = m_.X + m_.b + 10 + marker.indent * m_.b;
      const int markerTop = top + m_.e + marker.row * m_.u + 7;
      const int32_t flag = marker.radio == 0
                               ? src_.data.CheckState[1]
                               : src_.data.ModeRadio[static_cast<size_t>(marker.radio)];
      s_.RadioMarker(left, markerTop, left + kMarkerSide, markerTop + kMarkerSide, flag == 1);
    }
  }

  bool Printed(Shown shown) const {
    switch (shown) {
      case Shown::Always:
        return true;
      case Shown::CeiOnly:
        return Cei();
      case Shown::SpiInCei:
        return !Cei() || SpiOn();
      case Shown::CeiWithSpi:
        return Cei() && SpiOn();
    }
    return false;
  }

  // The item a two-item list shows; a value it has no item for (from the
  // inverter or a file) shows nothing rather than a text from elsewhere.
  std::string Item(int first, int combo) const {
    const uint8_t selection = src_.data.ComboSel[static_cast<size_t>(combo)];
    if (selection > 1) return {};
    return src_.texts.PrintView[static_cast<size_t>(first + selection)];
  }

  std::string TextOf(const PageText& t) const {
    const Texts& x = src_.texts;
    const auto i = static_cast<size_t>(t.index);
    switch (t.src) {
      case Src::Text:
        return x.PrintText[i];
      case Src::View:
        return x.PrintView[i];
      case Src::Field:
        return src_.data.FieldText[i];
      case Src::FieldUnit:
        return src_.data.FieldText[i] + x.PrintText[static_cast<size_t>(t.unit)];
      case Src::Semicolon:
        return ";";
      case Src::Kind:
        return Item(0, t.index);
      case Src::Enable:
        return Item(2, t.index);
      case Src::CurveName:
        // The record names the standard curve of its own grid code, as the
        // window's radio button does.
        return Cei() ? x.PrintView[32] : x.PrintView[7];
    }
    return {};
  }

  Surface& s_;
  const PrintSource& src_;
  PageMeasures m_;
  int points_ = 0;
};

}  // namespace

PageMeasures MeasurePage(int dpiX, int dpiY) {
  PageMeasures m{};
  m.W = static_cast<int>(210 * dpiX / 25.4);
  m.H = static_cast<int>(297 * dpiY / 25.4);
  m.u = m.H / 70;
  m.b = m.W / 100;
  m.q = (m.H / 70) / 4;
  m.e = ((m.H / 70) / 4) / 2;
  m.X = m.W / 8;
  m.L = m.W / 9;
  m.R = 8 * m.W / 9;
  m.s = 3 * m.W / 2500;
  return m;
}

std::string PrintJobName(const PrintSource& source) {
  return source.texts.PrintView[29] + " " + source.data.FieldText[1];
}

bool PrintForm(Surface& surface, const PrintSource& source) {
  if (!surface.BeginDocument(PrintJobName(source))) return false;
  Page(surface, source).Draw();
  return surface.EndDocument();
}

}  // namespace pel
