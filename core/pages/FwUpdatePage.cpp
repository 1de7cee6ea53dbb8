#include "pages/FwUpdatePage.h"

#include <string>

#include "firmware/FwChecksum.h"
#include "firmware/FwImage.h"
#include "pages/fwupdate/BinaryTransfer.h"
#include "pages/fwupdate/FirmwareFile.h"
#include "pages/fwupdate/HexTransfer.h"
#include "pages/fwupdate/SRecordTransfer.h"
#include "pages/fwupdate/TransferSteps.h"
#include "text/Format.h"
#include "text/ToolTexts.h"

namespace pel {
namespace {

using fwupdate::ShowState;

constexpr uint32_t kWaitBeforeWriteMs = 20;

}  // namespace

void FwUpdatePage::OnPageButton(PageContext& ctx) {
  BrowseFirmwareFile(ctx);
}

void FwUpdatePage::OnLayout(PageContext& ctx) {
  // The path field starts with the file of the last update.
  ctx.fields.ValueText = ctx.settings.FirmwarePath;
  ctx.SetVisible(kProgressBar, true);
  progress_ = {};
  ShowProgress(ctx);
}

void FwUpdatePage::ShowProgress(PageContext& ctx) const {
  ctx.SetProgress(kProgressBar, progress_.done, progress_.total);
}

void FwUpdatePage::OnPoll(PageContext& ctx) {
  FrameBuf& f = ctx.frame;
  f.TxLen = 0;
  const uint8_t step = ctx.cycle.PollStep;
  if (step == 0) return;  // a tick queued before Stop
  if (!ctx.fwImage) {
    ctx.cycle.PollStep = fwresult::kReadFileFail;
    Finish(ctx);
    return;
  }
  FwImage& fw = *ctx.fwImage;
  if (step == kLoad) {
    // A result of loading is shown on the following tick.
    LoadStep(ctx, fw);
    return;
  }
  if (step == kRemoteImage) {
    RemoteImageStep(ctx, fw);
  } else if (!fwresult::IsResult(step)) {
    fwupdate::Transfer transfer{ctx, fw, progress_, readyTicks_};
    switch (fw.FwFileKind) {
      case fwkind::kIntelHex:
        fwupdate::HexTransferStep(transfer);
        break;
      case fwkind::kBinary:
        fwupdate::BinaryTransferStep(transfer);
        break;
      default:  // S-record, and an image received from the peer
        fwupdate::SRecordTransferStep(transfer);
        break;
    }
  }
  if (fwresult::IsResult(ctx.cycle.PollStep)) Finish(ctx);
  ShowProgress(ctx);
  // The loader wants a pause before each frame: the ticker sends it that
  // long after the tick, so the window is never held up for it.
  if (f.TxLen != 0) ctx.cycle.DelayDelivery(kWaitBeforeWriteMs);
}

void FwUpdatePage::Finish(PageContext& ctx) {
  const uint8_t result = ctx.cycle.PollStep;
  if (result == fwresult::kUpdateOk) progress_.done = progress_.total;
  ShowProgress(ctx);
  const std::string& text = ctx.texts.sFlashSt[result - fwresult::kSystemNotReady];
  ctx.ShowValue(kOpState, text);
  // Under "Read FW File Fail", what was wrong with the file and where.
  if (result == fwresult::kReadFileFail && fileFailure_.cause != FwFileCause::None)
    ctx.ShowValue(kOpStep, DescribeFwFileFailure(fileFailure_));
  Report(result == fwresult::kUpdateOk, result, text);
  ctx.StopPolling();
  ctx.frame.TxLen = 0;
}

void FwUpdatePage::OnPortFailed(PageContext& ctx, const PortFailure& failure, uint8_t step) {
  // Before the loader's register is written nothing has reached the
  // inverter: it keeps the firmware it has.
  if (step < kRegister) {
    PageHandler::OnPortFailed(ctx, failure, step);
    return;
  }
  const std::string& text = ctx.texts.sToolText[tooltext::kFwConnectionLost];
  ctx.ShowValue(kOpState, failure.reason);
  ctx.ShowValue(kOpStep, text);
  Report(false, 0, text);
}

void FwUpdatePage::LoadStep(PageContext& ctx, FwImage& fw) {
  PollCycle& cycle = ctx.cycle;
  cycle.PollPeriodMs = 1000;
  if (ctx.run.RemoteMode == 1) {
    // The inverter is here; the image comes from the peer.
    ShowState(ctx, fwupdate::kReceivingFile);
    cycle.PollStep = kRemoteImage;
    cycle.PollPeriodMs = 500;
    return;
  }
  switch (cycle.RetryCount) {
    case 0:
      progress_ = {};
      fileFailure_ = {};
      LoadFirmwareFile(ctx, fw, &fileFailure_);
      if (fw.FwFileKind == fwkind::kNone) cycle.PollStep = fwresult::kReadFileFail;
      fw.FwOffset = 0;
      break;
    case 1:
      ComputeFwChecksum(fw);
      if (ctx.run.RemoteMode == 0) {
        cycle.PollStep = kRegister;
        return;  // RetryCount stays 1: step 3 counts its ticks from there
      }
      break;
    default:  // the service side sends the image to the peer first
      cycle.PollPeriodMs = 50;
      ShowState(ctx, fwupdate::kSendingFile);
      cycle.PollStep = kRemoteImage;
      break;
  }
  ctx.frame.TxLen = 0;
  cycle.AuxCounter = 0;
  ++cycle.RetryCount;
}

void FwUpdatePage::RemoteImageStep(PageContext& ctx, FwImage& fw) {
  PollCycle& cycle = ctx.cycle;
  if (ctx.run.RemoteMode == 0 || ctx.run.RemoteState >= 3) {
    cycle.PollStep = kRegister;
    cycle.RetryCount = 0;
    return;
  }
  if (ctx.run.RemoteMode == 2 && pushImage) pushImage(ctx);
  // The blocks of the image that the link has carried so far.
  ctx.ShowValue(kOpStep, Format("%d--%d--%d", static_cast<int>(ctx.run.AuxCounter),
                                static_cast<int>(fw.FwImageSize / kFwBlockSize),
                                static_cast<int>(fw.FwChecksum)));
}

void FwUpdatePage::EnterFile(PageContext& ctx, const std::string& path) const {
  ctx.SetText(kPathEdit, path);
}

}  // namespace pel
