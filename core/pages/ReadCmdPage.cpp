#include "pages/ReadCmdPage.h"

#include <cstdio>
#include <string>

#include "link/ModbusCodec.h"
#include "text/ValueConversion.h"
#include "ui/MainWindowTemplate.h"

namespace pel {

namespace {

constexpr uint16_t kSettingsBlock = 90;
constexpr uint16_t kControlBlock = 0;
constexpr uint16_t kBlockLength = 45;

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

void ReadCmdPage::OnPoll(PageContext& ctx) {
  FrameBuf& frame = ctx.frame;
  PollCycle& cycle = ctx.cycle;
  // No retry limit: an unanswered read goes out again until the user stops.
  switch (cycle.PollStep.load()) {
    case 1:
      BuildRequest(frame, ctx.SlaveAddress(), 3, kSettingsBlock, kBlockLength);
      cycle.RetryCount = 0;
      cycle.PollStep = 3;
      break;
    case 3:
      if (!CheckAnswer(frame) || frame.RxBuf()[2] < 2 * kBlockLength) break;
      ShowSettingsBlock(ctx);
      BuildRequest(frame, ctx.SlaveAddress(), 3, kControlBlock, kBlockLength);
      cycle.RetryCount = 0;
      cycle.PollStep = 2;
      break;
    case 2:
      if (!CheckAnswer(frame) || frame.RxBuf()[2] < 2 * kBlockLength) break;
      ShowControlBlock(ctx);
      Report(true, 0, ctx.texts.sTitleString[6]);  // both blocks read
      ctx.StopPolling();
      frame.TxLen = 0;
      break;
    default:
      break;
  }
}

void ReadCmdPage::ShowSettingsBlock(PageContext& ctx) {
  const FrameBuf& frame = ctx.frame;
  const Texts& t = ctx.texts;
  auto reg = [&frame](int r) { return AnswerRegister(frame, r - kSettingsBlock); };
  auto low = [&](int r) { return reg(r) & 0xFF; };
  char text[64];

  for (int k = 0; k < 4; ++k) {
    const uint16_t load = reg(90 + 2 * k);
    if (load >= 150) continue;  // the point is not in use
    std::snprintf(text, sizeof text, "P%d: %d%s [", k + 1, load, "%");
    ctx.ShowValue(kPointControls[k], text + FormatFixed(PowerFactor(reg(91 + 2 * k)), 2) + "]");
  }
  ctx.ShowValue(PairValue(4), t.sTitleString[low(98) != 0 ? 4 : 5]);
  pfMode_ = static_cast<uint8_t>(low(99));
  ctx.ShowValue(PairValue(5),
                pfMode_ < t.sPFModel.size() ? t.sPFModel[pfMode_] : std::to_string(pfMode_));
  ctx.ShowValue(PairValue(7), t.sTitleString[low(117) == 1 ? 4 : 5]);
  ctx.ShowValue(PairValue(9), t.sTitleString[low(107) == 1 ? 4 : 5]);
  ctx.ShowValue(PairValue(10), FormatFixed(reg(100) * 0.1, 1));
  ctx.ShowValue(PairValue(3), std::to_string(reg(113)) + "% - " + std::to_string(reg(118)) + "%");
  // The lock-in and lock-out voltages of the Q(v) curve (registers 114 and
  // 115, in tenths of a volt), shown in whole volts.
  ctx.ShowValue(PairValue(11),
                std::to_string(reg(114) / 10) + " - " + std::to_string(reg(115) / 10));
}

void ReadCmdPage::ShowControlBlock(PageContext& ctx) {
  const FrameBuf& frame = ctx.frame;
  const Texts& t = ctx.texts;
  auto reg = [&frame](int r) { return AnswerRegister(frame, r - kControlBlock); };

  const uint16_t onOff = reg(0);
  ctx.ShowValue(PairValue(1), t.sTitleString[(onOff & 0xFF) == 1 ? 0 : 1] + " -- " +
                                  t.sTitleString[(onOff >> 8) == 1 ? 2 : 3]);
  ctx.ShowValue(PairValue(2), t.sTitleString[(reg(1) & 0xFF) == 1 ? 4 : 5]);
  const uint16_t active = reg(3);
  ctx.ShowValue(PairValue(12), Percent(active > 100 ? 100 : active));
  int reactive = 0;
  if (pfMode_ == 4 || pfMode_ == 5) {
    reactive = reg(4);
    if (reactive == 255 || reactive == 65535) reactive = 0;
    if (reactive > 100) reactive = 100;
  }
  ctx.ShowValue(PairValue(6), Percent(reactive));
  ctx.ShowValue(PairValue(13), FormatFixed(PowerFactor(reg(5)), 2));
}

std::vector<PageValue> ReadCmdPage::Values(const PageContext& ctx) const {
  std::vector<PageValue> values = PageHandler::Values(ctx);
  // The curve points stand in the label and value controls of the two pairs
  // without a caption.
  for (const int control : kPointControls) {
    const std::string& text = ctx.Text(control);
    if (!text.empty()) values.push_back({control, "", text});
  }
  return values;
}

}  // namespace pel
