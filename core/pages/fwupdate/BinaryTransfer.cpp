/*
 * Sends a firmware image to the binary loader as a state machine, one call per tick, with the
 * current step in PollStep. After the loader is entered and the flash erased, the header goes out,
 * and then a loop runs: acknowledgement, "next", its acknowledgement, readiness, block. When no
 * block is left, readiness is answered with the end frame instead. A step that finds no answer
 * hands its row to Wait, which relies on the transmit buffer still holding the last frame.
 * RetryCount counts within a step and is cleared on moving to the next wait.
 */
#include "pages/fwupdate/BinaryTransfer.h"

#include <algorithm>
#include <cstring>

#include "firmware/LoaderFrames.h"
#include "link/ModbusCodec.h"

namespace pel::fwupdate {
namespace {

constexpr uint8_t kEnter = 4;
constexpr uint8_t kSendErase = 5;
constexpr uint8_t kErase = 6;
constexpr uint8_t kFrameAck = 10;
constexpr uint8_t kNextAck = 11;
constexpr uint8_t kReady = 12;
constexpr uint8_t kEndAck = 13;
constexpr uint8_t kShortFrameLength = 3;
constexpr uint8_t kHeaderLength = 11;
constexpr uint8_t kEndFrameLength = 4;

// step, fail after, result, resend every, bytes resent, resend step
constexpr WaitRow kEraseWait = {kErase, 11, fwresult::kSystemNotReady, 2, kShortFrameLength, 0};
constexpr WaitRow kHeaderWait = {kFrameAck, 850, fwresult::kTxFileFail, 300, kHeaderLength, 0};
// The block's length is its frame's: filled in when the wait is counted.
constexpr WaitRow kBlockWait = {kFrameAck, 600, fwresult::kTxFileFail, 100, 0, 0};
// These waits run at the 20 ms period set with the header, so 25 ticks between resends are about
// half a second and 600 ticks about 12 seconds.
constexpr WaitRow kNextWait = {kNextAck, 600, fwresult::kTxFileFail, 25, kShortFrameLength, 0};
// "next" (03 23 23) again, and back to waiting for its acknowledgement.
constexpr WaitRow kReadyWait = {kReady,  600, fwresult::kTxFileFail, 25, kShortFrameLength,
                                kNextAck};
constexpr WaitRow kEndWait = {kEndAck, 600, fwresult::kEndFail, 25, kEndFrameLength, 0};
// Counted in readyTicks, which is cleared only when the header or an answer to a readiness goes
// out, not on a repeated "next".
constexpr uint32_t kReadyTickLimit = 600;

bool EndsWithPidb(const FwImage& fw) {
  // The size is checked before the compare, so the four bytes read lie inside the image buffer: a
  // size of 100 compares bytes 96 to 99.
  return fw.FwImageSize >= 4 && fw.FwImageSize <= kFwImageCapacity &&
         std::memcmp(fw.bytes.data() + fw.FwImageSize - 4, "PIDB", 4) == 0;
}

bool Holds(const uint8_t* at, const uint8_t (&bytes)[3]) {
  return std::memcmp(at, bytes, 3) == 0;
}

}  // namespace

void BinaryTransferStep(Transfer& t) {
  static constexpr uint8_t kReadyFrame[3] = {0x03, bincmd::kReady, bincmd::kReady};
  PageContext& ctx = t.ctx;
  FwImage& fw = t.fw;
  PollCycle& cycle = ctx.cycle;
  FrameBuf& f = ctx.frame;
  const uint8_t* rx = f.RxBuf();
  uint8_t* tx = f.TxBuf();
  switch (cycle.PollStep) {
    case FwUpdatePage::kRegister:
      cycle.PollStep = kEnter;
      cycle.RetryCount = 0;
      break;
    case kEnter:
      cycle.PollPeriodMs = 1000;
      ++cycle.RetryCount;
      // Ticks 1 to 5 without an answer write the register again; the sixth goes on regardless, so
      // a missing answer does not end the run here.
      if (CheckAnswer(f) || cycle.RetryCount == 6) {
        cycle.PollStep = kSendErase;
        cycle.RetryCount = 0;
      } else {
        const bool pidb = EndsWithPidb(fw);
        WriteLoaderRegister(ctx, pidb ? kEnterPidbLoader : kEnterSRecordLoader);
        ctx.ShowValue(FwUpdatePage::kImageMark, pidb ? "PIDB" : "");
        ShowState(ctx, kWaitSystemReady);
      }
      break;
    case kSendErase:
      // Two ticks pass with nothing sent, and the erase command goes out on the third, still at
      // the 1000 ms period.
      if (++cycle.RetryCount == 3) {
        BuildBinShortFrame(f, bincmd::kErase, nullptr, 0);
        ShowState(ctx, kEraseFlash);
        cycle.PollStep = kErase;
        cycle.RetryCount = 0;
      }
      break;
    case kErase:
      if (CheckBinAck(f)) {
        // The payload is two 32-bit values: zero, then the image size in bytes.
        uint8_t header[8];
        Put32(header, 0);
        Put32(header + 4, fw.FwImageSize);
        BuildBinShortFrame(f, bincmd::kHeader, header, sizeof header);
        fw.FwOffset = 0;
        fw.FwBlockIndex = 0;
        cycle.PollPeriodMs = 20;
        ShowState(ctx, kProgramming);
        t.progress = {0, fw.FwBlockCount};
        cycle.PollStep = kFrameAck;
        cycle.RetryCount = 0;
        t.readyTicks = 0;
      } else {
        Wait(t, kEraseWait);
      }
      break;
    case kFrameAck:
      if (CheckBinAck(f)) {
        BuildBinShortFrame(f, bincmd::kNext, nullptr, 0);
        cycle.PollStep = kNextAck;
        cycle.RetryCount = 0;
      } else if (tx[0] != bincmd::kLongFrame) {  // the header
        // The header and the blocks share this step. The first byte of the frame still in the
        // transmit buffer tells which one is waiting, so nothing else may be written there
        // meanwhile.
        Wait(t, kHeaderWait);
      } else {  // a block
        WaitRow block = kBlockWait;
        // The frame's second byte holds its total length less one, so a short last block is resent
        // at its own length.
        block.resendLength = static_cast<uint8_t>(tx[1] + 1);
        Wait(t, block);
      }
      break;
    case kNextAck:
      if (!CheckBinAck(f)) {
        Wait(t, kNextWait);
        break;
      }
      // The readiness may have come with the acknowledgement: judge it now.
      cycle.PollStep = kReady;
      // Cleared so that the readiness wait starts from zero, whatever the wait for the
      // acknowledgement had used up.
      cycle.RetryCount = 0;
      [[fallthrough]];
    case kReady:
      // The ready frame may stand at the start, or two bytes in behind an acknowledgement that
      // arrived with it.
      if (Holds(rx, kReadyFrame) || Holds(rx + 2, kReadyFrame)) {
        if (fw.FwBlockIndex >= fw.FwBlockCount) {
          BuildBinLongFrame(f, bincmd::kEnd, nullptr, 0);
          cycle.PollStep = kEndAck;
        } else {
          // The last block may be short: with 76-byte blocks, an image of 200 bytes goes out as
          // 76, 76 and 48 bytes from offsets 0, 76 and 152. FwBlockCount must be the size divided
          // by 76, rounded up, or the subtraction would wrap.
          const uint32_t offset = kFwBinBlockSize * fw.FwBlockIndex;
          const uint32_t length = std::min(kFwBinBlockSize, fw.FwImageSize - offset);
          BuildBinLongFrame(f, bincmd::kBlock, fw.bytes.data() + offset,
                            static_cast<uint8_t>(length));
          ShowBlock(ctx, fw.FwBlockIndex + 1, fw.FwBlockCount,
                    (fw.FwBlockIndex + 1) * 100 / fw.FwBlockCount);
          ++fw.FwBlockIndex;
          t.progress.done = fw.FwBlockIndex;
          cycle.PollStep = kFrameAck;
        }
        cycle.RetryCount = 0;
        t.readyTicks = 0;
        break;
      }
      {
        // Keep a readiness cut short for the next tick to complete.
        static constexpr uint8_t kPartials[4][4] = {
            {0x03}, {0x03, 0x40}, {0x00, 0xCC, 0x03}, {0x00, 0xCC, 0x03, 0x40}};
        // n is both the row's length and the exact number of bytes received, so 03 40 matches the
        // second row only when nothing else came with it.
        for (uint8_t n = 1; n <= 4; ++n)
          if (f.RxLen == n && std::memcmp(rx, kPartials[n - 1], n) == 0) f.RxStart = f.RxLen;
      }
      // A loader that acknowledges every "next" but never gets ready would
      // otherwise keep the run going for ever: the detour through "next"
      // starts RetryCount afresh, so the ticks of the whole wait count too.
      if (++t.readyTicks > kReadyTickLimit)
        cycle.PollStep = fwresult::kTxFileFail;
      else
        Wait(t, kReadyWait);
      break;
    case kEndAck:
      if (CheckBinAck(f)) {
        cycle.PollStep = fwresult::kUpdateOk;
      } else {
        Wait(t, kEndWait);
      }
      break;
    default:
      break;
  }
}

}  // namespace pel::fwupdate
