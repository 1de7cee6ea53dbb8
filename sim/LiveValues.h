#pragma once
// The identity of a running inverter and its live readings.
//
// LoadFactoryRegisters writes what a unit leaving the factory holds: serial
// number, model code, firmware version and build, Modbus version, PV input
// count and its settings. LiveValues then keeps the input registers of a unit
// feeding the grid on a sunny morning: PV voltages near 350 V, a few kW
// shared by two PV inputs, 230 V on three phases, AC power about 97.6 % of
// the PV power, apparent power a little above it, and energies that grow with
// the power. Before every read of input registers it moves them a little
// (seeded, so a run repeats), keeping them consistent with each other.
// Registers pinned by the user (a register file) are left as they are.

#include <cstdint>
#include <random>
#include <vector>

#include "Inverter.h"

namespace pel::sim {

void LoadFactoryRegisters(Inverter& inverter);

class LiveValues {
 public:
  explicit LiveValues(uint32_t seed = 1);

  // Adds the refresh to the inverter's beforeRead hooks; `nowMs` tells the
  // time of each read (energy grows with it).
  void Install(Inverter& inverter, std::function<uint64_t()> nowMs);
  // Moves the readings one step on and writes them into the input registers.
  void Refresh(Inverter& inverter, uint64_t nowMs);

  void Pin(Bank bank, uint16_t reg);
  bool Pinned(Bank bank, uint16_t reg) const;
  bool enabled = true;  // false: the registers stay as they are

 private:
  double Uniform();  // [0, 1), the same on every platform
  double Wander(double value, double step, double low, double high);
  void Put(Inverter& inverter, uint16_t reg, uint16_t value);
  void Put32(Inverter& inverter, uint16_t reg, uint32_t value);

  std::mt19937 random_;
  std::vector<bool> pinnedHolding_, pinnedInput_;
  bool started_ = false;
  uint64_t lastMs_ = 0;
  double sun_ = 0.55;                  // share of the PV peak power now reaching the panels
  double pvVolt_[2] = {352.0, 347.5};  // V
  double gridVolt_[3] = {230.4, 229.8, 231.1};
  double frequency_ = 50.0;  // Hz
  double todayWh_ = 4210.0;  // AC energy since midnight
  double totalWh_ = 18'733'420.0;
};

}  // namespace pel::sim
