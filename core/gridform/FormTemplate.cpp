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
    // NA-protection
    G(3404, 8, 86, 291, 199), H(5004, 8, 80, 184, 12),
    S(3041, 17, 95, 151, kVde), L(4109, 189, 92, 68, kVde),
    S(3056, 17, 107, 151, kVde), L(4110, 189, 105, 68, kVde),
    S(3032, 16, 119, 154), S(3054, 189, 118, 34), S(3055, 233, 119, 51),
    S(3020, 16, 131, 168), S(3021, 16, 145, 168), S(3022, 16, 159, 168, kVde),
    S(3023, 16, 173, 168), S(3024, 16, 187, 168), S(3025, 16, 200, 168),
    S(3026, 16, 215, 168, kVde), S(3027, 16, 229, 168, kVde),
    E(3212, 189, 128, 36), E(3213, 189, 142, 36), E(3214, 189, 156, 36, kVde),
    E(3215, 189, 170, 36), E(3216, 189, 184, 36), E(3217, 189, 198, 36),
    E(3218, 189, 212, 36, kVde), E(3219, 189, 226, 36, kVde),
    E(3236, 234, 128, 36), E(3237, 234, 142, 36), E(3238, 234, 156, 36, kVde),
    E(3239, 234, 170, 36), E(3240, 234, 184, 36), E(3241, 234, 198, 36),
    E(3242, 234, 212, 36, kVde), E(3243, 234, 226, 36, kVde),
    S(3033, 16, 242, 154),
    S(3034, 16, 255, 69), S(3028, 88, 255, 50), E(3220, 143, 253, 36), S(3029, 187, 255, 66),
    E(3221, 258, 254, 36),
    S(3035, 16, 270, 77), S(3030, 89, 270, 50), E(3222, 143, 267, 36), S(3031, 187, 270, 66),
    E(3223, 258, 269, 36),
    // Other Setting (CEI 0-21 only)
    G(3405, 8, 299, 291, 47, kVde), H(5005, 8, 290, 184, 13, kVde),
    S(3038, 17, 306, 151, kVde), L(4107, 192, 304, 68, kVde),
    S(3039, 17, 319, 151, kVde), L(4108, 192, 316, 68, kVde),
    S(3040, 17, 332, 191, kVde), E(3244, 212, 328, 30, kVde), E(3225, 247, 328, 30, kVde),
    // Active power
    G(3402, 305, 23, 311, 23), H(5002, 305, 18, 216, 10),
    S(3003, 312, 32, 114), E(3203, 433, 29, 23), S(3036, 462, 32, 9), E(3235, 476, 29, 26),
    S(3037, 504, 32, 13),
    // Reactive power
    G(3403, 305, 56, 311, 290), H(5003, 305, 48, 150, 11),
    {{6000, K::CheckBox, 476, 48, 77, kOptionH, true}, T::PrintView, 31, A::Left, C::Transparent,
     false},
    R(4207, 312, 63, 183, 35), R(4201, 312, 75, 183, 4), R(4202, 312, 88, 184, 5),
    R(4206, 312, 101, 174, 30), R(4203, 312, 145, 169, 6), R(4204, 322, 156, 173, 7),
    R(4205, 322, 166, 181, 8),
    ER(3224, 507, 72, 36), L(4105, 543, 73, 68),
    ER(3234, 507, 86, 36), L(4106, 543, 87, 68),
    S(3045, 398, 104, 53), E(3228, 454, 101, 42), S(3046, 511, 104, 53), E(3229, 568, 101, 42),
    S(3051, 398, 118, 53), E(3232, 454, 115, 42), S(3052, 511, 118, 53), E(3233, 568, 115, 42),
    S(3048, 398, 132, 53), E(3231, 454, 129, 42), S(3049, 511, 132, 53), E(3230, 568, 129, 42),
    S(3042, 333, 178, 72), E(3226, 411, 176, 36), S(3043, 483, 175, 82), E(3227, 574, 172, 34),
    // the curve points P1..P4; static 3007 places the chart
    S(3004, 333, 192, 26), S(3005, 333, 208, 26), S(3006, 333, 222, 26), S(3007, 333, 236, 26),
    S(3008, 368, 192, 40), S(3009, 368, 207, 40), S(3010, 368, 221, 40), S(3011, 368, 235, 40),
    E(3204, 411, 190, 36), E(3205, 411, 205, 36), E(3206, 411, 219, 36), E(3207, 411, 233, 36),
    ER(3208, 506, 190, 36), ER(3209, 506, 205, 36), ER(3210, 506, 219, 36),
    ER(3211, 506, 233, 36),
    S(3016, 451, 193, 11), S(3017, 451, 208, 11), S(3018, 451, 222, 11), S(3019, 451, 236, 11),
    S(3012, 474, 193, 28), S(3013, 474, 208, 28), S(3014, 474, 222, 28), S(3015, 474, 236, 28),
    L(4101, 542, 191, 68), L(4102, 542, 206, 68), L(4103, 542, 220, 68), L(4104, 542, 234, 68),
    // captions kept for the printed record only
    S(3044, 407, 264, 147, false, false), S(3047, 411, 282, 160, false, false),
    S(3050, 406, 303, 160, false, false), S(3053, 407, 325, 160, false, false),
};

struct Controls {
  ControlTemplate list[std::size(kRows)];
  constexpr Controls() : list{} {
    for (size_t i = 0; i < std::size(kRows); ++i) list[i] = kRows[i].control;
  }
};
// clang-format on
constexpr Controls kControls;

}  // namespace

std::span<const FormControlTemplate> LayoutTemplate() {
  return kRows;
}

std::span<const ControlTemplate> LayoutControls() {
  return kControls.list;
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
