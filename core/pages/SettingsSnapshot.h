#pragma once
// A record of an inverter's settings at one moment: its identity, every
// setting the Parameter and Grid CMD pages can read, converted and named as
// those pages show them, and holding registers 0 to 179 as they stand; as
// JSON, and the difference between two such records.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/Texts.h"

namespace pel {

// Holding registers read for a snapshot: 0..179 kept raw, 180..182 for the
// network settings of the Parameter page.
constexpr uint16_t kSnapshotRegisters = 183;
constexpr uint16_t kSnapshotRawRegisters = 180;
constexpr int kSnapshotFormat = 1;

struct SnapshotEntry {
  std::string group;  // "Parameter", "Grid CMD", "Identity", "Holding"
  std::string name;
  std::string value;
  std::string unit;
};

struct SettingsSnapshot {
  int format = kSnapshotFormat;
  std::string taken;   // local date and time, "2026-05-01 14:03:07"
  std::string serial;  // the inverter's serial number
  std::vector<SnapshotEntry> identity;
  std::vector<SnapshotEntry> settings;
  std::vector<uint16_t> holding;  // registers 0..179
};

// The settings the two pages read, from the registers of one snapshot read.
std::vector<SnapshotEntry> SettingsFromRegisters(
    const std::array<uint16_t, kSnapshotRegisters>& holding, const Texts& texts);

std::string SnapshotJson(const SettingsSnapshot& snapshot);
// Nothing, with the reason in `error`, when the text is no snapshot. A
// snapshot of another format version is returned with its `format` for the
// caller to say so.
std::optional<SettingsSnapshot> ParseSnapshotJson(std::string_view text, std::string& error);

struct SnapshotChange {
  std::string group;
  std::string name;
  std::string before;  // empty when the entry is new
  std::string after;   // empty when it is gone
  std::string unit;
};
// What differs, settings first in the order of `after`, then raw registers.
std::vector<SnapshotChange> DiffSnapshots(const SettingsSnapshot& before,
                                          const SettingsSnapshot& after);

}  // namespace pel
