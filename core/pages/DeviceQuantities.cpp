/*
 * Defines the table of measured quantities and turns a refresh into a log row. The table must stay
 * in the order of quantity::Id: DeviceLogColumns walks the table while LogRow walks the ids, and a
 * row moved in only one of them would put numbers under the wrong heading. Whether a number was
 * read is kept in `present`, apart from the number itself.
 */
#include "pages/DeviceQuantities.h"

#include "text/ToolTexts.h"

namespace pel {

namespace {
using B = QuantityBlock;
namespace q = quantity;
namespace t = tooltext;
}  // namespace

// clang-format off
const std::array<QuantityRow, quantity::kCount> DeviceQuantities = {{
    {q::kAcPower,        "AC power",          "W",   0, B::LiveValues, t::kQuantityAcPower},
    {q::kApparentPower,  "AC apparent power", "VA",  0, B::LiveValues, t::kQuantityApparentPower},
    {q::kVoltageR,       "Voltage R",         "V",   0, B::LiveValues, t::kQuantityVoltageR},
    {q::kVoltageS,       "Voltage S",         "V",   0, B::LiveValues, t::kQuantityVoltageS},
    {q::kVoltageT,       "Voltage T",         "V",   0, B::LiveValues, t::kQuantityVoltageT},
    {q::kCurrentR,       "Current R",         "A",   1, B::LiveValues, t::kQuantityCurrentR},
    {q::kCurrentS,       "Current S",         "A",   1, B::LiveValues, t::kQuantityCurrentS},
    {q::kCurrentT,       "Current T",         "A",   1, B::LiveValues, t::kQuantityCurrentT},
    {q::kPv1Voltage,     "PV1 voltage",       "V",   0, B::LiveValues, t::kQuantityPv1Voltage},
    {q::kPv2Voltage,     "PV2 voltage",       "V",   0, B::LiveValues, t::kQuantityPv2Voltage},
    {q::kPv1Power,       "PV1 power",         "W",   0, B::LiveValues, t::kQuantityPv1Power},
    {q::kPv2Power,       "PV2 power",         "W",   0, B::LiveValues, t::kQuantityPv2Power},
    {q::kAcEnergyToday,  "AC energy today",   "kWh", 1, B::LiveValues, t::kQuantityAcEnergyToday},
    {q::kAcEnergyTotal,  "AC energy total",   "kWh", 1, B::LiveValues, t::kQuantityAcEnergyTotal},
    {q::kPv1EnergyToday, "PV1 energy today",  "kWh", 1, B::PvEnergies, t::kQuantityPv1EnergyToday},
    {q::kPv2EnergyToday, "PV2 energy today",  "kWh", 1, B::PvEnergies, t::kQuantityPv2EnergyToday},
    {q::kPv1EnergyTotal, "PV1 energy total",  "kWh", 1, B::PvEnergies, t::kQuantityPv1EnergyTotal},
    {q::kPv2EnergyTotal, "PV2 energy total",  "kWh", 1, B::PvEnergies, t::kQuantityPv2EnergyTotal},
    {q::kState,          "State",             "",    0, B::LiveValues, t::kQuantityState},
}};
// clang-format on

void QuantityValues::Clear(QuantityBlock block) {
  // The old number stays in `value`, so a reader has to ask `present` before using it.
  for (const QuantityRow& row : DeviceQuantities)
    if (row.block == block) present[row.id] = false;
}

// Name, unit and decimals come straight from the table, so a new quantity gets its column without
// a change here.
std::vector<LogColumn> DeviceLogColumns() {
  std::vector<LogColumn> columns;
  for (const QuantityRow& row : DeviceQuantities)
    columns.push_back({row.name, row.unit, row.decimals});
  return columns;
}

std::vector<double> LogRow(const QuantityValues& values) {
  // Starting from kNotRead keeps a quantity that was not read apart from a measured 0, such as the
  // PV power at night.
  std::vector<double> row(quantity::kCount, kNotRead);
  for (size_t i = 0; i < row.size(); ++i)
    if (values.present[i]) row[i] = values.value[i];
  return row;
}

}  // namespace pel
