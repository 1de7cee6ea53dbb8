/*
 * Runs a firmware update as a state machine that advances one step per poll tick. PollStep is the
 * state and RetryCount mostly counts the ticks spent in it; a step judges the reply in the receive
 * buffer, may leave a frame in the transmit buffer with its length in TxLen, and picks the next
 * state. The run starts with loading, may pass an image to or from a peer, and then follows the
 * S-record, HEX or binary dialogue according to FwFileKind. A result code in PollStep ends it
 * through Finish.
 */
#include "firmware/FwUpdateHandler.h"

#include "ui/MainWindowTemplate.h"

#include <algorithm>
#include <cstring>

#include "firmware/FwChecksum.h"
#include "firmware/FwImage.h"
#include "firmware/LoaderFrames.h"
#include "link/ModbusCodec.h"
#include "text/Format.h"

namespace pel {
namespace {

constexpr int kOpState = 1011;
constexpr int kOpStep = 1013;
constexpr int kImageMark = 1017;

constexpr uint8_t kWriteRegister = 6;
constexpr uint16_t kLoaderRegister = 31;
constexpr uint16_t kEnterSRecordLoader = 1;
constexpr uint16_t kEnterHexLoader = 0x100;
constexpr uint16_t kEnterPidbLoader = 0x10;
constexpr uint32_t kWaitBeforeWriteMs = 20;

// Text titles of the transfer.
constexpr int kReceivingFile = 25;
constexpr int kSendingFile = 26;
constexpr int kWaitSystemReady = 27;
constexpr int kEraseFlash = 28;
constexpr int kEraseOk = 29;
constexpr int kProgramming = 30;
constexpr int kEndChecking = 31;
constexpr int kErrorCaption = 60;

// S-record steps.
namespace srec {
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
}  // namespace srec

// HEX steps: the block steps are the characters "2", "3", "<" and "=".
namespace hex {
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
constexpr uint8_t kDataFrameLength = 135;
}  // namespace hex

// Binary steps.
namespace bin {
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
}  // namespace bin

void ShowState(PageContext& ctx, int title) {
  ctx.ShowValue(kOpState, ctx.texts.sTitleString[title]);
}

void ShowBlock(PageContext& ctx, uint32_t number, uint32_t count, uint32_t percent) {
  ctx.ShowValue(kOpStep, Format("%d/%d--%d%s", static_cast<int>(number), static_cast<int>(count),
                                static_cast<int>(percent), "%"));
}

// Most significant byte first: 0x00041000 becomes 00 04 10 00.
void Put32(uint8_t* at, uint32_t v) {
  at[0] = static_cast<uint8_t>(v >> 24);
  at[1] = static_cast<uint8_t>(v >> 16);
  at[2] = static_cast<uint8_t>(v >> 8);
  at[3] = static_cast<uint8_t>(v);
}

// Also most significant byte first; bits above the low 16 are dropped. A block number or count
// fits, as the image holds at most 0x41000 / 128 = 2080 HEX blocks.
void Put16(uint8_t* at, uint32_t v) {
  at[0] = static_cast<uint8_t>(v >> 8);
  at[1] = static_cast<uint8_t>(v);
}

void SendByte(FrameBuf& f, uint8_t b) {
  f.TxBuf()[0] = b;
  f.TxLen = 1;
}

void WriteLoaderRegister(PageContext& ctx, uint16_t value) {
  BuildRequest(ctx.frame, ctx.SlaveAddress(), kWriteRegister, kLoaderRegister, value);
}

bool EndsWithPidb(const FwImage& fw) {
  // The lower limit keeps the subtraction from wrapping for an image of under four bytes, the
  // upper one keeps the comparison inside the buffer.
  return fw.FwImageSize >= 4 && fw.FwImageSize <= kFwImageCapacity &&
         std::memcmp(fw.bytes.data() + fw.FwImageSize - 4, "PIDB", 4) == 0;
}

// Blocks the S-record loader receives: those below 0x400 and those from 0x8000 on.
uint32_t SRecordBlocksToSend(uint32_t size) {
  // Example: a size of 0x9000 gives (0x400 + 0x9000 - 0x8000) / 128 = 40, which is 8 blocks below
  // 0x400 and 32 from 0x8000 on.
  if (size <= kFwSkipStart) return size / kFwBlockSize;
  return (kFwSkipStart + size - kFwSkipEnd) / kFwBlockSize;
}

// Compares three bytes without looking at RxLen, so the caller must point at three readable bytes.
bool Holds(const uint8_t* at, const uint8_t (&bytes)[3]) {
  return std::memcmp(at, bytes, 3) == 0;
}

}  // namespace

void FwUpdateHandler::OnPageButton(PageContext&) {
  if (files_.browse) files_.browse();
}

void FwUpdateHandler::OnLayout(PageContext& ctx) {
  // The path field starts with the file of the last update.
  ctx.fields.ValueText = ctx.settings.FirmwarePath;
  ctx.SetVisible(id::kProgressBar, true);
  progress_ = {};
  ShowProgress(ctx);
}

void FwUpdateHandler::ShowProgress(PageContext& ctx) const {
  ctx.SetProgress(id::kProgressBar, progress_.done, progress_.total);
}

void FwUpdateHandler::OnPoll(PageContext& ctx) {
  FrameBuf& f = ctx.frame;
  // A step that sets no length sends nothing. The bytes in the transmit buffer stay, and the steps
  // rely on that: to repeat a frame they set TxLen again and leave the contents alone. Writing to
  // the buffer between a frame and its acknowledgement would spoil the repeat.
  f.TxLen = 0;
  const uint8_t step = ctx.run.PollStep;
  if (step == 0) return;  // a tick queued before Stop
  if (!ctx.fwImage) {
    ctx.run.PollStep = fwresult::kReadFileFail;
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
    // When LoadStep has left a result, no dialogue step runs on this tick and Finish below reports
    // it.
    RemoteImageStep(ctx, fw);
  } else if (!fwresult::IsResult(step)) {
    switch (fw.FwFileKind) {
      case fwkind::kIntelHex:
        HexStep(ctx, fw);
        break;
      case fwkind::kBinary:
        BinaryStep(ctx, fw);
        break;
      default:  // S-record, and an image received from the peer
        SRecordStep(ctx, fw);
        break;
    }
  }
  // Reads PollStep afresh, not the copy in step, so a result reached by the dialogue on this tick
  // is reported at once. Finish clears TxLen, so a finished run does not wait for a write.
  if (fwresult::IsResult(ctx.run.PollStep)) Finish(ctx);
  ShowProgress(ctx);
  if (f.TxLen != 0) ctx.clock().WaitMs(kWaitBeforeWriteMs);
}

void FwUpdateHandler::Finish(PageContext& ctx) {
  const uint8_t result = ctx.run.PollStep;
  // On success the bar is filled whatever the count of blocks says; after a failure it stays where
  // the transfer stopped.
  if (result == fwresult::kUpdateOk) progress_.done = progress_.total;
  ShowProgress(ctx);
  // The texts follow the order of the result codes, with kSystemNotReady at index 0. A new result
  // code needs its text at the matching place.
  const std::string& text = ctx.texts.sFlashSt[result - fwresult::kSystemNotReady];
  ctx.ShowValue(kOpState, text);
  Report(result == fwresult::kUpdateOk, result, text);
  ctx.StopPolling();
  ctx.frame.TxLen = 0;
}

void FwUpdateHandler::LoadStep(PageContext& ctx, FwImage& fw) {
  RunState& run = ctx.run;
  run.PollPeriodMs = 1000;
  if (run.RemoteMode == 1) {
    // The inverter is here; the image comes from the peer.
    ShowState(ctx, kReceivingFile);
    run.PollStep = kRemoteImage;
    run.PollPeriodMs = 500;
    run.AuxCounter = 0;
    return;
  }
  // Here RetryCount selects the phase, one per tick: 0 loads the file, 1 computes the checksum, 2
  // turns to the peer. Without a peer the run leaves for kRegister in phase 1.
  switch (run.RetryCount) {
    case 0:
      progress_ = {};
      if (files_.load) files_.load(fw);
      // The code below still runs after a failed load, but PollStep already holds the result and
      // the next tick finishes the run.
      if (fw.FwFileKind == fwkind::kNone) run.PollStep = fwresult::kReadFileFail;
      // After loading, this field held the loaded length; from here on it is the position of the
      // transfer.
      fw.FwOffset = 0;
      break;
    case 1:
      ComputeFwChecksum(fw);
      if (run.RemoteMode == 0) {
        run.PollStep = kRegister;
        return;  // RetryCount stays 1: step 3 counts its ticks from there
      }
      break;
    default:  // the service side sends the image to the peer first
      run.PollPeriodMs = 50;
      ShowState(ctx, kSendingFile);
      run.PollStep = kRemoteImage;
      break;
  }
  ctx.frame.TxLen = 0;
  run.AuxCounter = 0;
  ++run.RetryCount;
}

void FwUpdateHandler::RemoteImageStep(PageContext& ctx, FwImage& fw) {
  RunState& run = ctx.run;
  // Goes on to the inverter when remote mode has been switched off or RemoteState has reached 3.
  // RetryCount starts at 0 here, not at 1 as after a local load, so the S-record dialogue has room
  // for one more register write.
  if (run.RemoteMode == 0 || run.RemoteState >= 3) {
    run.PollStep = kRegister;
    run.RetryCount = 0;
    return;
  }
  // In mode 2 this side pushes the image on each tick; in mode 1 it just shows how the reception
  // is going.
  if (run.RemoteMode == 2 && pushImage) pushImage(ctx);
  ctx.ShowValue(kOpStep, Format("%d--%d--%d", static_cast<int>(run.AuxCounter),
                                static_cast<int>(fw.FwImageSize / kFwBlockSize),
                                static_cast<int>(fw.FwChecksum)));
}

// The S-record loader takes blocks up to 0x400 and then jumps to 0x8000: an
// image that ends in between would never meet the end of its transfer.
bool FwUpdateHandler::SRecordImageFits(PageContext& ctx, const FwImage& fw) {
  const uint32_t size = fw.FwImageSize;
  // The size must be a multiple of 128 because kWaitRelease looks for an offset exactly equal to
  // it. Sizes of 0x400 and 0x8080 pass; 0x480 and 0x8000 are refused, since the offset goes from
  // 0x400 straight to 0x8080.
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

void FwUpdateHandler::SRecordStep(PageContext& ctx, FwImage& fw) {
  RunState& run = ctx.run;
  FrameBuf& f = ctx.frame;
  const uint8_t* rx = f.RxBuf();
  uint8_t* tx = f.TxBuf();
  switch (run.PollStep) {
    case kRegister:
      // Checked before the first register write, so a refused image leaves the inverter out of its
      // loader.
      if (!SRecordImageFits(ctx, fw)) {
        run.PollStep = fwresult::kUpdateFail;
        break;
      }
      ++run.RetryCount;
      ShowState(ctx, kWaitSystemReady);
      // Entered at 1, the count is 2, 3 and 4 on the ticks that write the register. With no answer
      // by the next tick, the loader text is sent in place of a fourth write.
      if (run.RetryCount <= 4) {  // entered at 1: three register writes
        if (CheckAnswer(f)) {
          run.PollStep = srec::kWakeUp;
          run.RetryCount = 0;
        } else {
          WriteLoaderRegister(ctx, kEnterSRecordLoader);
        }
      } else {
        std::memcpy(tx, srec::kLoaderText, 6);
        f.TxLen = 6;
        run.PollStep = srec::kWakeUp;
        run.RetryCount = 0;
      }
      break;
    case srec::kWakeUp:
      run.PollPeriodMs = 500;
      ++run.RetryCount;
      // The ticks are counted from 1: the repeat goes out on the third and the attention byte on
      // the sixth, with silence in between.
      if (run.RetryCount == 3) {
        f.TxLen = 6;  // the first six bytes of the frame again
      } else if (run.RetryCount == 6) {
        SendByte(f, srec::kAttention);
        run.PollStep = srec::kHello;
        run.RetryCount = 0;
      }
      break;
    case srec::kHello:
      if (rx[0] == srec::kOk) {
        ShowState(ctx, kEraseFlash);
        SendByte(f, srec::kEraseCommand);
        run.PollStep = srec::kErase;
        // Eight ticks without an 'O' each send the attention byte again; the ninth gives up.
        run.RetryCount = 0;
      } else if (++run.RetryCount > 8) {
        run.PollStep = fwresult::kSystemNotReady;
      } else {
        SendByte(f, srec::kAttention);
      }
      break;
    case srec::kErase:
      if (rx[0] == srec::kOk) {
        // Start address 0 and then the image size, four bytes each: a size of 0x9000 is sent as 00
        // 00 00 00 00 00 90 00.
        Put32(tx, 0);
        Put32(tx + 4, fw.FwImageSize);
        f.TxLen = 8;
        fw.FwOffset = 0;
        run.PollPeriodMs = 40;
        ShowState(ctx, kEraseOk);
        ShowState(ctx, kProgramming);
        progress_ = {0, SRecordBlocksToSend(fw.FwImageSize)};
        run.PollStep = srec::kWaitRelease;
        // A refusal ends the wait at once; silence is accepted for eight ticks.
        run.RetryCount = 0;
      } else if (++run.RetryCount > 8 || rx[0] == srec::kRefused) {
        run.PollStep = fwresult::kEraseFail;
      }
      break;
    case srec::kWaitRelease:
      // The loader's release byte is echoed before anything else is sent, and the block follows on
      // the next tick. This state comes before the first block and after each one, so it is also
      // where the end of the image is noticed.
      if (rx[0] == srec::kRelease) {
        SendByte(f, srec::kRelease);
        run.PollStep = fw.FwOffset == fw.FwImageSize ? srec::kSumCheck : srec::kSendBlock;
      } else if (rx[0] == srec::kRefused) {
        run.PollStep = fwresult::kSystemReturnError;
      } else if (++run.RetryCount > 300) {
        run.PollStep = fwresult::kTxFileFail;
      }
      break;
    case srec::kSendBlock: {
      uint32_t t = fw.FwOffset;
      // The jump over the loader's own range. An image of exactly 0x400 bytes does not reach it,
      // because kWaitRelease finds the offset equal to the size first.
      if (t == kFwSkipStart) t = kFwSkipEnd;
      if (t + kFwBlockSize > kFwImageCapacity) {
        run.PollStep = fwresult::kTxFileFail;
        break;
      }
      std::memcpy(tx, fw.bytes.data() + t, kFwBlockSize);
      f.TxLen = kFwBlockSize;
      fw.FwOffset = t + kFwBlockSize;
      run.RetryCount = 0;
      // The text counts the skipped range, the progress bar does not. For a size of 0x9000, the
      // first block after the jump shows 257/288--89%, while progress_.done becomes 9 of 40. The
      // size is not 0 here: kWaitRelease sends an empty image straight to the sum check.
      ShowBlock(ctx, fw.FwOffset / kFwBlockSize, fw.FwImageSize / kFwBlockSize,
                static_cast<uint32_t>(uint64_t{fw.FwOffset} * 100 / fw.FwImageSize));
      ++progress_.done;
      run.PollStep = srec::kWaitRelease;
      break;
    }
    case srec::kSumCheck:
      // The loader answers the 8-bit sum of what it holds. A byte must have
      // arrived: the 0xFF that fills an empty buffer is no answer.
      if (f.RxLen > 0 && rx[0] + fw.FwChecksum == 255) {
        run.PollStep = fwresult::kUpdateOk;
      } else if (++run.RetryCount > 300) {
        run.PollStep = fwresult::kSumCheckFail;
      }
      break;
    default:
      break;
  }
}

void FwUpdateHandler::HexStep(PageContext& ctx, FwImage& fw) {
  RunState& run = ctx.run;
  FrameBuf& f = ctx.frame;
  uint8_t* tx = f.TxBuf();
  // Shared by kSendEnd and by kSendBlock, which comes here when there are no blocks to send.
  auto sendEnd = [&] {
    BuildLoaderFrame(f, hexcmd::kEnd, 0);
    ShowState(ctx, kEndChecking);
    run.PollStep = hex::kEndAck;
    run.RetryCount = 0;
  };
  switch (run.PollStep) {
    case kRegister:
      run.PollStep = hex::kEnter;
      run.RetryCount = 0;
      break;
    case hex::kEnter:
      run.PollPeriodMs = 1000;
      ++run.RetryCount;
      // Up to ten register writes, one on each tick. On the eleventh tick the dialogue goes on
      // without an answer.
      if (CheckAnswer(f) || run.RetryCount == 11) {
        BuildLoaderFrame(f, hexcmd::kPrepare, 0);
        run.PollStep = hex::kPrepare;
        run.RetryCount = 0;
      } else {
        WriteLoaderRegister(ctx, kEnterHexLoader);
        ShowState(ctx, kWaitSystemReady);
      }
      break;
    case hex::kPrepare:
      if (f.RxBuf()[2] == hexcmd::kAck) {
        BuildLoaderFrame(f, hexcmd::kErase, 0);
        ShowState(ctx, kEraseFlash);
        run.PollStep = hex::kErase;
        run.RetryCount = 0;
      } else if (++run.RetryCount >= 20) {
        // Even ticks repeat the frame, so it goes out again on ticks 2 to 18 before tick 20 gives
        // up.
        run.PollStep = fwresult::kSystemNotReady;
      } else if (run.RetryCount % 2 == 0) {
        f.TxLen = hex::kAckFrameLength;  // "F" again
      }
      break;
    case hex::kErase:
      if (CheckLoaderAck(f)) {
        // The payload is written at offset 3 first, and BuildLoaderFrame is then told its length:
        // 4 bytes of address and 2 of block count. The fixed lengths used for repeats follow from
        // this layout: 11 = 3 + 6 + 2, and 135 = 3 + 130 + 2 for a data frame. Change them
        // together with the payload.
        Put32(tx + 3, fw.FwBaseAddress);
        Put16(tx + 7, fw.FwBlockCount);
        BuildLoaderFrame(f, hexcmd::kStart, 6);
        ShowState(ctx, kProgramming);
        run.PollStep = hex::kStart;
        run.RetryCount = 0;
      } else if (++run.RetryCount > 20) {
        run.PollStep = fwresult::kEraseFail;
      } else if (run.RetryCount % 10 == 0) {
        f.TxLen = hex::kAckFrameLength;  // "W" again
      }
      break;
    case hex::kStart:
      if (CheckLoaderAck(f)) {
        fw.FwOffset = 0;
        fw.FwBlockIndex = 0;
        run.PollPeriodMs = 20;
        ShowState(ctx, kProgramming);
        progress_ = {0, fw.FwBlockCount};
        run.PollStep = hex::kSendBlock;
      } else if (++run.RetryCount > 10) {
        run.PollStep = fwresult::kSystemReturnError;
      } else if (run.RetryCount % 2 == 0) {
        f.TxLen = hex::kStartFrameLength;  // "S" again
      }
      break;
    case hex::kSendBlock: {
      // Catches an image without blocks, which would otherwise divide by zero in the percentage
      // below.
      if (fw.FwBlockIndex >= fw.FwBlockCount) {
        sendEnd();
        break;
      }
      const uint32_t offset = kFwBlockSize * fw.FwBlockIndex;
      if (offset + kFwBlockSize > kFwImageCapacity) {
        run.PollStep = fwresult::kTxFileFail;
        break;
      }
      // The block number goes ahead of its 128 bytes: block 300 is sent as 01 2C and read from
      // offset 38400. Offsets run on without the jump of the S-record dialogue.
      Put16(tx + 3, fw.FwBlockIndex);
      std::memcpy(tx + 5, fw.bytes.data() + offset, kFwBlockSize);
      BuildLoaderFrame(f, hexcmd::kData, 2 + kFwBlockSize);
      fw.FwOffset = offset;
      ShowBlock(ctx, fw.FwBlockIndex + 1, fw.FwBlockCount,
                (fw.FwBlockIndex + 1) * 100 / fw.FwBlockCount);
      run.PollStep = hex::kBlockAck;
      run.RetryCount = 0;
      break;
    }
    case hex::kBlockAck:
      if (CheckLoaderAck(f)) {
        // The index moves on only with the acknowledgement, so progress counts the blocks the
        // loader has confirmed.
        ++fw.FwBlockIndex;
        progress_.done = fw.FwBlockIndex;
        run.PollStep = fw.FwBlockIndex >= fw.FwBlockCount ? hex::kSendEnd : hex::kSendBlock;
      } else if (++run.RetryCount > 600) {
        run.PollStep = fwresult::kTxFileFail;
      } else if (run.RetryCount % 100 == 0) {
        f.TxLen = hex::kDataFrameLength;  // the block again
      }
      break;
    case hex::kSendEnd:
      sendEnd();
      break;
    case hex::kEndAck:
      if (CheckLoaderAck(f)) {
        run.PollStep = fwresult::kUpdateOk;
      } else if (++run.RetryCount > 600) {
        run.PollStep = fwresult::kEndFail;
      } else if (run.RetryCount % 100 == 0) {
        f.TxLen = hex::kAckFrameLength;  // "E" again
      }
      break;
    default:
      break;
  }
}

void FwUpdateHandler::BinaryStep(PageContext& ctx, FwImage& fw) {
  static constexpr uint8_t kReadyFrame[3] = {0x03, bincmd::kReady, bincmd::kReady};
  RunState& run = ctx.run;
  FrameBuf& f = ctx.frame;
  const uint8_t* rx = f.RxBuf();
  uint8_t* tx = f.TxBuf();
  switch (run.PollStep) {
    case kRegister:
      run.PollStep = bin::kEnter;
      run.RetryCount = 0;
      break;
    case bin::kEnter:
      run.PollPeriodMs = 1000;
      ++run.RetryCount;
      // Five register writes at most; the sixth tick goes on even without an answer.
      if (CheckAnswer(f) || run.RetryCount == 6) {
        run.PollStep = bin::kSendErase;
        run.RetryCount = 0;
      } else {
        // The last four bytes of the image decide which loader the inverter is asked to enter.
        const bool pidb = EndsWithPidb(fw);
        WriteLoaderRegister(ctx, pidb ? kEnterPidbLoader : kEnterSRecordLoader);
        ctx.ShowValue(kImageMark, pidb ? "PIDB" : "");
        ShowState(ctx, kWaitSystemReady);
      }
      break;
    case bin::kSendErase:
      // Lets two ticks pass in silence and sends the erase frame on the third, about three seconds
      // after entering this state.
      if (++run.RetryCount == 3) {
        BuildBinShortFrame(f, bincmd::kErase, nullptr, 0);
        ShowState(ctx, kEraseFlash);
        run.PollStep = bin::kErase;
        run.RetryCount = 0;
      }
      break;
    case bin::kErase:
      if (CheckBinAck(f)) {
        uint8_t header[8];
        Put32(header, 0);
        Put32(header + 4, fw.FwImageSize);
        BuildBinShortFrame(f, bincmd::kHeader, header, sizeof header);
        fw.FwOffset = 0;
        fw.FwBlockIndex = 0;
        run.PollPeriodMs = 20;
        ShowState(ctx, kProgramming);
        progress_ = {0, fw.FwBlockCount};
        run.PollStep = bin::kFrameAck;
        run.RetryCount = 0;
        readyTicks_ = 0;
      } else if (++run.RetryCount >= 12) {
        run.PollStep = fwresult::kSystemNotReady;
      } else if (run.RetryCount % 2 == 0) {
        f.TxLen = bin::kShortFrameLength;  // the erase frame again
      }
      break;
    case bin::kFrameAck:
      // Header and blocks share this state. Each acknowledged frame leads through "next" and the
      // loader's readiness to the following block, or to the end frame after the last one.
      if (CheckBinAck(f)) {
        BuildBinShortFrame(f, bincmd::kNext, nullptr, 0);
        run.PollStep = bin::kNextAck;
        run.RetryCount = 0;
      } else {
        ++run.RetryCount;
        // The first byte of the frame still in the transmit buffer tells which one is awaited. The
        // header gets 850 ticks, about 17 seconds, and a block 600, about 12.
        if (tx[0] != bincmd::kLongFrame) {  // the header
          if (run.RetryCount > 850)
            run.PollStep = fwresult::kTxFileFail;
          else if (run.RetryCount % 300 == 0)
            f.TxLen = bin::kHeaderLength;
        } else {  // a block
          // A block varies in length, so the repeat takes its length from the frame itself: byte 1
          // plus one.
          if (run.RetryCount > 600)
            run.PollStep = fwresult::kTxFileFail;
          else if (run.RetryCount % 100 == 0)
            f.TxLen = static_cast<uint8_t>(tx[1] + 1);
        }
      }
      break;
    case bin::kNextAck:
      if (!CheckBinAck(f)) {
        if (++run.RetryCount > 600)
          run.PollStep = fwresult::kTxFileFail;
        else if (run.RetryCount % 25 == 0)
          f.TxLen = bin::kShortFrameLength;
        break;
      }
      // The readiness may have come with the acknowledgement: judge it now.
      run.PollStep = bin::kReady;
      run.RetryCount = 0;
      [[fallthrough]];
    case bin::kReady:
      // The readiness stands either at the start of the reply or behind a two-byte
      // acknowledgement, 00 CC.
      if (Holds(rx, kReadyFrame) || Holds(rx + 2, kReadyFrame)) {
        if (fw.FwBlockIndex >= fw.FwBlockCount) {
          BuildBinLongFrame(f, bincmd::kEnd, nullptr, 0);
          run.PollStep = bin::kEndAck;
        } else {
          const uint32_t offset = kFwBinBlockSize * fw.FwBlockIndex;
          // The last block may be shorter: 2049 bytes in 27 blocks leave 2049 - 26 * 76 = 73 for
          // it. FwBlockCount must match the size, or the subtraction would wrap for an offset
          // beyond the image.
          const uint32_t length = std::min(kFwBinBlockSize, fw.FwImageSize - offset);
          BuildBinLongFrame(f, bincmd::kBlock, fw.bytes.data() + offset,
                            static_cast<uint8_t>(length));
          ShowBlock(ctx, fw.FwBlockIndex + 1, fw.FwBlockCount,
                    (fw.FwBlockIndex + 1) * 100 / fw.FwBlockCount);
          // Unlike in the HEX dialogue, the index moves on as the block is sent. A repeat in
          // kFrameAck uses the transmit buffer and so does not depend on it.
          ++fw.FwBlockIndex;
          progress_.done = fw.FwBlockIndex;
          run.PollStep = bin::kFrameAck;
        }
        run.RetryCount = 0;
        readyTicks_ = 0;
        break;
      }
      {
        // Keep a readiness cut short for the next tick to complete.
        static constexpr uint8_t kPartials[4][4] = {
            {0x03}, {0x03, 0x40}, {0x00, 0xCC, 0x03}, {0x00, 0xCC, 0x03, 0x40}};
        // The whole reply must match: 00 CC 03 with RxLen 3 fits the third pattern and sets
        // RxStart to 3, while the same bytes with anything behind them are not kept.
        for (uint8_t n = 1; n <= 4; ++n)
          if (f.RxLen == n && std::memcmp(rx, kPartials[n - 1], n) == 0) f.RxStart = f.RxLen;
      }
      // A loader that acknowledges every "next" but never gets ready would
      // otherwise keep the run going for ever: the detour through step 11
      // starts RetryCount afresh, so the ticks of the whole wait count too.
      ++readyTicks_;
      // readyTicks_ returns to 0 when the header, a block or the end frame is sent, not when
      // "next" is repeated, so one wait is limited to 600 ticks spent in this state.
      if (++run.RetryCount > 600 || readyTicks_ > 600) {
        run.PollStep = fwresult::kTxFileFail;
      } else if (run.RetryCount % 25 == 0) {
        f.TxLen = bin::kShortFrameLength;  // 03 23 23 again
        run.PollStep = bin::kNextAck;
      }
      break;
    case bin::kEndAck:
      // The end frame is repeated every 25 ticks, and the update counts as done only once the
      // loader has acknowledged it.
      if (CheckBinAck(f)) {
        run.PollStep = fwresult::kUpdateOk;
      } else if (++run.RetryCount > 600) {
        run.PollStep = fwresult::kEndFail;
      } else if (run.RetryCount % 25 == 0) {
        f.TxLen = bin::kEndFrameLength;
      }
      break;
    default:
      break;
  }
}

}  // namespace pel
