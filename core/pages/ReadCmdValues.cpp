#include "pages/ReadCmdValues.h"

#include <cstdio>
#include <string>

#include "pages/ReadCmdPage.h"
#include "text/ValueConversion.h"
#include "ui/MainWindowTemplate.h"

namespace pel {
namespace {

// The value control of label pair n (1..14) of the page.
int PairValue(int n) {
  return LabelControl(2 * (n - 1) + 1);
}

// A power factor register: 10000 +/- PF x 10000; 0 and nonsense count as 1.00.
double PowerFactor(uint16_t reg) {
  const int r = reg == 0 || reg > 20000 ? 20000 : reg;
  return (r - 10000) * 0.0001;
}

std::string Percent(int value) {
  return std::to_string(value) + " %";
}

}  // namespace

uint8_t ShowReadCmdSettings(const RegisterSource& reg, const Texts& t, const ValueSink& show) {
  auto low = [&](int r) { return reg(r) & 0xFF; };
  char text[64];

  for (int k = 0; k < 4; ++k) {
    const uint16_t load = reg(90 + 2 * k);
    if (load >= 150) continue;  // the point is not in use
    std::snprintf(text, sizeof text, "P%d: %d%s [", k + 1, load, "%");
    show(ReadCmdPage::kPointControls[k], text + FormatFixed(PowerFactor(reg(91 + 2 * k)), 2) + "]");
  }
  show(PairValue(4), t.sTitleString[low(98) != 0 ? 4 : 5]);
  const uint8_t pfMode = static_cast<uint8_t>(low(99));
  show(PairValue(5), pfMode < t.sPFModel.size() ? t.sPFModel[pfMode] : std::to_string(pfMode));
  show(PairValue(7), t.sTitleString[low(117) == 1 ? 4 : 5]);
  show(PairValue(9), t.sTitleString[low(107) == 1 ? 4 : 5]);
  show(PairValue(10), FormatFixed(reg(100) * 0.1, 1));
  show(PairValue(3), std::to_string(reg(113)) + "% - " + std::to_string(reg(118)) + "%");
  // The lock-in and lock-out voltages of the Q(v) curve (registers 114 and
  // 115, in tenths of a volt), shown in whole volts.
  show(PairValue(11), std::to_string(reg(114) / 10) + " - " + std::to_string(reg(115) / 10));
  return pfMode;
}

void ShowReadCmdControl(const RegisterSource& reg, const Texts& t, uint8_t pfMode,
                        const ValueSink& show) {
  const uint16_t onOff = reg(0);
  show(PairValue(1), t.sTitleString[(onOff & 0xFF) == 1 ? 0 : 1] + " -- " +
                         t.sTitleString[(onOff >> 8) == 1 ? 2 : 3]);
  show(PairValue(2), t.sTitleString[(reg(1) & 0xFF) == 1 ? 4 : 5]);
  const uint16_t active = reg(3);
  show(PairValue(12), Percent(active > 100 ? 100 : active));
  int reactive = 0;
  if (pfMode == 4 || pfMode == 5) {
    reactive = reg(4);
    if (reactive == 255 || reactive == 65535) reactive = 0;
    if (reactive > 100) reactive = 100;
  }
  show(PairValue(6), Percent(reactive));
  show(PairValue(13), FormatFixed(PowerFactor(reg(5)), 2));
}

}  // namespace pel
