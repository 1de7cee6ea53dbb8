/*
 * Counts the ticks a loader step waits, and writes the register request, progress texts and
 * big-endian numbers that the steps share. Wait and the step switch meet in the poll cycle:
 * PollStep names the step and RetryCount its age in ticks.
 */
#include "pages/fwupdate/TransferSteps.h"

#include "link/ModbusCodec.h"
#include "link/ModbusFunction.h"
#include "text/Format.h"

namespace pel::fwupdate {
namespace {
constexpr uint16_t kLoaderRegister = 31;
}  // namespace

void Wait(Transfer& t, const WaitRow& row) {
  PollCycle& cycle = t.ctx.cycle;
  // The count rises before the test, so failAfter 10 allows ten ticks and the eleventh ends the
  // run.
  if (++cycle.RetryCount > row.failAfter) {
    cycle.PollStep = row.failResult;
  } else if (row.resendEvery != 0 && cycle.RetryCount % row.resendEvery == 0) {
    // Setting the length alone sends again what TxBuf still holds, so a waiting step must leave
    // those bytes untouched.
    t.ctx.frame.TxLen = row.resendLength;
    if (row.resendStep != 0) cycle.PollStep = row.resendStep;
  }
}

const WaitRow& RowOf(std::span<const WaitRow> rows, uint8_t step) {
  for (const WaitRow& row : rows)
    if (row.step == step) return row;
  return rows.front();  // not reached: every waiting step has its row
}

void WriteLoaderRegister(PageContext& ctx, uint16_t value) {
  BuildRequest(ctx.frame, ctx.SlaveAddress(), fn::kWriteSingle, kLoaderRegister, value);
}

void ShowState(PageContext& ctx, int title) {
  ctx.ShowValue(FwUpdatePage::kOpState, ctx.texts.sTitleString[static_cast<size_t>(title)]);
}

void ShowBlock(PageContext& ctx, uint32_t number, uint32_t count, uint32_t percent) {
  ctx.ShowValue(FwUpdatePage::kOpStep,
                Format("%d/%d--%d%s", static_cast<int>(number), static_cast<int>(count),
                       static_cast<int>(percent), "%"));
}

// High byte first: 0x00012345 becomes 00 01 23 45.
void Put32(uint8_t* at, uint32_t v) {
  at[0] = static_cast<uint8_t>(v >> 24);
  at[1] = static_cast<uint8_t>(v >> 16);
  at[2] = static_cast<uint8_t>(v >> 8);
  at[3] = static_cast<uint8_t>(v);
}

void Put16(uint8_t* at, uint32_t v) {
  at[0] = static_cast<uint8_t>(v >> 8);
  at[1] = static_cast<uint8_t>(v);
}

void SendByte(FrameBuf& f, uint8_t b) {
  f.TxBuf()[0] = b;
  f.TxLen = 1;
}

}  // namespace pel::fwupdate
