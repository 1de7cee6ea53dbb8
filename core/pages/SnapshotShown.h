#pragma once
// What the Device Info and Read CMD pages would show of a snapshot's
// registers, captioned as those pages caption it: the snapshot reads each
// register once and makes the pages' texts from what it kept, without the
// pages.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "pages/SettingsSnapshot.h"
#include "text/Texts.h"

namespace pel {

using SnapshotRegisters = std::array<uint16_t, kSnapshotRegisters>;

// The serial number, as Device Info shows it.
std::string SnapshotSerial(const SnapshotRegisters& holding);
// Serial number, model code, Modbus version and firmware, group "Identity".
std::vector<SnapshotEntry> IdentityEntries(const SnapshotRegisters& holding, const Texts& texts);
// Every captioned value Read CMD shows, then its curve points ("curve point
// N"), group "Read CMD".
std::vector<SnapshotEntry> ReadCmdEntries(const SnapshotRegisters& holding, const Texts& texts);

}  // namespace pel
