// Snapshot files given to diff, and frames shown by the line monitor. The
// first byte chooses: even, the rest is a snapshot file; odd, it is a frame
// on the line. Checked besides memory safety: a snapshot that is read writes
// out as one that reads back the same (once its texts are valid UTF-8); every frame gets a
// decoding, and a verdict that says "accepted" only where CheckAnswer does.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "link/AnswerVerdict.h"
#include "link/FrameDecoder.h"
#include "link/ModbusCodec.h"
#include "pages/SettingsSnapshot.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t* body = data + 1;
  const size_t length = size - 1;
  if (data[0] % 2 == 0) {
    std::string error;
    const auto s = pel::ParseSnapshotJson(
        std::string_view(reinterpret_cast<const char*>(body), length), error);
    if (!s) return 0;
    // Bytes that are no UTF-8 are written as U+FFFD, so the first writing
    // may change a text; from then on a snapshot reads back as it was written.
    const auto once = pel::ParseSnapshotJson(pel::SnapshotJson(*s), error);
    if (!once) std::abort();
    const auto again = pel::ParseSnapshotJson(pel::SnapshotJson(*once), error);
    if (!again || !pel::DiffSnapshots(*once, *once).empty() ||
        !pel::DiffSnapshots(*once, *again).empty() || again->serial != once->serial ||
        again->taken != once->taken || again->format != once->format)
      std::abort();
    return 0;
  }
  for (const auto direction : {pel::FrameDirection::Sent, pel::FrameDirection::Received})
    if (pel::DecodeFrame(direction, body, length).empty()) std::abort();
  pel::FrameBuf frame;
  pel::BuildRequest(frame, 1, 3, 0, 45);
  const size_t n = length < pel::FrameBuf::kRxSize ? length : pel::FrameBuf::kRxSize;
  std::copy(body, body + n, frame.RxBuf());
  frame.RxLen = static_cast<uint8_t>(n);
  const bool accepted = pel::JudgeAnswer(frame, frame.TxBuf()) == pel::AnswerVerdict::Accepted;
  if (accepted != pel::CheckAnswer(frame)) std::abort();
  return 0;
}
