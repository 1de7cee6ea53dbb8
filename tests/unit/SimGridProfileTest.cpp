// The simulator's grid-code profiles as the installation record form sees
// them: holding registers 0..179 of a VDE-AR-N 4105 and of a CEI 0-21 unit,
// the behaviour of particular models and firmware, and writes kept.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GridSettings.h"
#include "LiveValues.h"
#include "Simulator.h"

namespace pel::sim {
namespace {

// Holding registers 0..179 read as the form reads them: four blocks of 45.
std::vector<uint16_t> ReadForm(Simulator& sim) {
  std::vector<uint16_t> all, block;
  for (uint16_t start = 0; start < 180; start += 45) {
    EXPECT_EQ(sim.inverter().Read(3, start, 45, block), kNoException) << start;
    all.insert(all.end(), block.begin(), block.end());
  }
  return all;
}

SimulatorOptions Options(GridCode code, uint16_t model = 0, std::string tag = "",
                         uint16_t version = 0) {
  SimulatorOptions o;
  o.grid.unlockCode.clear();  // the form writes without the Grid CMD unlock
  o.form = {code, model, std::move(tag)};
  o.modbusVersion = version;
  return o;
}

// The pages that read the same registers keep what they always read: the
// VDE-AR-N 4105 unit is the factory unit with its nominal power added.
TEST(SimGridProfile, VdeIsTheFactoryUnitWithItsNominalPower) {
  Inverter factory;
  LoadFactoryRegisters(factory);
  GridSettings::LoadDefaults(factory);
  Simulator sim;
  const std::vector<uint16_t> regs = ReadForm(sim);
  for (uint16_t reg = 0; reg < 180; ++reg) {
    if (reg != 6 && reg != 7) {
      EXPECT_EQ(regs[reg], factory.holding[reg]) << reg;
    }
  }
  EXPECT_EQ(regs[6] << 16 | regs[7], 46000);  // 4.6 kW in 0.1 W
}

TEST(SimGridProfile, EachGridCodeReadsAsItsUnit) {
  struct Row {
    const char* what;
    uint16_t reg;
    uint16_t vde, cei;
  };
  // Values in the registers' units: 0.1 V, 0.01 Hz, ms, %, PF codes.
  const Row rows[] = {
      {"SPI enabled", 1, 0, 1},
      {"active power limit", 3, 100, 100},
      {"nominal power, high word (0.1 W)", 6, 0, 1},
      {"nominal power, low word: 4.6 kW / 10 kW", 7, 46000, 34464},
      {"U< 0.80 / 0.85 Un", 19, 1840, 1955},
      {"U> 10-minute mean 1.10 Un", 112, 2530, 2530},
      {"U<< 0.70 / 0.15 Un", 35, 1610, 345},
      {"U>> 1.20 / 1.15 Un", 20, 2760, 2645},
      {"f< 47.5 Hz", 21, 4750, 4750},
      {"f> 51.5 Hz", 22, 5150, 5150},
      {"f<2: 47.0 Hz / narrow band 49.8 Hz", 37, 4700, 4980},
      {"f>2: 52.0 Hz / narrow band 50.2 Hz", 38, 5200, 5020},
      {"restart from 0.85 Un", 39, 1955, 1955},
      {"restart to 1.10 Un", 40, 2530, 2530},
      {"restart from 49.9 Hz", 41, 4990, 4990},
      {"restart to 50.1 Hz", 42, 5010, 5010},
      {"model code", 43, 0, 0},
      {"trip U<", 51, 1500, 1500},
      {"trip U>>", 52, 200, 200},
      {"trip U<<", 53, 200, 200},
      {"trip U>", 54, 100, 3000},
      {"trip f<", 55, 100, 100},
      {"trip f>2", 58, 100, 100},
      {"firmware number", 73, 315, 315},
      {"derating start 50.2 Hz", 81, 5020, 5020},
      {"P3 percent", 94, 100, 75},
      {"P4 percent: unused / 100 %", 96, 255, 100},
      {"P4 PF: 1.00 / 0.90 underexcited", 97, 20000, 1000},
      {"narrow frequency band", 98, 0, 1},
      {"mode: PF 1 / user curve", 99, 0, 3},
      {"derating rate 4.0 / 2.4", 100, 40, 24},
      {"LVFRT", 107, 1, 1},
      {"6 kW system", 116, 0, 0},
      {"high-frequency derating", 117, 1, 1},
  };
  Simulator vde(Options(GridCode::Vde)), cei(Options(GridCode::Cei));
  const std::vector<uint16_t> v = ReadForm(vde), c = ReadForm(cei);
  for (const Row& r : rows) {
    EXPECT_EQ(v[r.reg], r.vde) << "VDE " << r.what;
    EXPECT_EQ(c[r.reg], r.cei) << "CEI " << r.what;
  }
  // Firmware tag: the factory's, two characters a register.
  EXPECT_EQ(c[69], 'R' << 8 | '2');
  EXPECT_EQ(c[70], '0' << 8 | '7');
  // The CEI curve is a valid user curve: percents rising, PFs 0..1.
  for (int i = 1; i < 4; ++i) EXPECT_GT(c[90 + 2 * i], c[88 + 2 * i]) << i;
}

TEST(SimGridProfile, ModelAndFirmwareBehaveAsSuchAUnit) {
  struct Case {
    const char* what;
    uint16_t model;
    const char* tag;
    uint16_t version;
    uint16_t reg;       // read after loading ...
    uint16_t expected;  // ... gives this
  };
  const Case cases[] = {
      {"ms from firmware number 310", 150, "", 0, 51, 1500},
      {"10 ms units for models 100..199", 150, "", 214, 51, 150},
      {"20 ms units for other models", 300, "", 214, 54, 5},
      {"ms for model 1", 1, "", 214, 51, 1500},
      {"20 ms for tag 0C28 whatever the rest", 0, "0C28", 315, 51, 75},
      {"model 1 keeps U> at 36", 1, "", 0, 36, 2530},
      {"model 210 keeps U> at 36", 210, "", 0, 36, 2530},
      {"model 101: start point at 134", 101, "", 0, 134, 5020},
      {"model 101: none at 81", 101, "", 0, 81, 0},
      {"model code as given", 202, "", 0, 43, 202},
      {"tag as given", 0, "CS17", 0, 69, 'C' << 8 | 'S'},
  };
  for (const Case& c : cases) {
    Simulator sim(Options(GridCode::Vde, c.model, c.tag, c.version));
    EXPECT_EQ(ReadForm(sim)[c.reg], c.expected) << c.what;
  }

  struct Write {
    uint16_t model;
    const char* tag;
    uint16_t reg;
    uint8_t answer;
  };
  const Write writes[] = {
      {101, "", 81, kIllegalAddress},   {101, "", 134, kNoException},
      {100, "", 81, kNoException},      {0, "CS17", 19, kIllegalAddress},
      {0, "CS17", 35, kIllegalAddress}, {0, "CS17", 39, kIllegalAddress},
      {0, "CS17", 20, kNoException},    {0, "CS18", 19, kNoException},
  };
  for (const Write& w : writes) {
    Simulator sim(Options(GridCode::Cei, w.model, w.tag));
    EXPECT_EQ(sim.inverter().Write(w.reg, 4321), w.answer) << w.model << w.tag << " " << w.reg;
  }
}

// Every register of 0..179 the form writes is kept and read back; on a
// locked unit, after the unlock of the grid registers.
TEST(SimGridProfile, WritesAreKeptAndReadBack) {
  const uint16_t formRegisters[] = {1,   2,   3,   4,   5,   19,  20,  21,  22,  35,  36,  37,  38,
                                    39,  40,  41,  42,  51,  52,  53,  54,  55,  56,  57,  58,  81,
                                    90,  91,  92,  93,  94,  95,  96,  97,  98,  99,  100, 107, 108,
                                    109, 110, 111, 112, 113, 114, 115, 116, 117, 118, 134};
  for (const bool locked : {false, true}) {
    SimulatorOptions options = Options(GridCode::Cei);
    if (locked) options.grid.unlockCode = "AbCdEf";
    Simulator sim(options);
    if (locked) {
      EXPECT_EQ(sim.inverter().Write(2, 1), kIllegalValue) << "the lock holds";
      EXPECT_EQ(sim.inverter().Write(135, 0), kNoException);
      EXPECT_EQ(sim.inverter().Write(136, 'A' << 8 | 'b'), kNoException);
      EXPECT_EQ(sim.inverter().Write(137, 'C' << 8 | 'd'), kNoException);
      EXPECT_EQ(sim.inverter().Write(138, 'E' << 8 | 'f'), kNoException);
    }
    std::vector<uint16_t> expected = ReadForm(sim);
    for (const uint16_t reg : formRegisters) {
      const auto value = static_cast<uint16_t>(1000 + reg);
      EXPECT_EQ(sim.inverter().Write(reg, value), kNoException) << reg;
      expected[reg] = value;
    }
    EXPECT_EQ(ReadForm(sim), expected) << (locked ? "locked" : "open");
  }
}

}  // namespace
}  // namespace pel::sim
