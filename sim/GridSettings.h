#pragma once
// The inverter's grid-code settings: registers of a unit set up for the grid
// (protection limits, power-factor and Q(v) curves, ride-through points)
// that keep what is written and answer reads, the lock on the grid registers
// and the Modbus address setting.
//
// The lock. Writes to the grid registers (those the Grid CMD page writes:
// on/off, power limits, PF mode and curves, Q(v), LVFRT, derating, recall)
// are refused with exception 3 (illegal data value) unless the unlock
// sequence came first: register 135 (any value) starts it, then registers
// 136, 137 and 138 with the unlock code, two characters each, the first in
// the high byte. The unlock holds until register 135 is written again or
// until no grid register has been written for `holdMs`. The unlock registers
// always read as 0: the code is never given away. An empty code leaves the
// grid registers open, as on a unit without the lock.
//
// The address. A write of register 30 ("COM Addr") of 1 to 247 moves the
// inverter to that slave address once the write is done (its answer still
// comes from the old one); 0 and 248 to 255 are refused.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "Inverter.h"

namespace pel::sim {

// The code a new unit ships with, the one the tool tries out of the box.
inline constexpr char kFactoryUnlockCode[] = "PEL135";
// Six printable ASCII characters: what the unlock registers can carry.
bool AcceptableUnlockCode(std::string_view code);

struct GridSettingsOptions {
  std::string unlockCode = kFactoryUnlockCode;  // six characters; empty: no lock
  uint32_t holdMs = 60'000;
};

class GridSettings {
 public:
  static constexpr uint16_t kComAddr = 30;
  static constexpr uint16_t kUnlockFirst = 135;  // 135..138

  explicit GridSettings(GridSettingsOptions options);

  // Writes the grid-code values of a unit set up for the grid.
  static void LoadDefaults(Inverter& inverter);
  // Adds the lock and the address change to the inverter's write hooks.
  void Install(Inverter& inverter, std::function<uint64_t()> nowMs);

  static bool IsGridRegister(uint16_t reg);
  bool Unlocked(uint64_t nowMs) const;

 private:
  uint8_t Check(uint16_t reg, uint16_t value, uint64_t nowMs) const;
  void Written(Inverter& inverter, uint16_t reg, uint16_t value, uint64_t nowMs);

  GridSettingsOptions options_;
  int stage_ = 0;  // unlock registers written in order with the right code so far
  uint64_t lastUseMs_ = 0;
};

}  // namespace pel::sim
