#include "gridform/WritePreparation.h"

#include "gridform/FieldMap.h"
#include "text/ValueConversion.h"

namespace pel {
namespace {

// Fields the VDE-AR-N 4105 form never writes (besides the enable selections).
constexpr int kVdeNever[] = {14, 18, 19, 25, 26, 27, 28, 29, 30, 31, 32, 33, 38, 42, 43, 44};
// Fields that need SPI enabled, in both modes.
constexpr int kNeedSpi[] = {13, 14, 18, 19, 37, 38, 42, 43};
// Fields that need the narrow frequency band enabled.
constexpr int kNeedNarrow[] = {18, 19, 42, 43};
// Fields of the reactive-power modes: written only with their mode.
constexpr int kModeFields[] = {4, 5, 6, 7, 8, 9, 10, 11, 24, 26, 27, 28, 29, 30, 31, 32, 33, 34};

constexpr size_t kFirstEnable = 7;  // list positions 7..10: combos 4107..4110
constexpr size_t kSpiPosition = 9;
constexpr size_t kNarrowPosition = 10;
constexpr size_t kPowerField = 35;  // the kW beside the power limit: shown, never written
constexpr size_t kSerialField = 1;
constexpr size_t kAddressField = 2;

template <size_t N>
bool In(const int (&fields)[N], size_t field) {
  for (int f : fields)
    if (static_cast<size_t>(f) == field) return true;
  return false;
}

template <size_t N>
void Clear(FormWriteState& w, const int (&fields)[N]) {
  for (int f : fields) w.FieldWrite[static_cast<size_t>(f)] = false;
}
void Set(FormWriteState& w, int first, int last) {
  for (int f = first; f <= last; ++f) w.FieldWrite[static_cast<size_t>(f)] = true;
}

// The far end of a PF code: a power factor's magnitude made underexcited
// (10000 - v) or overexcited (10000 + v), in single precision.
float PfCode(float magnitude, uint8_t overexcited) {
  return overexcited == 0 ? 10000.0f - magnitude : magnitude + 10000.0f;
}

}  // namespace

bool WithoutModeFields(uint32_t model) {
  return (model >= 100 && model <= 199) || model == 202;
}

uint8_t PrepareWrite(FormData& d, FormWriteState& w, uint8_t formMode,
                     std::vector<DroppedField>* dropped) {
  uint8_t step = formstep::kPrepared;
  w.FieldWrite.fill(false);
  w.EnableWrite.fill(false);
  w.SixKwWrite.fill(false);

  for (size_t k = 0; k < 4; ++k)
    w.EnableWrite[kFirstEnable + k] =
        d.ComboSel[kFirstEnable + k] != d.SavedComboSel[kFirstEnable + k];
  w.SixKwWrite[1] = TakesModelRegister(d.ModelCode);

  std::array<bool, kFieldCount> changed{};
  for (size_t i = 3; i <= 44; ++i) changed[i] = d.FieldText[i] != d.SavedFieldText[i];
  changed[kPowerField] = false;
  w.FieldWrite = changed;

  const bool cei = formMode == formmode::kCei;
  if (cei) {
    for (size_t k = 0; k < 4; ++k) w.EnableValue[kFirstEnable + k] = d.ComboSel[kFirstEnable + k];
  } else {
    Clear(w, kVdeNever);
    w.EnableWrite.fill(false);
  }
  // Only the CEI 0-21 form shows the SPI and narrow-band selections; the VDE
  // form shows their fields as plain settings and writes them.
  const bool spiOff = cei && d.ComboSel[kSpiPosition] == 0;
  const bool narrowOff = cei && d.ComboSel[kNarrowPosition] == 0;
  if (spiOff) {
    Clear(w, kNeedSpi);
    w.EnableWrite[kNarrowPosition] = false;
  }
  if (narrowOff) Clear(w, kNeedNarrow);
  Clear(w, kModeFields);

  // The mode and its fields, written whether or not they changed.
  w.PfModeToWrite = 0;
  if (!WithoutModeFields(d.ModelCode)) {
    if (d.ModeRadio[1]) {
      w.PfModeToWrite = d.ComboSel[5] == 1 ? 5 : 4;
      Set(w, 24, 24);
    } else if (d.ModeRadio[2]) {
      w.PfModeToWrite = 1;
      Set(w, 34, 34);
    } else if (d.ModeRadio[4]) {
      w.PfModeToWrite = 2;
      Set(w, 26, 27);
    } else if (d.ModeRadio[5]) {
      w.PfModeToWrite = 3;
      Set(w, 4, 11);
      Set(w, 26, 27);
    } else if (d.ModeRadio[6]) {
      w.PfModeToWrite = 6;
      Set(w, 28, 33);
    }
  }

  const auto map = FieldMap();
  if (dropped) {
    dropped->clear();
    // The serial number and the address are the record's: the form shows
    // them as fields, but the inverter takes neither from here.
    for (size_t i : {kSerialField, kAddressField})
      if (d.FieldText[i] != d.SavedFieldText[i])
        dropped->push_back({static_cast<int>(i), NotWritten::RecordOnly});
    for (size_t i = 0; i < map.size(); ++i) {
      // A field the form hides is no edit of the user's.
      if (!changed[i] || w.FieldWrite[i] || (!cei && map[i].cei)) continue;
      NotWritten why = NotWritten::OtherMode;
      if (spiOff && In(kNeedSpi, i))
        why = NotWritten::SpiOff;
      else if (narrowOff && In(kNeedNarrow, i))
        why = NotWritten::NarrowBandOff;
      else if (WithoutModeFields(d.ModelCode))
        why = NotWritten::NoModeFields;
      dropped->push_back({static_cast<int>(i), why});
    }
  }
  for (size_t i = 0; i < map.size(); ++i) {
    if (!w.FieldWrite[i]) continue;
    const std::optional<float> number = ScanFloat(d.FieldText[i]);
    if (!number) {
      step = formstep::kInputError;
      continue;
    }
    const float value = *number * map[i].scale;
    if (!(value >= static_cast<float>(map[i].min) && value <= static_cast<float>(map[i].max)))
      step = formstep::kInputError;
    w.FieldValue[i] =
        map[i].shown == FieldShown::TripTime ? value / static_cast<float>(d.TimeoutFactor) : value;
  }

  if (d.ModeRadio[2]) {
    w.FieldValue[34] = PfCode(w.FieldValue[34], d.ComboSel[6]);
  } else if (d.ModeRadio[5]) {
    // The user-defined curve is one mode every unit knows.
    w.PfModeToWrite = 3;
    for (size_t k = 0; k < 4; ++k) {
      float code = PfCode(w.FieldValue[8 + k], d.ComboSel[1 + k]);
      // These units read 0 as no power factor; 20000 is the same PF of 1.
      if (TakesModelRegister(d.ModelCode) && code == 0.0f) code = 20000.0f;
      w.FieldValue[8 + k] = code;
    }
  }
  return step;
}

}  // namespace pel
