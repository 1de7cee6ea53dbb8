#include "gridform/FormData.h"

#include <cmath>

#include "text/Format.h"
#include "text/ValueConversion.h"

namespace pel {
namespace {

// PF 0.9 underexcited at full load. A field holds one number: a second one
// after it would make the whole field no number.
constexpr const char* kCurveDefaults[8] = {"1", "20", "50", "100", "1", "1", "1", "0.9"};
constexpr CurvePoint kCurvePointDefaults[4] = {{1, 0}, {20, 0}, {50, 0}, {100, 1000}};

int64_t TruncateWide(double x) {
  if (std::isnan(x)) return 0;
  if (x >= 9e15) return 9'000'000'000'000'000;
  if (x <= -9e15) return -9'000'000'000'000'000;
  return static_cast<int64_t>(x);
}

}  // namespace

void SetCurveDefaults(FormData& d) {
  for (int k = 0; k <= 6; ++k) d.ModeRadio[static_cast<size_t>(k)] = 0;
  for (int j = 0; j < 8; ++j) d.FieldText[static_cast<size_t>(4 + j)] = kCurveDefaults[j];
  // Assigned from strings, not literals: g++ 12 at -O3 warns of an overlap
  // (-Wrestrict) in a short literal's assignment that cannot happen.
  d.FieldText[24] = std::string("30");
  d.FieldText[34] = std::string("1");
  for (int i = 0; i < 4; ++i) d.CurvePoints[static_cast<size_t>(i)] = kCurvePointDefaults[i];
  d.CurveFaults.fill(CurveFault::None);
  for (int k = 1; k <= 6; ++k) d.ComboSel[static_cast<size_t>(k)] = 0;
}

void ResetFormData(FormData& d, const Texts& texts, const FormHandover& h) {
  d.FormRegs.fill(0);
  for (std::string& t : d.FieldText) t.clear();
  d.FieldText[0] = texts.PrintView[34];
  d.ModeRadio.fill(0);
  d.ComboSel.fill(0);
  d.CheckState.fill(0);
  d.FieldText[2] = Format("%d / RS232-%s", static_cast<int>(h.FormInvAddr), h.FormPortName.c_str());
  SetCurveDefaults(d);
}

uint8_t PercentOfText(const std::string& text) {
  const std::optional<float> v = ScanFloat(text);
  if (!v) return 0;
  return static_cast<uint8_t>(static_cast<uint64_t>(TruncateWide(*v)) & 0xFF);
}

std::string KilowattText(uint32_t nominalPower, uint8_t percent) {
  return FormatFixed(static_cast<double>(nominalPower) * percent * 0.000001, 2);
}

void ComputeCurvePoints(FormData& d) {
  for (size_t i = 0; i < 4; ++i) {
    CurvePoint& p = d.CurvePoints[i];
    const std::string& percentText = d.FieldText[4 + i];
    const std::optional<int64_t> percent = ScanInteger(percentText.empty() ? "255" : percentText);
    int64_t pct = percent ? *percent : kInvalidPoint;
    CurveFault& fault = d.CurveFaults[i];
    fault = CurveFault::None;
    if (percentText.empty() || !percent) {
      fault = CurveFault::NoPercent;
    } else if (pct > 100 || pct < 0) {
      fault = CurveFault::PercentRange;
      pct = kInvalidPoint;
    } else if (i > 0 && pct <= d.CurvePoints[i - 1].Percent) {
      // A point left of or on its predecessor, and every point after an
      // invalid one (255 is never exceeded), is invalid.
      fault = CurveFault::NotRising;
      pct = kInvalidPoint;
    }
    p.Percent = static_cast<int32_t>(pct);

    const std::string& pfText = d.FieldText[8 + i];
    const std::optional<float> pf = ScanFloat(pfText.empty() ? "1" : pfText);
    const float value = pf ? *pf : 1.0f;
    if (!pf || value > 1.0f || value < 0.0f) {
      p.Percent = kInvalidPoint;
      if (fault == CurveFault::None) fault = pf ? CurveFault::PfRange : CurveFault::NoPf;
    }
    // From the single-precision value, without rounding it again: "0.95"
    // gives 500 underexcited and 19499 overexcited.
    const double v = value;
    const bool over = d.ComboSel[1 + i] == 1;
    p.PfCode =
        static_cast<int32_t>(TruncateWide(over ? (v + 1.0) * 10000.0 : 10000.0 - v * 10000.0));
  }
  d.ActivePowerPct = PercentOfText(d.FieldText[3]);
  const std::optional<float> kw = ScanFloat(d.FieldText[35]);
  const double kilowatts = kw ? static_cast<double>(*kw) : 0.0;
  d.NominalPower =
      d.ActivePowerPct == 0
          ? 0
          : static_cast<uint32_t>(TruncateWide(kilowatts * 1000000.0 / d.ActivePowerPct));
}

}  // namespace pel
