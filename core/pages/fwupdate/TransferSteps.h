#pragma once
// What the three loader protocols of the FW Update page share: the state one
// step sees, the texts and frames they all send, and the waiting rows. Each
// protocol is a switch on the step, one case per row of its table.

#include <cstdint>
#include <span>

#include "firmware/FwImage.h"
#include "pages/FwUpdatePage.h"
#include "shell/PageContext.h"

namespace pel::fwupdate {

// One protocol step: the page's context, the image and the progress bar.
struct Transfer {
  PageContext& ctx;
  FwImage& fw;
  FwProgress& progress;
  // Binary: ticks spent waiting for the loader's readiness since the last
  // frame, kept across the detours through "next" that reset RetryCount.
  uint32_t& readyTicks;
};

// A step that waits for an answer that has not come on this tick: after
// `failAfter` such ticks the run ends with `failResult`; every `resendEvery`
// ticks (0: never) the first `resendLength` bytes of TxBuf go again and the
// run goes on at `resendStep` (0: the same step).
struct WaitRow {
  uint8_t step;
  uint32_t failAfter;
  uint8_t failResult;
  uint32_t resendEvery;
  uint8_t resendLength;
  uint8_t resendStep;
};

// Counts one tick of the row's wait; the limit ends the run, a resend tick
// sends the frame again.
void Wait(Transfer& t, const WaitRow& row);
// The row of the step now running; its table must hold it.
const WaitRow& RowOf(std::span<const WaitRow> rows, uint8_t step);

// Register 31 written with `value` tells the inverter which loader to enter.
constexpr uint16_t kEnterSRecordLoader = 1;
constexpr uint16_t kEnterHexLoader = 0x100;
constexpr uint16_t kEnterPidbLoader = 0x10;
void WriteLoaderRegister(PageContext& ctx, uint16_t value);

// Text titles of the transfer.
constexpr int kReceivingFile = 25;
constexpr int kSendingFile = 26;
constexpr int kWaitSystemReady = 27;
constexpr int kEraseFlash = 28;
constexpr int kEraseOk = 29;
constexpr int kProgramming = 30;
constexpr int kEndChecking = 31;
constexpr int kErrorCaption = 60;

// "Op State:" with title `title`; "Op Step:" as "n/count--p%".
void ShowState(PageContext& ctx, int title);
void ShowBlock(PageContext& ctx, uint32_t number, uint32_t count, uint32_t percent);

void Put32(uint8_t* at, uint32_t v);
void Put16(uint8_t* at, uint32_t v);
void SendByte(FrameBuf& f, uint8_t b);

}  // namespace pel::fwupdate
