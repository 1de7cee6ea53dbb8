#include "pages/ReadCmdPage.h"

#include "link/ModbusCodec.h"
#include "link/ModbusFunction.h"
#include "pages/ReadCmdValues.h"

namespace pel {

namespace {
// Texts of sTitleString this unit shows.
constexpr size_t kOkText = 6;  // "OK"

constexpr uint16_t kSettingsBlock = 90;
constexpr uint16_t kControlBlock = 0;
constexpr uint16_t kBlockLength = 45;

}  // namespace

void ReadCmdPage::OnPoll(PageContext& ctx) {
  FrameBuf& frame = ctx.frame;
  PollCycle& cycle = ctx.cycle;
  // No retry limit: an unanswered read goes out again until the user stops.
  switch (cycle.PollStep.load()) {
    case 1:
      BuildRequest(frame, ctx.SlaveAddress(), fn::kReadHolding, kSettingsBlock, kBlockLength);
      cycle.RetryCount = 0;
      cycle.PollStep = 3;
      break;
    case 3:
      if (!CheckAnswer(frame) || frame.RxBuf()[2] < 2 * kBlockLength) break;
      ShowSettingsBlock(ctx);
      BuildRequest(frame, ctx.SlaveAddress(), fn::kReadHolding, kControlBlock, kBlockLength);
      cycle.RetryCount = 0;
      cycle.PollStep = 2;
      break;
    case 2:
      if (!CheckAnswer(frame) || frame.RxBuf()[2] < 2 * kBlockLength) break;
      ShowControlBlock(ctx);
      Report(true, 0, ctx.texts.sTitleString[kOkText]);  // both blocks read
      ctx.StopPolling();
      frame.TxLen = 0;
      break;
    default:
      break;
  }
}

void ReadCmdPage::ShowSettingsBlock(PageContext& ctx) {
  pfMode_ = ShowReadCmdSettings(
      AnswerRegisters(ctx.frame, kSettingsBlock), ctx.texts,
      [&ctx](int control, std::string_view text) { ctx.ShowValue(control, text); });
}

void ReadCmdPage::ShowControlBlock(PageContext& ctx) {
  ShowReadCmdControl(AnswerRegisters(ctx.frame, kControlBlock), ctx.texts, pfMode_,
                     [&ctx](int control, std::string_view text) { ctx.ShowValue(control, text); });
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
