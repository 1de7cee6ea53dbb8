#pragma once
// A snapshot read on the rig's line, ticked on the virtual clock at the pace
// the reader names, as the CLI's loop ticks it on the computer's clock.

#include <cstdint>

#include "pages/SnapshotReader.h"
#include "support/Rig.h"

namespace pel::test {

// Ticks the reader until it ends or `limitMs` of virtual time have passed;
// returns the virtual time it took.
inline uint64_t TickSnapshot(Rig& rig, SnapshotReader& reader, uint64_t limitMs = 600'000) {
  const uint64_t start = rig.clock.NowMs();
  while (reader.Running() && rig.clock.NowMs() - start < limitMs) {
    rig.clock.Advance(rig.dlg.cycle.PollPeriodMs);
    reader.OnTick();
  }
  return rig.clock.NowMs() - start;
}

}  // namespace pel::test
