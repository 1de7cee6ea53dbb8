#include "pages/SnapshotReader.h"

#include "link/ModbusCodec.h"

namespace pel {
namespace {

struct Block {
  uint16_t first;
  uint16_t count;
};
constexpr std::array<Block, 5> kBlocks = {{{0, 45}, {45, 45}, {90, 45}, {135, 45}, {180, 3}}};

}  // namespace

void SnapshotReader::Ask(PageContext& ctx) {
  const Block& b = kBlocks[block_];
  BuildRequest(ctx.frame, ctx.SlaveAddress(), 3, b.first, b.count);
}

void SnapshotReader::OnPoll(PageContext& ctx) {
  FrameBuf& f = ctx.frame;
  if (ctx.cycle.PollStep == 1) {
    block_ = 0;
    ctx.cycle.RetryCount = 0;
    ctx.cycle.PollStep = 2;
    Ask(ctx);
    return;
  }
  const Block& b = kBlocks[block_];
  if (CheckAnswer(f) && f.RxBuf()[1] == 3) {
    for (int k = 0; k < b.count; ++k)
      registers_[b.first + static_cast<size_t>(k)] = AnswerRegister(f, k);
    ctx.cycle.RetryCount = 0;
    if (++block_ == kBlocks.size()) {
      Report(true, 200, ctx.texts.sTitleString[6]);
      ctx.StopPolling();
      return;
    }
    Ask(ctx);
    return;
  }
  if (++ctx.cycle.RetryCount > kRepeats) {
    Report(false, 207, ctx.texts.sGridErrorTable[6]);
    ctx.StopPolling();
    return;
  }
  Ask(ctx);
}

}  // namespace pel
