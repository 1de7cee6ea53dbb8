#include "GridSettings.h"

namespace pel::sim {
namespace {

struct WordRow {
  uint16_t reg;
  uint16_t value;
};

// Grid-code settings of a unit on a 230 V / 50 Hz grid. The unit registers
// are those the tool writes: percent, 0.1 V, 0.01 Hz, ms, power factors as
// 10000 -/+ PF x 10000 (under-/overexcited).
constexpr WordRow kGridDefaults[] = {
    {1, 0},       // SPI off
    {3, 100},     // active power limit, %
    {4, 0},       // reactive power, %
    {5, 20000},   // power factor 1.00
    {32, 0},      // clear history: nothing asked
    {81, 5020},   // frequency derating starts at 50.20 Hz
    {82, 100},    // load speed 10.0 % per minute
    {83, 4750},   // frequency window, low: 47.50 Hz
    {84, 5150},   //                   high: 51.50 Hz
    {86, 0},      // island detection type
    {90, 20},     // user PF curve: 20 % load at PF 1.00,
    {91, 20000},  //
    {92, 50},     //   50 % at 1.00,
    {93, 20000},  //
    {94, 100},    //   100 % at 0.95 underexcited,
    {95, 500},    //
    {96, 255},    //   fourth point not in use
    {97, 20000},  //
    {98, 0},      // narrow frequency band off
    {100, 40},    // frequency-load rate
    {107, 1},     // low-voltage ride-through on
    {108, 2480},  // Q(v): V1S 248.0 V
    {109, 2530},  //       V2S 253.0 V
    {110, 2120},  //       V1L 212.0 V
    {111, 2070},  //       V2L 207.0 V
    {113, 20},    // Q(v) lock-in power, %
    {114, 2415},  // PF curve lock-in voltage 241.5 V
    {115, 2300},  //          lock-out voltage 230.0 V
    {116, 0},     // not a 6 kW system
    {117, 1},     // frequency-load control on
    {118, 5},     // Q(v) lock-out power, %
    {120, 60},    // reactive power rate, %
    {121, 150},   // LVFRT: 15.0 % ...
    {122, 150},   //        ... for 150 ms,
    {123, 300},   //        30.0 % ...
    {124, 600},   //        ... for 600 ms,
    {125, 700},   //        70.0 % ...
    {126, 1500},  //        ... for 1500 ms,
    {127, 900},   //        90.0 % ...
    {128, 3000},  //        ... for 3000 ms,
    {129, 1200},  //        high voltage 120.0 % ...
    {130, 100},   //        ... for 100 ms
    {165, 10},    // Q(v) reaction delay, s
    {166, 0},     // over-frequency derating delay, s
};

// The registers behind the grid commands, and the recall and PF mode
// registers: first and last of each run.
constexpr WordRow kGridRuns[] = {
    {0, 5}, {81, 84}, {86, 86}, {90, 100}, {107, 111}, {113, 118}, {120, 130}, {165, 166},
};

constexpr uint16_t kTotalEnergy = 4124;  // 0.1 kWh, two registers
constexpr uint32_t kTotalEnergyTenths = 187'334;

}  // namespace

bool AcceptableUnlockCode(std::string_view code) {
  if (code.size() != 6) return false;
  for (const char ch : code)
    if (ch < 0x20 || ch > 0x7E) return false;
  return true;
}

GridSettings::GridSettings(GridSettingsOptions options) : options_(std::move(options)) {}

void GridSettings::LoadDefaults(Inverter& inverter) {
  for (const WordRow& row : kGridDefaults) inverter.Set(Bank::Holding, row.reg, row.value);
  inverter.Set32(Bank::Holding, kTotalEnergy, kTotalEnergyTenths);
}

bool GridSettings::IsGridRegister(uint16_t reg) {
  for (const WordRow& run : kGridRuns)
    if (reg >= run.reg && reg <= run.value) return true;
  return false;
}

bool GridSettings::Unlocked(uint64_t nowMs) const {
  if (options_.unlockCode.empty()) return true;
  return stage_ == 4 && nowMs - lastUseMs_ <= options_.holdMs;
}

uint8_t GridSettings::Check(uint16_t reg, uint16_t value, uint64_t nowMs) const {
  if (reg == kComAddr && (value < 1 || value > 247)) return kIllegalValue;
  if (IsGridRegister(reg) && !Unlocked(nowMs)) return kIllegalValue;
  return kNoException;
}

void GridSettings::Written(Inverter& inverter, uint16_t reg, uint16_t value, uint64_t nowMs) {
  if (reg == kComAddr) inverter.address = static_cast<uint8_t>(value);
  if (reg >= kUnlockFirst && reg <= kUnlockFirst + 3) {
    inverter.holding[reg] = 0;
    if (reg == kUnlockFirst) {
      stage_ = 1;
    } else {
      const int k = reg - kUnlockFirst - 1;  // 0, 1, 2
      const std::string& code = options_.unlockCode;
      const bool right = code.size() == 6 && value == (static_cast<uint8_t>(code[2 * k]) << 8 |
                                                       static_cast<uint8_t>(code[2 * k + 1]));
      stage_ = right && stage_ == k + 1 ? stage_ + 1 : 0;
    }
    lastUseMs_ = nowMs;
  } else if (IsGridRegister(reg)) {
    lastUseMs_ = nowMs;
  }
}

void GridSettings::Install(Inverter& inverter, std::function<uint64_t()> nowMs) {
  inverter.writeCheck.push_back(
      [this, nowMs](uint16_t reg, uint16_t value) { return Check(reg, value, nowMs()); });
  inverter.afterWrite.push_back([this, &inverter, nowMs](uint16_t reg, uint16_t value) {
    Written(inverter, reg, value, nowMs());
  });
}

}  // namespace pel::sim
