#pragma once
// The data of the grid-code form: one set per opening of the form, and the
// little that outlives an opening (the layout file's path, the write flags).

#include <array>
#include <cstdint>
#include <string>

#include "gridform/FieldMap.h"
#include "shell/FormHandover.h"
#include "text/Texts.h"

namespace pel {

struct CurvePoint {
  int32_t Percent = 0;  // 0..100 of the maximum active power; kInvalidPoint: not drawn
  int32_t PfCode = 0;   // 10000 - PF x 10000 underexcited, 10000 + PF x 10000 overexcited
};
constexpr int32_t kInvalidPoint = 255;

// Why a curve point is left out of the chart; None for a point it draws.
enum class CurveFault : uint8_t {
  None,
  NoPercent,     // its P/PEmax is empty or no number
  PercentRange,  // its P/PEmax lies outside 0..100
  NotRising,     // its P/PEmax is not above that of the point before it
  NoPf,          // its PF is no number
  PfRange,       // its PF lies outside 0..1
};

struct FormData {
  std::array<std::string, kFieldCount> FieldText{};
  std::array<std::string, kFieldControls> SavedFieldText{};  // as of the last FillForm
  std::array<uint8_t, 11> ComboSel{};                        // [k]: combo 4100 + k, k = 1..10
  std::array<uint8_t, 11> SavedComboSel{};                   // as of the last FillForm
  std::array<int32_t, 8> ModeRadio{};                        // [k]: radio 4200 + k, k = 1..7
  std::array<int32_t, 2> CheckState{};                       // [1]: check box 6000
  std::array<uint16_t, 200> FormRegs{};  // holding registers 0..179 as last read
  std::array<CurvePoint, 4> CurvePoints{};
  std::array<CurveFault, 4> CurveFaults{};  // why each invalid point is invalid
  uint32_t ModelCode = 0;                   // register 43
  uint32_t FirmwareNumber = 0;              // register 73
  std::string FirmwareTag;                  // registers 69 and 70 as four characters
  int32_t TimeoutFactor = 1;                // milliseconds per count of the trip-time registers
  uint32_t NominalPower = 0;                // 0.1 W, registers 6 (high) and 7 (low)
  uint8_t ActivePowerPct = 0;
};

// What a write is to send, as the last preparation left it. List positions
// 7..10 of the enable selections are LVFRT (107), derating (117), SPI (1) and
// the narrow frequency band (98); the others exist and stay clear.
struct FormWriteState {
  std::array<bool, kFieldCount> FieldWrite{};
  std::array<float, kFieldCount> FieldValue{};
  std::array<bool, 11> EnableWrite{};
  std::array<float, 11> EnableValue{};
  std::array<bool, 2> SixKwWrite{};  // [1]: register 116
  uint8_t WriteIndex = 0;
  uint8_t PfModeToWrite = 0;
};

// Kept from one opening of the form to the next.
struct FormKeep {
  std::string LayoutFilePath;  // used only after a load or save has set it again
  FormWriteState write;
};

// All data back to a fresh form's: "Demo", the address and port, the curve defaults.
void ResetFormData(FormData& data, const Texts& texts, const FormHandover& handover);
// The defaults of the reactive-power modes' fields (radio 7 keeps its state).
void SetCurveDefaults(FormData& data);
// The curve points, the active-power percent and the nominal power from the texts.
void ComputeCurvePoints(FormData& data);

// The low 8 bits of the number at the start of `text`, truncated (0 if none).
uint8_t PercentOfText(const std::string& text);
// "%.2f" of the kW that `nominalPower` (0.1 W) gives at `percent`.
std::string KilowattText(uint32_t nominalPower, uint8_t percent);

}  // namespace pel
