#pragma once
// One ready inverter: registers of a plausible running unit, live values that
// drift from read to read, the Modbus slave and the features' protocols on one
// line. pellator-sim runs one; a test makes a fresh one per case.

#include <cstdint>
#include <memory>
#include <vector>

#include "FaultPlan.h"
#include "FirmwareLoaders.h"
#include "GridProfile.h"
#include "GridSettings.h"
#include "Inverter.h"
#include "LineResponder.h"
#include "LiveValues.h"
#include "ProductSet.h"
#include "SelfTest.h"

namespace pel::sim {

// A read block the inverter refuses: every read of `function` that starts at
// `start` is answered with exception 2 (illegal data address), as a unit
// whose firmware lacks that block answers.
struct RefusedRead {
  uint8_t function = 4;
  uint16_t start = 0;
};

struct SimulatorOptions {
  uint8_t address = 1;
  uint32_t baud = 0;           // 0: no pacing
  uint32_t seed = 1;           // live values and, unless given, the fault plan
  FaultPlan faults;            // none by default
  bool live = true;            // values drift from read to read
  GridSettingsOptions grid;    // the unlock code of the grid registers
  GridProfileOptions form;     // grid code, model code and firmware tag
  uint16_t modbusVersion = 0;  // register 73 in hundredths; 0: the factory's
  LoaderOptions loaders;       // the firmware loaders' timing and faults
  // The dialogues whose frames carry no address (the product-set service
  // frames, the firmware loaders): on a line shared by several units only
  // one of them may speak them, or their answers would collide.
  bool addresslessDialogues = true;
  std::vector<RefusedRead> refusedReads;
};

class Simulator {
 public:
  explicit Simulator(const SimulatorOptions& options = SimulatorOptions{});
  Simulator(const Simulator&) = delete;  // the hooks hold references into it
  Simulator& operator=(const Simulator&) = delete;

  Inverter& inverter() { return inverter_; }
  LineResponder& line() { return line_; }
  LiveValues& live() { return live_; }
  GridSettings& grid() { return grid_; }
  SelfTest& selfTest() { return selfTest_; }
  ProductSet& productSet() { return productSet_; }
  FirmwareLoaders& loaders() { return loaders_; }

 private:
  Inverter inverter_;
  LiveValues live_;
  GridSettings grid_;
  LineResponder line_;
  SelfTest selfTest_;
  ProductSet productSet_;
  FirmwareLoaders loaders_;
};

}  // namespace pel::sim
