/*
 * Answers, for a field number of the form, which register the field belongs to and which caption
 * it carries. Both answers come from one constant table in which a row's position is the field
 * number, so inserting or reordering rows would shift the meaning of each later index into
 * FieldText. Captions are kept as references into two text arrays and looked up in the Texts the
 * caller passes, which leaves the table independent of the wording. Nothing here is changed at run
 * time.
 */
#include "gridform/FieldMap.h"

#include <array>

namespace pel {
namespace {

using Sh = FieldShown;
constexpr FormTextArray kPT = FormTextArray::PrintText;
constexpr FormTextArray kPV = FormTextArray::PrintView;
// Relies on the defaults of TextRef, array None and index -1, for which TextOf gives the empty
// string.
constexpr TextRef kNone{};
// The index is narrowed to int8_t, so it must stay within 0..127; a larger one would wrap to a
// negative number and read as no caption.
constexpr TextRef P(int i) {
  return {kPT, static_cast<int8_t>(i)};
}
// Same range as P, but the index counts in PrintView, so V(4) and P(4) are different texts.
constexpr TextRef V(int i) {
  return {kPV, static_cast<int8_t>(i)};
}

// clang-format off
constexpr std::array<FieldRow, kFieldCount> kRows = {{
    //reg  model1 scale  min    max   shown        cei    group  label
    {-1,  -1,  1,     0,     0,     Sh::None,      false, kNone, P(0)},   //  0 project name
    {-1,  -1,  1,     0,     0,     Sh::Special,   false, kNone, P(1)},   //  1 serial number, 23..27
    {-1,  -1,  1,     0,     0,     Sh::None,      false, kNone, P(2)},   //  2 address / port
    {3,   -1,  1,     0,     100,   Sh::Special,   false, kNone, P(3)},   //  3 active power limit, %
    {90,  -1,  1,     0,     100,   Sh::Special,   false, P(4),  P(8)},   //  4 P1 percent
    {92,  -1,  1,     0,     100,   Sh::Special,   false, P(5),  P(9)},   //  5 P2
    {94,  -1,  1,     0,     100,   Sh::Special,   false, P(6),  P(10)},  //  6 P3
    {96,  -1,  1,     0,     100,   Sh::Special,   false, P(7),  P(11)},  //  7 P4
    {91,  -1,  10000, 0,     10000, Sh::Special,   false, P(4),  P(12)},  //  8 P1 power factor
    {93,  -1,  10000, 0,     10000, Sh::Special,   false, P(5),  P(13)},  //  9
    {95,  -1,  10000, 0,     10000, Sh::Special,   false, P(6),  P(14)},  // 10
    {97,  -1,  10000, 0,     10000, Sh::Special,   false, P(7),  P(15)},  // 11
    {19,  -1,  10,    0,     4000,  Sh::Tenths,    false, kNone, P(20)},  // 12 U<
    {112, 36,  10,    0,     4000,  Sh::Tenths,    false, kNone, P(21)},  // 13 U>
    {35,  -1,  10,    0,     4000,  Sh::Tenths,    true,  kNone, P(22)},  // 14 U<<
    {20,  -1,  10,    0,     4000,  Sh::Tenths,    false, kNone, P(23)},  // 15 U>>
    {21,  -1,  100,   0,     7000,  Sh::Hundredths, false, kNone, P(24)}, // 16 f<
    {22,  -1,  100,   0,     7000,  Sh::Hundredths, false, kNone, P(25)}, // 17 f>
    {37,  -1,  100,   0,     7000,  Sh::Hundredths, true,  kNone, P(26)}, // 18 f< 2
    {38,  -1,  100,   0,     7000,  Sh::Hundredths, true,  kNone, P(27)}, // 19 f> 2
    {39,  -1,  10,    0,     7000,  Sh::Tenths,    false, P(34), P(28)},  // 20 restart voltage, low
    {40,  -1,  10,    0,     7000,  Sh::Tenths,    false, P(34), P(29)},  // 21             high
    {41,  -1,  100,   0,     7000,  Sh::Hundredths, false, P(35), P(30)}, // 22 restart frequency, low
    {42,  -1,  100,   0,     7000,  Sh::Hundredths, false, P(35), P(31)}, // 23                high
    {4,   -1,  1,     0,     100,   Sh::Special,   false, kNone, V(4)},   // 24 fixed reactive power, %
    {100, -1,  10,    24,    50,    Sh::Tenths,    true,  P(40), kNone},  // 25 derating rate
    {114, -1,  10,    0,     7000,  Sh::Tenths,    false, P(44), P(42)},  // 26 curve lock-in voltage
    {115, -1,  10,    0,     7000,  Sh::Tenths,    false, P(44), P(43)},  // 27 curve lock-out voltage
    {113, -1,  1,     0,     100,   Sh::Int,       false, P(47), P(45)},  // 28 Q(v) lock-in power
    {118, -1,  1,     0,     100,   Sh::Int,       false, P(47), P(46)},  // 29 Q(v) lock-out power
    {111, -1,  10,    0,     7000,  Sh::Tenths,    false, P(50), P(49)},  // 30 Q(v) V2L
    {110, -1,  10,    0,     7000,  Sh::Tenths,    false, P(50), P(48)},  // 31 Q(v) V1L
    {108, -1,  10,    0,     7000,  Sh::Tenths,    false, P(53), P(51)},  // 32 Q(v) V1S
    {109, -1,  10,    0,     7000,  Sh::Tenths,    false, P(53), P(52)},  // 33 Q(v) V2S
    {5,   -1,  10000, 0,     10000, Sh::Special,   false, kNone, V(5)},   // 34 fixed power factor
    {-1,  -1,  1,     0,     0,     Sh::Special,   false, P(3),  P(37)},  // 35 kW, computed
    {51,  -1,  1,     0,     60000, Sh::TripTime,  false, P(20), P(55)},  // 36 trip time of field 12
    {54,  -1,  1,     0,     60000, Sh::TripTime,  false, P(21), P(55)},  // 37 ... of 13
    {53,  -1,  1,     0,     60000, Sh::TripTime,  true,  P(22), P(55)},  // 38 ... of 14
    {52,  -1,  1,     0,     60000, Sh::TripTime,  false, P(23), P(55)},  // 39 ... of 15
    {55,  -1,  1,     0,     60000, Sh::TripTime,  false, P(24), P(55)},  // 40 ... of 16
    {56,  -1,  1,     0,     60000, Sh::TripTime,  false, P(25), P(55)},  // 41 ... of 17
    {57,  -1,  1,     0,     60000, Sh::TripTime,  true,  P(26), P(55)},  // 42 ... of 18
    {58,  -1,  1,     0,     60000, Sh::TripTime,  true,  P(27), P(55)},  // 43 ... of 19
    {81,  -1,  100,   5000,  6500,  Sh::Hundredths, true, P(40), kNone},  // 44 derating start point
    {-1,  -1,  1,     0,     0,     Sh::None,      false, kNone, kNone},  // 45..49: carried only
    {-1,  -1,  1,     0,     0,     Sh::None,      false, kNone, kNone},
    {-1,  -1,  1,     0,     0,     Sh::None,      false, kNone, kNone},
    {-1,  -1,  1,     0,     0,     Sh::None,      false, kNone, kNone},
    {-1,  -1,  1,     0,     0,     Sh::None,      false, kNone, kNone},
}};
// clang-format on

const std::string kEmpty;

}  // namespace

// A view of the static table, valid for the whole run, with nothing copied. The limits in a row
// apply after scaling: field 8 with scale 10000 and max 10000 ends at a typed 1, field 12 with
// scale 10 and max 4000 at a typed 400.
std::span<const FieldRow, kFieldCount> FieldMap() {
  return kRows;
}

// Matters only for rows whose regModel1 is set. In the table that is field 13 alone, which moves
// from register 112 to 36.
bool TakesModelRegister(uint32_t modelCode) {
  return modelCode == 1 || modelCode == 210;
}

// The field is used as an index without a check, so it must lie in 0..49. Field 13 gives 36 for
// model code 210 and 112 for model code 2; field 12 gives 19 for both. A row without a register
// gives -1, which the caller must rule out before using the result as an index.
int FieldRegister(int field, uint32_t modelCode) {
  const FieldRow& row = kRows[static_cast<size_t>(field)];
  if (row.regModel1 >= 0 && TakesModelRegister(modelCode)) return row.regModel1;
  return row.reg;
}

// The result refers either into the given Texts or to the shared empty string, so it must not be
// kept longer than those Texts live.
const std::string& TextOf(const Texts& texts, TextRef ref) {
  if (ref.index < 0) return kEmpty;
  const auto i = static_cast<size_t>(ref.index);
  switch (ref.array) {
    case FormTextArray::PrintText:
      // A text array shorter than the table expects yields an empty caption instead of a read past
      // its end.
      return i < texts.PrintText.size() ? texts.PrintText[i] : kEmpty;
    case FormTextArray::PrintView:
      return i < texts.PrintView.size() ? texts.PrintView[i] : kEmpty;
    case FormTextArray::None:
      break;
  }
  return kEmpty;
}

// Joins the two parts with a space and drops the one that is empty. Field 36 gives P(20) and P(55)
// together, field 12 has no group and gives P(20) alone, field 25 has no label and gives P(40)
// alone.
std::string FieldCaption(const Texts& texts, int field) {
  const FieldRow& row = kRows[static_cast<size_t>(field)];
  const std::string& group = TextOf(texts, row.group);
  const std::string& label = TextOf(texts, row.label);
  // Also covers fields with neither part, such as 45: the label returned is then itself empty. A
  // reference that finds no text counts as a missing part too.
  if (group.empty()) return label;
  if (label.empty()) return group;
  return group + " " + label;
}

}  // namespace pel
