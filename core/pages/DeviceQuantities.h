#pragma once
// The Device Info page's measured values as numbers with their units, one set
// per refresh: what the trend chart, the CSV log and JSON read instead of the
// page's texts. Each number is the one the page formats its text from.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "trend/LogColumn.h"

namespace pel {

namespace quantity {
enum Id : uint8_t {
  kAcPower,
  kApparentPower,
  kVoltageR,
  kVoltageS,
  kVoltageT,
  kCurrentR,
  kCurrentS,
  kCurrentT,
  kPv1Voltage,
  kPv2Voltage,
  kPv1Power,
  kPv2Power,
  kAcEnergyToday,
  kAcEnergyTotal,
  kPv1EnergyToday,
  kPv2EnergyToday,
  kPv1EnergyTotal,
  kPv2EnergyTotal,
  kState,
  kCount
};
}  // namespace quantity

// The register block a quantity comes from: a refresh reads the live values
// always and the PV energies when the inverter answers that block.
enum class QuantityBlock : uint8_t { LiveValues, PvEnergies };

struct QuantityRow {
  quantity::Id id;
  const char* name;  // the column's name in a log: English, whatever the language
  const char* unit;  // empty for a plain number (the state)
  int decimals;      // as many as the page shows
  QuantityBlock block;
  size_t nameText;  // the tool text that names it in the trend window
};

extern const std::array<QuantityRow, quantity::kCount> DeviceQuantities;

// One refresh: a value per quantity, or none where its block was not read.
struct QuantityValues {
  std::array<double, quantity::kCount> value{};
  std::array<bool, quantity::kCount> present{};

  void Set(quantity::Id id, double v) {
    value[id] = v;
    present[id] = true;
  }
  bool Has(quantity::Id id) const { return present[id]; }
  // Marks every quantity of `block` as not read.
  void Clear(QuantityBlock block);
};

// The columns of a log of the page's refreshes, in table order, and a
// refresh as a row of them (NaN where its block was not read).
std::vector<LogColumn> DeviceLogColumns();
std::vector<double> LogRow(const QuantityValues& values);

}  // namespace pel
