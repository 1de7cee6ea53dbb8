#include "pages/fwupdate/SRecordTransfer.h"

#include <algorithm>
#include <cstring>

#include "link/ModbusCodec.h"
#include "text/Format.h"

namespace pel::fwupdate {
namespace {

constexpr uint8_t kWakeUp = 4;
constexpr uint8_t kHello = 5;
constexpr uint8_t kErase = 6;
constexpr uint8_t kWaitRelease = 8;
constexpr uint8_t kSendBlock = 9;
constexpr uint8_t kSumCheck = 21;
constexpr uint8_t kRelease = 0x11;
constexpr uint8_t kRefused = 0x07;
constexpr uint8_t kOk = 'O';
constexpr uint8_t kAttention = 'A';
constexpr uint8_t kEraseCommand = 'W';
constexpr char kLoaderText[] = "?#acex";

// step, fail after, result, resend every, bytes resent, resend step
constexpr WaitRow kWaits[] = {
    {kHello, 8, fwresult::kSystemNotReady, 1, 1, 0},  // "A" again every tick
    {kErase, 8, fwresult::kEraseFail, 0, 0, 0},
    {kWaitRelease, 300, fwresult::kTxFileFail, 0, 0, 0},
    {kSumCheck, 300, fwresult::kSumCheckFail, 0, 0, 0},
};

void Await(Transfer& t) {
  Wait(t, RowOf(kWaits, t.ctx.cycle.PollStep));
}

// Blocks the S-record loader receives: those below 0x400 and those from 0x8000 on.
uint32_t BlocksToSend(uint32_t size) {
  if (size <= kFwSkipStart) return size / kFwBlockSize;
  return (kFwSkipStart + size - kFwSkipEnd) / kFwBlockSize;
}

// The S-record loader takes blocks up to 0x400 and then jumps to 0x8000: an
// image that ends in between would never meet the end of its transfer.
bool ImageFits(PageContext& ctx, const FwImage& fw) {
  const uint32_t size = fw.FwImageSize;
  const bool fits = size <= kFwImageCapacity && size % kFwBlockSize == 0 &&
                    !(size > kFwSkipStart && size <= kFwSkipEnd);
  if (fits) return true;
  Message m;
  m.caption = ctx.texts.sTitleString[kErrorCaption];
  m.icon = MessageIcon::Error;
  m.text = Format(
      "This S-record image (%u bytes) cannot be sent: the S-record loader takes images of up to "
      "0x400 bytes or of more than 0x8000 bytes. Nothing was sent to the inverter.",
      static_cast<unsigned>(size));
  m.detail =
      "The loader keeps its own code at 0x400..0x7FFF and skips that range. Link the firmware "
      "so that it ends below 0x400 or above 0x8000, or use its HEX or binary file.";
  ctx.ui().ShowMessage(m);
  return false;
}

}  // namespace

void SRecordTransferStep(Transfer& t) {
  PageContext& ctx = t.ctx;
  FwImage& fw = t.fw;
  PollCycle& cycle = ctx.cycle;
  FrameBuf& f = ctx.frame;
  const uint8_t* rx = f.RxBuf();
  uint8_t* tx = f.TxBuf();
  switch (cycle.PollStep) {
    case FwUpdatePage::kRegister:
      if (!ImageFits(ctx, fw)) {
        cycle.PollStep = fwresult::kUpdateFail;
        break;
      }
      ++cycle.RetryCount;
      ShowState(ctx, kWaitSystemReady);
      if (cycle.RetryCount <= 4) {  // entered at 1: three register writes
        if (CheckAnswer(f)) {
          cycle.PollStep = kWakeUp;
          cycle.RetryCount = 0;
        } else {
          WriteLoaderRegister(ctx, kEnterSRecordLoader);
        }
      } else {
        std::memcpy(tx, kLoaderText, 6);
        f.TxLen = 6;
        cycle.PollStep = kWakeUp;
        cycle.RetryCount = 0;
      }
      break;
    case kWakeUp:
      cycle.PollPeriodMs = 500;
      ++cycle.RetryCount;
      if (cycle.RetryCount == 3) {
        f.TxLen = 6;  // the first six bytes of the frame again
      } else if (cycle.RetryCount == 6) {
        SendByte(f, kAttention);
        cycle.PollStep = kHello;
        cycle.RetryCount = 0;
      }
      break;
    case kHello:
      if (rx[0] == kOk) {
        ShowState(ctx, kEraseFlash);
        SendByte(f, kEraseCommand);
        cycle.PollStep = kErase;
        cycle.RetryCount = 0;
      } else {
        Await(t);
      }
      break;
    case kErase:
      if (rx[0] == kOk) {
        Put32(tx, 0);
        Put32(tx + 4, fw.FwImageSize);
        f.TxLen = 8;
        fw.FwOffset = 0;
        cycle.PollPeriodMs = 40;
        ShowState(ctx, kEraseOk);
        ShowState(ctx, kProgramming);
        t.progress = {0, BlocksToSend(fw.FwImageSize)};
        cycle.PollStep = kWaitRelease;
        cycle.RetryCount = 0;
      } else if (rx[0] == kRefused) {
        cycle.PollStep = fwresult::kEraseFail;
      } else {
        Await(t);
      }
      break;
    case kWaitRelease:
      if (rx[0] == kRelease) {
        SendByte(f, kRelease);
        cycle.PollStep = fw.FwOffset == fw.FwImageSize ? kSumCheck : kSendBlock;
      } else if (rx[0] == kRefused) {
        cycle.PollStep = fwresult::kSystemReturnError;
      } else {
        Await(t);
      }
      break;
    case kSendBlock: {
      uint32_t at = fw.FwOffset;
      if (at == kFwSkipStart) at = kFwSkipEnd;
      if (at + kFwBlockSize > kFwImageCapacity) {
        cycle.PollStep = fwresult::kTxFileFail;
        break;
      }
      std::memcpy(tx, fw.bytes.data() + at, kFwBlockSize);
      f.TxLen = kFwBlockSize;
      fw.FwOffset = at + kFwBlockSize;
      cycle.RetryCount = 0;
      // Counted as the bar counts them, the loader's own range left out: the
      // block's place in the image would jump from a few percent to most.
      ++t.progress.done;
      ShowBlock(ctx, t.progress.done, t.progress.total,
                static_cast<uint32_t>(uint64_t{t.progress.done} * 100 /
                                      std::max<uint32_t>(t.progress.total, 1)));
      cycle.PollStep = kWaitRelease;
      break;
    }
    case kSumCheck:
      // The loader answers the 8-bit sum of what it holds. A byte must have
      // arrived: the 0xFF that fills an empty buffer is no answer.
      if (f.RxLen > 0 && rx[0] + fw.FwChecksum == 255) {
        cycle.PollStep = fwresult::kUpdateOk;
      } else {
        Await(t);
      }
      break;
    default:
      break;
  }
}

}  // namespace pel::fwupdate
