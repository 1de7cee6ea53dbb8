#include "gridform/FormTemplate.h"

#include <stdexcept>
#include <string>

namespace pel {
namespace {

using K = ControlKind;
using T = FormTextArray;
using A = FormAlign;
using C = FormColour;

constexpr bool kVde = true;  // hidden in the VDE-AR-N 4105 form

// Heights fixed by the kind: statics 8, edits and buttons 14, radio and check
// buttons 10; a list's height is that of its open list.
constexpr int kStaticH = 8;
constexpr int kEditH = 14;
constexpr int kButtonH = 14;
constexpr int kOptionH = 10;
constexpr int kListH = 52;

// The rows of the NA-protection box: the SPI and narrow-band lists, the
// column heads, then one row per limit with its trip time.
constexpr int kSpiRowTop = 90;
constexpr int kColumnHeadsTop = 120;
constexpr int kNaRowsTop = 129;
constexpr int kNaPitch = 14;
// The top of limit k's fields, and of its caption, centred on them.
constexpr int NaRow(int k) {
  return kNaRowsTop + kNaPitch * k;
}
constexpr int NaLabel(int k) {
  return NaRow(k) + 3;
}
// Below the eight limits, the heading of the restart limits, then their
// voltage row (0) and frequency row (1).
constexpr int kRestartHeadTop = NaRow(8) + 2;
constexpr int RestartRow(int j) {
  return kRestartHeadTop + 9 + kNaPitch * j;
}

// The rows of the reactive-power box with fields: the Q(v) limits and the
// curve points, one field high each.
constexpr int QvRow(int k) {
  return 100 + kEditH * k;
}
constexpr int PointRow(int k) {
  return 190 + kEditH * k;
}

// Static 3000 + a captions PrintText[a].
constexpr FormControlTemplate S(int id, int x, int y, int w, bool vdeHidden = false,
                                bool visible = true) {
  return {{id, K::Label, x, y, w, kStaticH, visible},
          T::PrintText,
          static_cast<int8_t>(id - formid::kFirstStatic),
          A::Left,
          C::Transparent,
          vdeHidden};
}
constexpr FormControlTemplate E(int id, int x, int y, int w, bool vdeHidden = false,
                                A align = A::Left) {
  return {{id, K::Edit, x, y, w, kEditH, true}, T::None,  -1, align,
          C::TransparentWhenDisabled,           vdeHidden};
}
constexpr FormControlTemplate ER(int id, int x, int y, int w) {
  return E(id, x, y, w, false, A::Right);
}
constexpr FormControlTemplate L(int id, int x, int y, int w, bool vdeHidden = false) {
  return {{id, K::DropList, x, y, w, kListH, true}, T::None, -1, A::Left, C::Platform, vdeHidden};
}
constexpr FormControlTemplate R(int id, int x, int y, int w, int view) {
  return {{id, K::RadioButton, x, y, w, kOptionH, true},
          T::PrintView,
          static_cast<int8_t>(view),
          A::Left,
          C::Transparent,
          false};
}
constexpr FormControlTemplate B(int id, int x, int w, int view) {
  return {{id, K::Button, x, 2, w, kButtonH, true},
          T::PrintView,
          static_cast<int8_t>(view),
          A::Left,
          C::Platform,
          false};
}
constexpr FormControlTemplate H(int id, int x, int y, int w, int view, bool vdeHidden = false) {
  return {{id, K::Label, x, y, w, kStaticH, true},
          T::PrintView,
          static_cast<int8_t>(view),
          A::Left,
          C::Transparent,
          vdeHidden};
}
constexpr FormControlTemplate G(int id, int x, int y, int w, int h, bool vdeHidden = false) {
  return {{id, K::GroupBox, x, y, w, h, true}, T::None, -1, A::Left, C::Transparent, vdeHidden};
}

// clang-format off
constexpr FormControlTemplate kRows[] = {
    // button row and status line
    B(4001, 17, 50, 19), B(4002, 79, 50, 20), B(4003, 141, 50, 21), B(4004, 203, 64, 22),
    B(4005, 279, 50, 23), B(4006, 341, 50, 24), B(4007, 403, 50, 25),
    {{3501, K::Label, 457, 6, 148, kStaticH, true}, T::None, -1, A::Left, C::Transparent, false},
    // Inverter
    G(3401, 8, 23, 291, 52), H(5001, 8, 17, 213, 9),
    S(3000, 16, 32, 109), S(3001, 16, 47, 109), S(3002, 16, 62, 109),
    E(3200, 125, 29, 168), E(3201, 125, 44, 168), E(3202, 125, 59, 168),
    // NA-protection: the SPI and narrow-band lists, the column heads, a row
    // per limit with its trip time, the restart limits
    G(3404, 8, 86, 291, 199), H(5004, 8, 80, 184, 12),
    S(3041, 17, kSpiRowTop + 3, 151, kVde), L(4109, 189, kSpiRowTop, 68, kVde),
    S(3056, 17, kSpiRowTop + 17, 151, kVde), L(4110, 189, kSpiRowTop + 14, 68, kVde),
    S(3032, 16, kColumnHeadsTop, 154), S(3054, 189, kColumnHeadsTop, 34),
    S(3055, 233, kColumnHeadsTop, 51),
    S(3020, 16, NaLabel(0), 168), S(3021, 16, NaLabel(1), 168), S(3022, 16, NaLabel(2), 168, kVde),
    S(3023, 16, NaLabel(3), 168), S(3024, 16, NaLabel(4), 168), S(3025, 16, NaLabel(5), 168),
    S(3026, 16, NaLabel(6), 168, kVde), S(3027, 16, NaLabel(7), 168, kVde),
    E(3212, 189, NaRow(0), 36), E(3213, 189, NaRow(1), 36), E(3214, 189, NaRow(2), 36, kVde),
    E(3215, 189, NaRow(3), 36), E(3216, 189, NaRow(4), 36), E(3217, 189, NaRow(5), 36),
    E(3218, 189, NaRow(6), 36, kVde), E(3219, 189, NaRow(7), 36, kVde),
    E(3236, 234, NaRow(0), 36), E(3237, 234, NaRow(1), 36), E(3238, 234, NaRow(2), 36, kVde),
    E(3239, 234, NaRow(3), 36), E(3240, 234, NaRow(4), 36), E(3241, 234, NaRow(5), 36),
    E(3242, 234, NaRow(6), 36, kVde), E(3243, 234, NaRow(7), 36, kVde),
    S(3033, 16, kRestartHeadTop, 154),
    S(3034, 16, RestartRow(0) + 3, 69), S(3028, 88, RestartRow(0) + 3, 50),
    E(3220, 143, RestartRow(0), 36), S(3029, 187, RestartRow(0) + 3, 66),
    E(3221, 258, RestartRow(0), 36),
    S(3035, 16, RestartRow(1) + 3, 70), S(3030, 88, RestartRow(1) + 3, 50),
    E(3222, 143, RestartRow(1), 36), S(3031, 187, RestartRow(1) + 3, 66),
    E(3223, 258, RestartRow(1), 36),
    // Other Setting (CEI 0-21 only), one row per list and the derating's fields
    G(3405, 8, 299, 291, 47, kVde), H(5005, 8, 290, 184, 13, kVde),
    S(3038, 17, 305, 151, kVde), L(4107, 192, 302, 68, kVde),
    S(3039, 17, 319, 151, kVde), L(4108, 192, 316, 68, kVde),
    S(3040, 17, 333, 191, kVde), E(3244, 212, 330, 30, kVde), E(3225, 247, 330, 30, kVde),
    // Active power
    G(3402, 305, 23, 311, 23), H(5002, 305, 18, 216, 10),
    S(3003, 312, 32, 114), E(3203, 433, 29, 23), S(3036, 462, 32, 9), E(3235, 476, 29, 26),
    S(3037, 504, 32, 13),
    // Reactive power
    G(3403, 305, 56, 311, 290), H(5003, 305, 48, 150, 11),
    {{6000, K::CheckBox, 476, 48, 77, kOptionH, true}, T::PrintView, 31, A::Left, C::Transparent,
     false},
    R(4207, 312, 61, 183, 35),
    R(4201, 312, 74, 183, 4), ER(3224, 507, 72, 36), L(4105, 543, 72, 68),
    R(4202, 312, 88, 184, 5), ER(3234, 507, 86, 36), L(4106, 543, 86, 68),
    // Q(v): the radio stops short of the first caption of its rows
    R(4206, 312, QvRow(0) + 2, 84, 30),
    S(3045, 398, QvRow(0) + 3, 53), E(3228, 454, QvRow(0), 42), S(3046, 511, QvRow(0) + 3, 53),
    E(3229, 568, QvRow(0), 42),
    S(3051, 398, QvRow(1) + 3, 53), E(3232, 454, QvRow(1), 42), S(3052, 511, QvRow(1) + 3, 53),
    E(3233, 568, QvRow(1), 42),
    S(3048, 398, QvRow(2) + 3, 53), E(3231, 454, QvRow(2), 42), S(3049, 511, QvRow(2) + 3, 53),
    E(3230, 568, QvRow(2), 42),
    R(4203, 312, 143, 169, 6), R(4204, 322, 154, 173, 7), R(4205, 322, 165, 181, 8),
    S(3042, 333, 179, 72), E(3226, 411, 176, 36), S(3043, 483, 179, 82), E(3227, 574, 176, 34),
    // the curve points P1..P4; static 3007 places the chart
    S(3004, 333, PointRow(0) + 3, 26), S(3005, 333, PointRow(1) + 3, 26),
    S(3006, 333, PointRow(2) + 3, 26), S(3007, 333, PointRow(3) + 3, 26),
    S(3008, 368, PointRow(0) + 3, 40), S(3009, 368, PointRow(1) + 3, 40),
    S(3010, 368, PointRow(2) + 3, 40), S(3011, 368, PointRow(3) + 3, 40),
    E(3204, 411, PointRow(0), 36), E(3205, 411, PointRow(1), 36), E(3206, 411, PointRow(2), 36),
    E(3207, 411, PointRow(3), 36),
    ER(3208, 506, PointRow(0), 36), ER(3209, 506, PointRow(1), 36),
    ER(3210, 506, PointRow(2), 36), ER(3211, 506, PointRow(3), 36),
    S(3016, 451, PointRow(0) + 3, 11), S(3017, 451, PointRow(1) + 3, 11),
    S(3018, 451, PointRow(2) + 3, 11), S(3019, 451, PointRow(3) + 3, 11),
    S(3012, 474, PointRow(0) + 3, 28), S(3013, 474, PointRow(1) + 3, 28),
    S(3014, 474, PointRow(2) + 3, 28), S(3015, 474, PointRow(3) + 3, 28),
    L(4101, 542, PointRow(0), 68), L(4102, 542, PointRow(1), 68), L(4103, 542, PointRow(2), 68),
    L(4104, 542, PointRow(3), 68),
    // captions kept for the printed record only
    S(3044, 407, 264, 147, false, false), S(3047, 411, 282, 160, false, false),
    S(3050, 406, 303, 160, false, false), S(3053, 407, 325, 160, false, false),
};

// clang-format on

// The rows the VDE-AR-N 4105 form hides, as bands of the left column: the
// SPI and narrow-band lists, U<< with its trip time, and the second f< and
// f> with theirs. Closed up, they leave no hole: a control of the column
// below a band moves up by its height, and the box that holds it shrinks.
struct ClosedBand {
  int top, height;
};
constexpr ClosedBand kVdeBands[] = {{kSpiRowTop, kColumnHeadsTop - kSpiRowTop},
                                    {kNaRowsTop + 2 * kNaPitch, kNaPitch},
                                    {kNaRowsTop + 6 * kNaPitch, 2 * kNaPitch}};
constexpr int kLeftColumnEnd = 300;  // the left boxes end at x = 299

constexpr ControlTemplate ClosedUp(ControlTemplate c) {
  if (c.x >= kLeftColumnEnd) return c;
  int rise = 0, shrink = 0;
  for (const ClosedBand& band : kVdeBands) {
    if (band.top + band.height <= c.y)
      rise += band.height;
    else if (band.top >= c.y && band.top + band.height <= c.y + c.h)
      shrink += band.height;
  }
  c.y -= rise;
  c.h -= shrink;
  return c;
}

struct Controls {
  ControlTemplate list[std::size(kRows)];
  constexpr explicit Controls(bool vde) : list{} {
    for (size_t i = 0; i < std::size(kRows); ++i)
      list[i] = vde ? ClosedUp(kRows[i].control) : kRows[i].control;
  }
};
constexpr Controls kCeiControls(false);
constexpr Controls kVdeControls(true);

}  // namespace

std::span<const FormControlTemplate> LayoutTemplate() {
  return kRows;
}

std::span<const ControlTemplate> LayoutControls(uint8_t formMode) {
  return formMode == formmode::kCei ? kCeiControls.list : kVdeControls.list;
}

const FormControlTemplate& LayoutRow(int id) {
  for (const FormControlTemplate& row : kRows)
    if (row.control.id == id) return row;
  throw std::out_of_range("no form control " + std::to_string(id));
}

bool TransparentNow(const FormControlTemplate& row, const Control& c) {
  switch (row.colour) {
    case FormColour::Transparent:
      return true;
    case FormColour::TransparentWhenDisabled:
      return !c.enabled;
    case FormColour::Platform:
      return false;
  }
  return false;
}

}  // namespace pel
