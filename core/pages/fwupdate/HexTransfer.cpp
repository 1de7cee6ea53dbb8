/*
 * Sends a firmware image to the HEX loader as a state machine, one call per tick, with the current
 * step in PollStep. Prepare, erase and start each wait for an acknowledgement; then sending a
 * block and awaiting its acknowledgement alternate until the block count is reached, and an end
 * frame closes the run. Payloads are written into the transmit buffer from its fourth byte before
 * BuildLoaderFrame completes the frame. The buffer must then stay untouched until the answer,
 * since a resend names only a length.
 */
#include "pages/fwupdate/HexTransfer.h"

#include <cstring>

#include "firmware/LoaderFrames.h"
#include "link/ModbusCodec.h"

namespace pel::fwupdate {
namespace {

// The block steps are the characters "2", "3", "<" and "=".
constexpr uint8_t kEnter = 4;
constexpr uint8_t kPrepare = 5;
constexpr uint8_t kErase = 6;
constexpr uint8_t kStart = 7;
constexpr uint8_t kSendBlock = 50;
constexpr uint8_t kBlockAck = 51;
constexpr uint8_t kSendEnd = 60;
constexpr uint8_t kEndAck = 61;
constexpr uint8_t kAckFrameLength = 5;
constexpr uint8_t kStartFrameLength = 11;
// An empty frame is 5 bytes, so 135 leaves 130 for the payload: 2 for the block index and 128 of
// image data.
constexpr uint8_t kDataFrameLength = 135;

// step, fail after, result, resend every, bytes resent, resend step
constexpr WaitRow kWaits[] = {
    {kPrepare, 19, fwresult::kSystemNotReady, 2, kAckFrameLength, 0},     // "F" again
    {kErase, 20, fwresult::kEraseFail, 10, kAckFrameLength, 0},           // "W" again
    {kStart, 10, fwresult::kSystemReturnError, 2, kStartFrameLength, 0},  // "S" again
    {kBlockAck, 600, fwresult::kTxFileFail, 100, kDataFrameLength, 0},    // the block again
    {kEndAck, 600, fwresult::kEndFail, 100, kAckFrameLength, 0},          // "E" again
};

// Finds the row by the current PollStep, so only steps listed in kWaits may call it; a new waiting
// step needs a row of its own.
void Await(Transfer& t) {
  Wait(t, RowOf(kWaits, t.ctx.cycle.PollStep));
}

void SendEnd(Transfer& t) {
  BuildLoaderFrame(t.ctx.frame, hexcmd::kEnd, 0);
  ShowState(t.ctx, kEndChecking);
  t.ctx.cycle.PollStep = kEndAck;
  t.ctx.cycle.RetryCount = 0;
}

}  // namespace

void HexTransferStep(Transfer& t) {
  PageContext& ctx = t.ctx;
  FwImage& fw = t.fw;
  PollCycle& cycle = ctx.cycle;
  FrameBuf& f = ctx.frame;
  uint8_t* tx = f.TxBuf();
  switch (cycle.PollStep) {
    case FwUpdatePage::kRegister:
      cycle.PollStep = kEnter;
      cycle.RetryCount = 0;
      break;
    case kEnter:
      cycle.PollPeriodMs = 1000;
      ++cycle.RetryCount;
      // Up to ten ticks write the register; the eleventh sends the prepare frame even without an
      // answer.
      if (CheckAnswer(f) || cycle.RetryCount == 11) {
        BuildLoaderFrame(f, hexcmd::kPrepare, 0);
        cycle.PollStep = kPrepare;
        cycle.RetryCount = 0;
      } else {
        WriteLoaderRegister(ctx, kEnterHexLoader);
        ShowState(ctx, kWaitSystemReady);
      }
      break;
    case kPrepare:
      // Only the third byte is compared here, while the later steps use CheckLoaderAck.
      if (f.RxBuf()[2] == hexcmd::kAck) {
        BuildLoaderFrame(f, hexcmd::kErase, 0);
        ShowState(ctx, kEraseFlash);
        cycle.PollStep = kErase;
        cycle.RetryCount = 0;
      } else {
        Await(t);
      }
      break;
    case kErase:
      if (CheckLoaderAck(f)) {
        Put32(tx + 3, fw.FwBaseAddress);
        Put16(tx + 7, fw.FwBlockCount);
        // The 6 bytes are a 32-bit base address and a 16-bit block count, which makes the 11-byte
        // frame that kStart resends.
        BuildLoaderFrame(f, hexcmd::kStart, 6);
        ShowState(ctx, kProgramming);
        cycle.PollStep = kStart;
        cycle.RetryCount = 0;
      } else {
        Await(t);
      }
      break;
    case kStart:
      if (CheckLoaderAck(f)) {
        fw.FwOffset = 0;
        fw.FwBlockIndex = 0;
        cycle.PollPeriodMs = 20;
        ShowState(ctx, kProgramming);
        t.progress = {0, fw.FwBlockCount};
        // RetryCount needs no clearing here, because the step that sends the block, or the end
        // frame, does it.
        cycle.PollStep = kSendBlock;
      } else {
        Await(t);
      }
      break;
    case kSendBlock: {
      // Also catches an image with no blocks, which goes straight to the end frame.
      if (fw.FwBlockIndex >= fw.FwBlockCount) {
        SendEnd(t);
        break;
      }
      const uint32_t offset = kFwBlockSize * fw.FwBlockIndex;
      // A block is always copied at full size, so the bound is the buffer's capacity rather than
      // the image's size.
      if (offset + kFwBlockSize > kFwImageCapacity) {
        cycle.PollStep = fwresult::kTxFileFail;
        break;
      }
      Put16(tx + 3, fw.FwBlockIndex);
      std::memcpy(tx + 5, fw.bytes.data() + offset, kFwBlockSize);
      BuildLoaderFrame(f, hexcmd::kData, 2 + kFwBlockSize);
      fw.FwOffset = offset;
      // Shows the block now going out, counted from 1, while the progress figure moves only once
      // that block is acknowledged.
      ShowBlock(ctx, fw.FwBlockIndex + 1, fw.FwBlockCount,
                (fw.FwBlockIndex + 1) * 100 / fw.FwBlockCount);
      cycle.PollStep = kBlockAck;
      cycle.RetryCount = 0;
      break;
    }
    case kBlockAck:
      if (CheckLoaderAck(f)) {
        // The index advances only on an acknowledgement, so a resent block keeps its number. With
        // 10 blocks, acknowledging index 9 makes it 10 and leads to the end step.
        ++fw.FwBlockIndex;
        t.progress.done = fw.FwBlockIndex;
        cycle.PollStep = fw.FwBlockIndex >= fw.FwBlockCount ? kSendEnd : kSendBlock;
      } else {
        Await(t);
      }
      break;
    case kSendEnd:
      SendEnd(t);
      break;
    case kEndAck:
      if (CheckLoaderAck(f)) {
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
