// A run of the Device Info page on a line that brings anything. The input is a
// series of answers, one per tick, each [flags][length][bytes]: flag 1 puts
// the right CRC behind the answer (so that mutations keep reaching the paths
// that show values), flag 2 stops and starts the page before the tick, flag 4
// lets only the first half arrive in time. After every tick the page must have
// left in TxBuf, and written, the request that its step awaits.

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "fuzz/ModbusAnswerFuzz.h"
#include "link/ModbusCodec.h"
#include "pages/DeviceInfoPage.h"
#include "shell/MainDlg.h"
#include "support/FakeHost.h"
#include "support/ScratchDir.h"
#include "support/ScriptedPort.h"

namespace {

using pel::DeviceInfoPage;

void Check(bool condition) {
  if (!condition) std::abort();
}

// The request (function, first register) that each step of the page awaits.
bool RequestOfStepIsInTxBuf(uint8_t step, const uint8_t* tx) {
  const struct {
    uint8_t step, function, first;
  } requests[] = {
      {DeviceInfoPage::kReadHoldingLow, 3, 0},
      {DeviceInfoPage::kReadHoldingHigh, 3, 45},
      {DeviceInfoPage::kReadInputLow, 4, 0},
      {DeviceInfoPage::kReadInputHigh, 4, 45},
  };
  for (const auto& q : requests) {
    if (q.step != step) continue;
    const uint8_t expected[6] = {1, q.function, 0, q.first, 0, 45};
    const uint16_t crc = pel::fuzz::BitwiseCrc(expected, 6);
    return std::memcmp(tx, expected, 6) == 0 && tx[6] == (crc & 0xFF) && tx[7] == (crc >> 8);
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const pel::test::ScratchDir dir;
  pel::test::FakeUi ui;
  pel::test::FakeClock clock;
  pel::test::ScriptedPort port;
  pel::Texts texts = pel::BuiltInTexts();
  pel::MainDlg dlg(texts, nullptr, dir.str(), {port, ui, clock});
  pel::FrameBuf* frame = &dlg.frame;
  dlg.SetPage(pel::page::kDeviceInfo, std::make_unique<DeviceInfoPage>());
  dlg.OnInitDialog();
  dlg.OnStartStop();
  dlg.OnPollMessage();  // the first request

  std::vector<uint8_t> late;  // the half of an answer that arrives a tick late
  for (size_t at = 0; at + 2 <= size;) {
    const uint8_t flags = data[at];
    const size_t length = std::min<size_t>(data[at + 1], size - at - 2);
    uint8_t answer[pel::FrameBuf::kRxSize];
    std::fill(std::begin(answer), std::end(answer), 0xFF);
    std::copy_n(data + at + 2, std::min<size_t>(length, sizeof answer), answer);
    at += 2 + length;

    size_t sent = length;
    if (flags & 1) {
      pel::fuzz::PutCrc(answer);
      if (const size_t covered = pel::fuzz::CoveredLength(answer))
        sent = std::max(sent, std::min(covered + 2, sizeof answer));
    }
    sent = std::min(sent, sizeof answer);
    if (flags & 2) {
      dlg.OnStartStop();  // stop
      dlg.OnStartStop();  // start
      dlg.OnPollMessage();
      late.clear();
    }
    const size_t now = (flags & 4) ? sent / 2 : sent;
    port.incoming.assign(late.begin(), late.end());
    port.incoming.insert(port.incoming.end(), answer, answer + now);
    late.assign(answer + now, answer + sent);
    port.written.clear();

    dlg.OnPollMessage();
    Check(RequestOfStepIsInTxBuf(dlg.cycle.PollStep, frame->TxBuf()));
    Check(frame->TxLen == 8);
    // The request goes out, or waits while an answer to another request of
    // the same shape is still to come.
    Check(dlg.cycle.Holding()
              ? port.written.empty()
              : port.written.size() == 1 && port.written[0].size() == 8 &&
                    std::equal(port.written[0].begin(), port.written[0].end(), frame->TxBuf()));
  }
  return 0;
}
