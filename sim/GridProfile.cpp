#include "GridProfile.h"

#include <array>

namespace pel::sim {
namespace {

// Units as the registers keep them: 0.1 V, 0.01 Hz, %, 0.1 W, power factors
// as 10000 -/+ PF x 10000 (under-/overexcited); trip times in ms, stored in
// the model's unit (`trip`).
struct ProfileRow {
  uint16_t reg;
  uint16_t vde;
  uint16_t cei;
  bool trip = false;
};

// clang-format off
constexpr ProfileRow kProfile[] = {
    {1, 0, 1},            // SPI (interface protection) enabled
    {3, 100, 100},        // active power limit, %
    {4, 0, 0},            // fixed reactive power, %
    {5, 20000, 20000},    // fixed PF 1.00
    {6, 0, 1},            // nominal power, 0.1 W: 4.6 kW / 10 kW
    {7, 46000, 34464},
    {19, 1840, 1955},     // U<   0.80 Un / 27.S1 0.85 Un
    {112, 2530, 2530},    // U>   10-minute mean 1.10 Un / 59.S1
    {35, 1610, 345},      // U<<  0.70 Un / 27.S2 0.15 Un
    {20, 2760, 2645},     // U>>  1.20 Un / 59.S2 1.15 Un
    {36, 2875, 2645},     // second over-voltage stage
    {21, 4750, 4750},     // f<   47.50 Hz / 81<.S2
    {22, 5150, 5150},     // f>   51.50 Hz / 81>.S2
    {37, 4700, 4980},     // f<2  47.00 Hz / 81<.S1 (narrow band) 49.80 Hz
    {38, 5200, 5020},     // f>2  52.00 Hz / 81>.S1 (narrow band) 50.20 Hz
    {39, 1955, 1955},     // restart between 0.85 Un ...
    {40, 2530, 2530},     //   ... and 1.10 Un,
    {41, 4990, 4990},     //   49.90 Hz ...
    {42, 5010, 5010},     //   ... and 50.10 Hz
    {51, 1500, 1500, true},  // trip time U<
    {54, 100, 3000, true},   //           U>
    {53, 200, 200, true},    //           U<<
    {52, 200, 200, true},    //           U>>
    {55, 100, 100, true},    //           f<
    {56, 100, 100, true},    //           f>
    {57, 100, 100, true},    //           f<2
    {58, 100, 100, true},    //           f>2
    {81, 5020, 5020},     // high-frequency derating from 50.20 Hz
    {90, 20, 20},         // PF curve P1: 20 % at PF 1.00
    {91, 20000, 20000},
    {92, 50, 50},         //          P2: 50 % at PF 1.00
    {93, 20000, 20000},
    {94, 100, 75},        //          P3: 100 % at 0.95 / 75 % at 0.95 underexcited
    {95, 500, 500},
    {96, 255, 100},       //          P4: not in use / 100 % at 0.90 underexcited
    {97, 20000, 1000},
    {98, 0, 1},           // narrow frequency band
    {99, 0, 3},           // reactive-power mode: PF 1 / user PF curve
    {100, 40, 24},        // derating rate 4.0 / 2.4
    {107, 1, 1},          // LVFRT
    {108, 2480, 2480},    // Q(v) V1S
    {109, 2530, 2530},    //      V2S
    {110, 2120, 2120},    //      V1L
    {111, 2070, 2070},    //      V2L
    {113, 20, 20},        // Q(v) lock-in power, %
    {114, 2415, 2415},    // curve lock-in voltage
    {115, 2300, 2300},    //       lock-out voltage
    {116, 0, 0},          // not a 6 kW system
    {117, 1, 1},          // high-frequency derating
    {118, 5, 5},          // Q(v) lock-out power, %
};
// clang-format on

constexpr uint16_t kModelCode = 43;
constexpr uint16_t kFirmwareTag = 69;  // 69, 70
constexpr uint16_t kFirmwareNumber = 73;
constexpr uint16_t kRiseProtection = 112;
constexpr uint16_t kRiseProtectionAt36 = 36;
constexpr uint16_t kDeratingStart = 81;
constexpr uint16_t kDeratingStartAt134 = 134;

constexpr uint16_t kAnyModel = 0xFFFF;

// Writes a model or a firmware does not take.
struct RefusedWrites {
  uint16_t modelCode;            // kAnyModel: by the tag alone
  const char* tag;               // nullptr: by the model code alone
  std::array<uint16_t, 3> regs;  // 0 ends the list
};
constexpr RefusedWrites kRefused[] = {
    {101, nullptr, {kDeratingStart, 0, 0}},
    {kAnyModel, "CS17", {19, 35, 39}},
};

std::string Tag(const Inverter& inverter) {
  std::string tag;
  for (int i = 0; i < 2; ++i) {
    const uint16_t r = inverter.holding[kFirmwareTag + i];
    tag += static_cast<char>(r >> 8);
    tag += static_cast<char>(r & 0xFF);
  }
  return tag;
}

bool Applies(const RefusedWrites& row, uint16_t modelCode, const std::string& tag) {
  return (row.modelCode == kAnyModel || row.modelCode == modelCode) &&
         (row.tag == nullptr || tag == row.tag);
}

}  // namespace

bool ParseGridCode(std::string_view text, GridCode& out) {
  if (text == "vde") {
    out = GridCode::Vde;
  } else if (text == "cei") {
    out = GridCode::Cei;
  } else {
    return false;
  }
  return true;
}

const char* GridCodeName(GridCode code) {
  return code == GridCode::Cei ? "CEI 0-21" : "VDE-AR-N 4105";
}

uint16_t TripTimeUnitMs(uint16_t modelCode, uint16_t firmwareNumber, std::string_view tag) {
  if (tag == "0C27" || tag == "0C28" || tag == "0C29") return 20;
  if (firmwareNumber >= 310) return 1;
  if (modelCode == 0 || modelCode == 1 || modelCode == 210 || modelCode >= 700) return 1;
  if (modelCode >= 100 && modelCode <= 199) return 10;
  return 20;
}

void LoadGridProfile(Inverter& inverter, const GridProfileOptions& options) {
  inverter.Set(Bank::Holding, kModelCode, options.modelCode);
  if (!options.firmwareTag.empty())
    inverter.SetText(Bank::Holding, kFirmwareTag, options.firmwareTag);
  const uint16_t unit =
      TripTimeUnitMs(options.modelCode, inverter.holding[kFirmwareNumber], Tag(inverter));
  for (const ProfileRow& row : kProfile) {
    const uint16_t value = options.code == GridCode::Cei ? row.cei : row.vde;
    inverter.Set(Bank::Holding, row.reg, row.trip ? static_cast<uint16_t>(value / unit) : value);
  }
  if (options.modelCode == 1 || options.modelCode == 210)
    inverter.Set(Bank::Holding, kRiseProtectionAt36, inverter.holding[kRiseProtection]);
  if (options.modelCode == 101) {
    inverter.Set(Bank::Holding, kDeratingStartAt134, inverter.holding[kDeratingStart]);
    inverter.Set(Bank::Holding, kDeratingStart, 0);
  }
}

void InstallGridProfile(Inverter& inverter) {
  // The registers as they stand decide, so a register file that sets the
  // model code or the tag gives that model's behaviour too.
  inverter.writeCheck.push_back([&inverter](uint16_t reg, uint16_t) -> uint8_t {
    const std::string tag = Tag(inverter);
    for (const RefusedWrites& row : kRefused) {
      if (!Applies(row, inverter.holding[kModelCode], tag)) continue;
      for (uint16_t refused : row.regs)
        if (refused != 0 && refused == reg) return kIllegalAddress;
    }
    return kNoException;
  });
}

}  // namespace pel::sim
