/*
 * Stamps each frame relative to the run's start, decodes it, and passes it to the sink and the
 * ring.
 */
#include "link/LineInstruments.h"

#include "link/FrameDecoder.h"

namespace pel {

void LineInstruments::OnRunStart() {
  counters_.OnRunStart();
  origin_ = Clock::now();
  FrameRecord mark;
  mark.runStart = true;
  // A run begun while paused leaves no mark, yet its times still restart at 0.
  if (!paused_) ring_.Append(std::move(mark));
}

void LineInstruments::OnFrame(FrameDirection direction, const uint8_t* bytes, size_t length,
                              Clock::time_point at) {
  if (paused_ && !sink_) return;
  if (!origin_) origin_ = at;
  FrameRecord record;
  record.ms = std::chrono::duration_cast<std::chrono::milliseconds>(at - *origin_).count();
  record.direction = direction;
  record.bytes.assign(bytes, bytes + length);
  record.decoding = DecodeFrame(direction, bytes, length);
  // The sink comes first, since the move below empties the record.
  if (sink_) sink_(FormatFrameLine(record));
  if (!paused_) ring_.Append(std::move(record));
}

}  // namespace pel
