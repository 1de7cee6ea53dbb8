#pragma once
// The grid code the inverter is set up for: holding registers 0..179 of a
// unit commissioned under VDE-AR-N 4105 or CEI 0-21, as the installation
// record form reads and writes them (nominal power, protection and restart
// limits with their trip times, the PF curve, the reactive-power mode, the
// enables).
//
// VDE-AR-N 4105 is what a unit holds by default: its values are those of the
// factory and grid tables (LiveValues.cpp, GridSettings.cpp), so the pages
// that read the same registers see what they always saw; it adds only the
// nominal power. CEI 0-21 sets the Italian limits over them.
//
// Model code (register 43) and firmware tag (69, 70) can be chosen, and the
// unit then behaves as such a model does:
//   - trip times (51..58) are kept in the model's unit: ms, 10 ms for model
//     codes 100..199 and 20 ms for other codes below 700 (except 0, 1, 210),
//     ms again from firmware number 310 (register 73), 20 ms for the tags
//     0C27, 0C28 and 0C29 whatever the rest;
//   - model codes 1 and 210 keep the rise protection U> at register 36;
//   - model code 101 keeps the derating start point at 134 only and refuses
//     writes of 81;
//   - firmware tag CS17 refuses writes of 19, 35 and 39.
// A refused write is answered with exception 2 (illegal address).

#include <cstdint>
#include <string>
#include <string_view>

#include "Inverter.h"

namespace pel::sim {

enum class GridCode : uint8_t { Vde, Cei };

struct GridProfileOptions {
  GridCode code = GridCode::Vde;
  uint16_t modelCode = 0;   // register 43
  std::string firmwareTag;  // four characters for 69, 70; empty: the factory's
};

// "vde" or "cei".
bool ParseGridCode(std::string_view text, GridCode& out);
const char* GridCodeName(GridCode code);

// Milliseconds per count of the trip-time registers of such a unit.
uint16_t TripTimeUnitMs(uint16_t modelCode, uint16_t firmwareNumber, std::string_view tag);

// Writes the profile over the factory registers; register 73 (the firmware
// number) must hold its final value already.
void LoadGridProfile(Inverter& inverter, const GridProfileOptions& options);
// Adds the refused writes of the model and the firmware that registers 43,
// 69 and 70 hold at the time of each write to the write checks.
void InstallGridProfile(Inverter& inverter);

}  // namespace pel::sim
