/*
 * Translates a block of holding registers into what the form shows: texts, radio states, list
 * selections and the check box. The single values go through small helpers, while
 * DecodeFormRegisters fixes the order: the model code and the trip-time factor have to be known
 * before the loop over the field table uses them. FirmwareTag is not taken from the registers
 * here, so the caller sets it first. Only the active mode's fields are filled; the others keep the
 * defaults that SetCurveDefaults put there just before.
 */
#include "gridform/FormDecode.h"

#include "text/ValueConversion.h"

namespace pel {
namespace {

constexpr uint16_t kMaxPowerLimit = 120;     // above it the limit register is shown as 100 %
constexpr uint16_t kDeratingFloor = 4000;    // below it the start point is not set
constexpr uint16_t kDeratingDefault = 5030;  // 50.30 Hz

// The radio buttons of each reactive-power mode number (register 99).
struct ModeRadios {
  int first;
  // Zero can stand for none because the radios count from 1.
  int second;  // 0: none
};
// Indexed by the mode number. Modes 4 and 5 share radio 1 and differ only in list 5; modes 2 and 3
// share radio 3 and differ in the second one.
constexpr ModeRadios kModeRadios[7] = {
    {7, 0},  // 0 PF = 1
    {2, 0},  // 1 fixed PF
    {3, 4},  // 2 standard curve
    {3, 5},  // 3 user-defined curve
    {1, 0},  // 4 fixed reactive power, underexcited
    {1, 0},  // 5 fixed reactive power, overexcited
    {6, 0},  // 6 Q(v)
};

// 2300 becomes "230.0" as Tenths and 5030 becomes "50.30" as Hundredths; a trip time of 100 counts
// at factor 20 becomes "2000".
std::string Scaled(uint16_t value, FieldShown shown, int32_t factor) {
  switch (shown) {
    case FieldShown::Int:
      return std::to_string(value);
    case FieldShown::Tenths:
      return FormatFixed(value * 0.1, 1);
    case FieldShown::Hundredths:
      return FormatFixed(value * 0.01, 2);
    case FieldShown::TripTime:
      return std::to_string(static_cast<int64_t>(value) * factor);
    case FieldShown::None:
    case FieldShown::Special:
      break;
  }
  return {};
}

}  // namespace

// Later tests override earlier ones. Model 150 with firmware 300 gives 10, with firmware 310 it
// gives 1, and with one of the three tags it gives 20 whatever the firmware number.
int32_t TimeoutFactorFor(uint32_t model, uint32_t firmware, std::string_view tag) {
  int32_t factor = 20;
  if (model == 0 || model == 1 || model == 210 || model >= 700)
    factor = 1;
  else if (model >= 100 && model <= 199)
    factor = 10;
  if (firmware >= 310) factor = 1;
  if (tag == "0C27" || tag == "0C28" || tag == "0C29") factor = 20;
  return factor;
}

// Code 500 gives "0.95" with 0, code 19500 gives "0.95" with 1. Exactly 10000 takes the second
// branch and gives "0.00" with 0.
ShownPf ShowPfCode(uint16_t code) {
  if (code > 10000) return {FormatFixed((code - 10000) * 0.0001, 2), 1};
  return {FormatFixed((10000 - code) * 0.0001, 2), 0};
}

// The explicit length keeps zero bytes and needs no terminator; four bytes must be readable.
std::string FirmwareTagOf(const uint8_t* bytes) {
  return std::string(reinterpret_cast<const char*>(bytes), 4);
}

void DecodeFormRegisters(FormData& d) {
  auto& r = d.FormRegs;
  d.ModelCode = r[43];

  // Ten characters, high byte first; an inverter pads a short number with zeros.
  std::string serial;
  for (int reg = 23; reg <= 27; ++reg) {
    serial += static_cast<char>(r[static_cast<size_t>(reg)] >> 8);
    serial += static_cast<char>(r[static_cast<size_t>(reg)] & 0xFF);
  }
  // Without a zero byte find gives npos, and all ten characters are kept.
  d.FieldText[1] = serial.substr(0, serial.find('\0'));

  // Corrected in the register array itself, so the text, the percent and the kW below agree: 120
  // stays, 121 becomes 100.
  if (r[3] > kMaxPowerLimit) r[3] = 100;
  d.FieldText[3] = std::to_string(r[3]);
  d.ActivePowerPct = static_cast<uint8_t>(r[3] & 0xFF);
  d.NominalPower = static_cast<uint32_t>(r[6]) * 65536u + r[7];
  d.FieldText[35] = KilowattText(d.NominalPower, d.ActivePowerPct);

  const uint16_t mode = r[99];
  // A mode number of 7 or more sets no radio. Radios are only set here, not cleared, so they must
  // be clear beforehand.
  if (mode < std::size(kModeRadios)) {
    d.ModeRadio[static_cast<size_t>(kModeRadios[mode].first)] = 1;
    if (kModeRadios[mode].second) d.ModeRadio[static_cast<size_t>(kModeRadios[mode].second)] = 1;
  }
  switch (mode) {
    case 1: {
      const ShownPf pf = ShowPfCode(r[5]);
      d.FieldText[34] = pf.text;
      d.ComboSel[6] = pf.overexcited;
      break;
    }
    case 3:
      for (size_t i = 0; i < 4; ++i) {
        const uint16_t percent = r[90 + 2 * i];
        const uint16_t code = r[91 + 2 * i];
        d.FieldText[4 + i] = std::to_string(percent);
        d.CurvePoints[i] = {percent, code};
        d.CurveFaults[i] = percent > 100 ? CurveFault::PercentRange : CurveFault::None;
        const ShownPf pf = ShowPfCode(code);
        d.FieldText[8 + i] = pf.text;
        d.ComboSel[1 + i] = pf.overexcited;
      }
      break;
    case 4:
    case 5:
      d.FieldText[24] = std::to_string(r[4]);
      d.ComboSel[5] = mode == 5 ? 1 : 0;
      break;
    default:
      break;
  }

  d.FirmwareNumber = r[73];
  d.TimeoutFactor = TimeoutFactorFor(d.ModelCode, d.FirmwareNumber, d.FirmwareTag);

  // Has to precede the loop, which shows field 44 from this register.
  if (r[81] < kDeratingFloor) r[81] = kDeratingDefault;
  const auto map = FieldMap();
  for (size_t i = 0; i < map.size(); ++i) {
    const FieldRow& row = map[i];
    // Special fields were filled above or keep their defaults; Scaled would blank them. The skip
    // also keeps rows with register -1 away from the index below.
    if (row.shown == FieldShown::None || row.shown == FieldShown::Special) continue;
    const int reg = FieldRegister(static_cast<int>(i), d.ModelCode);
    d.FieldText[i] = Scaled(r[static_cast<size_t>(reg)], row.shown, d.TimeoutFactor);
  }

  d.ComboSel[9] = static_cast<uint8_t>(r[1] & 0xFF);    // SPI
  d.ComboSel[7] = static_cast<uint8_t>(r[107] & 0xFF);  // LVFRT
  d.ComboSel[8] = static_cast<uint8_t>(r[117] & 0xFF);  // high-frequency derating
  // Reduced to 0 or 1, unlike the three selections above, which take the register's low byte as it
  // is.
  d.ComboSel[10] = r[98] > 0 ? 1 : 0;                   // narrow frequency band
  d.CheckState[1] = r[116];
}

}  // namespace pel
