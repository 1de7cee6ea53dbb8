#include "LiveValues.h"

#include <algorithm>
#include <cmath>

namespace pel::sim {
namespace {

// The unit's identity, as the factory programmed it. Text goes two characters
// per register, first character in the high byte.
struct TextRow {
  uint16_t reg;
  const char* text;
};
constexpr TextRow kFactoryText[] = {
    {9, "S.2.7"},        // firmware version, 5 characters (9, 10, 11 high)
    {23, "PS24A10037"},  // serial number, 10 characters
    {67, "0612"},        // firmware build, first part
    {69, "R207"},        // firmware build, second part
};

struct WordRow {
  uint16_t reg;
  uint16_t value;
};
constexpr WordRow kFactoryHolding[] = {
    {0, 1},        // on
    {2, 0},        // recall off
    {15, 0},       // LCD language
    {16, 3},       // LCD contrast
    {17, 1500},    // PV start voltage, 0.1 V
    {18, 60},      // start delay, s
    {19, 1840},    // stage 1 under-voltage, 0.1 V
    {20, 2760},    // stage 1 over-voltage
    {21, 4750},    // stage 1 under-frequency, 0.01 Hz
    {22, 5150},    // stage 1 over-frequency
    {28, 0x0031},  // model code: D3, T1
    {29, 0x1215},  // model word: P1 U2 M1 S5
    {30, 1},       // Modbus address (set from the slave address)
    {35, 1610},    // stage 2 under-voltage
    {36, 2875},    // stage 2 over-voltage
    {37, 4700},    // stage 2 under-frequency
    {38, 5200},    // stage 2 over-frequency
    {39, 1955},    // connect window, voltage low
    {40, 2530},    //                voltage high
    {41, 4990},    //                frequency low
    {42, 5010},    //                frequency high
    {44, 0x0200},  // two PV inputs
    {45, 26},      // date and time: year - 2000, month, day, hour, minute, second
    {46, 12},      {47, 18},  {48, 9},   {49, 30},  {50, 0},   {51, 1500},  // trip times, ms
    {52, 200},     {53, 200}, {54, 100}, {55, 100}, {56, 100}, {57, 100},
    {58, 100},     {73, 315},  // Modbus protocol version 3.15
    {87, 0},                   // PID model
    {88, 0},                   // PID off
    {89, 5000},                // PID voltage, 0.1 V
    {99, 0},                   // power factor mode: PF 1
    {112, 2530},               // 10-minute average voltage limit
    {119, 60},                 // restart delay, s
    {151, 1},                  // neutral present
    {163, 0},                  // PV inputs independent
    {180, 0},                  // DHCP on
    {181, 0xC0A8},             // 192.168.1.50
    {182, 0x0132},
};

// Input registers of the live readings (0.1 V, 0.1 A, 0.1 W, 0.1 VA,
// 0.01 Hz, 0.1 kWh; 32-bit values high half first).
enum : uint16_t {
  kState = 0,
  kPvVolt1 = 3,
  kPvAmp1 = 4,
  kPvWatt1 = 5,
  kPvVolt2 = 7,
  kPvAmp2 = 8,
  kPvWatt2 = 9,
  kAcWatt = 11,
  kFrequency = 13,
  kPhase = 14,  // R at 14..17, S at 18..21, T at 22..25: volt, amp, VA (2)
  kEnergyToday = 26,
  kEnergyTotal = 28,
  kTemperature = 32,
  kPvToday1 = 48,
  kPvTotal1 = 50,
  kPvToday2 = 52,
  kPvTotal2 = 54,
};

constexpr double kPeakWatt = 3000;       // per PV input, full sun
constexpr double kEfficiency = 0.976;    // AC out of DC
constexpr double kPowerFactor = 0.996;   // apparent power a little above active
constexpr double kPv2Share = 0.97;       // the second string is a little shaded
constexpr double kDcEnergyRatio = 0.97;  // AC energy as a share of PV energy

// Readings are rounded to the register's unit, as a meter's would be.
uint16_t Clamp16(double v) {
  return static_cast<uint16_t>(std::lround(std::clamp(v, 0.0, 65535.0)));
}

}  // namespace

void LoadFactoryRegisters(Inverter& inverter) {
  for (const TextRow& row : kFactoryText) inverter.SetText(Bank::Holding, row.reg, row.text);
  for (const WordRow& row : kFactoryHolding) inverter.Set(Bank::Holding, row.reg, row.value);
  inverter.Set(Bank::Holding, 30, inverter.address);
  inverter.Set(Bank::Input, kState, 1);  // Normal
  inverter.Set(Bank::Input, kTemperature, 415);
}

LiveValues::LiveValues(uint32_t seed)
    : random_(seed), pinnedHolding_(65536, false), pinnedInput_(65536, false) {}

void LiveValues::Install(Inverter& inverter, std::function<uint64_t()> nowMs) {
  Refresh(inverter, nowMs());
  inverter.beforeRead.push_back([this, &inverter, nowMs](uint8_t function, uint16_t, uint16_t) {
    if (function == 4) Refresh(inverter, nowMs());
  });
}

void LiveValues::Pin(Bank bank, uint16_t reg) {
  (bank == Bank::Holding ? pinnedHolding_ : pinnedInput_)[reg] = true;
}

bool LiveValues::Pinned(Bank bank, uint16_t reg) const {
  return (bank == Bank::Holding ? pinnedHolding_ : pinnedInput_)[reg];
}

double LiveValues::Uniform() {
  return static_cast<double>(random_()) / 4294967296.0;
}

double LiveValues::Wander(double value, double step, double low, double high) {
  value += (2 * Uniform() - 1) * step;
  return std::clamp(value, low, high);
}

void LiveValues::Put(Inverter& inverter, uint16_t reg, uint16_t value) {
  if (!Pinned(Bank::Input, reg)) inverter.Set(Bank::Input, reg, value);
}

void LiveValues::Put32(Inverter& inverter, uint16_t reg, uint32_t value) {
  Put(inverter, reg, static_cast<uint16_t>(value >> 16));
  Put(inverter, static_cast<uint16_t>(reg + 1), static_cast<uint16_t>(value & 0xFFFF));
}

void LiveValues::Refresh(Inverter& inverter, uint64_t nowMs) {
  if (!enabled) return;
  const double hours = started_ && nowMs > lastMs_ ? (nowMs - lastMs_) / 3'600'000.0 : 0.0;
  started_ = true;
  lastMs_ = nowMs;

  sun_ = Wander(sun_, 0.01, 0.35, 0.9);
  for (double& v : pvVolt_) v = Wander(v, 0.6, 330, 372);
  for (double& v : gridVolt_) v = Wander(v, 0.3, 226, 235);
  frequency_ = Wander(frequency_, 0.01, 49.95, 50.05);

  // Work in the units of the registers so that what the tool derives from
  // them (AC power against PV power) comes out as a real unit's would.
  const uint32_t pvWatt1 = static_cast<uint32_t>(kPeakWatt * sun_ * (1 + 0.01 * Uniform()) * 10);
  const uint32_t pvWatt2 = static_cast<uint32_t>(pvWatt1 * kPv2Share);
  const uint32_t dcWhole = pvWatt1 / 10 + pvWatt2 / 10;  // W
  const auto acWatt = static_cast<uint32_t>(dcWhole * kEfficiency * 10);
  const double ac = acWatt / 10.0;

  todayWh_ += ac * hours;
  totalWh_ += ac * hours;

  Put(inverter, kPvVolt1, Clamp16(pvVolt_[0] * 10));
  Put(inverter, kPvAmp1, Clamp16(pvWatt1 / pvVolt_[0]));
  Put32(inverter, kPvWatt1, pvWatt1);
  Put(inverter, kPvVolt2, Clamp16(pvVolt_[1] * 10));
  Put(inverter, kPvAmp2, Clamp16(pvWatt2 / pvVolt_[1]));
  Put32(inverter, kPvWatt2, pvWatt2);
  Put32(inverter, kAcWatt, acWatt);
  Put(inverter, kFrequency, Clamp16(frequency_ * 100));
  for (int p = 0; p < 3; ++p) {
    const double va = ac / 3 / kPowerFactor;
    const auto reg = static_cast<uint16_t>(kPhase + 4 * p);
    Put(inverter, reg, Clamp16(gridVolt_[p] * 10));
    Put(inverter, static_cast<uint16_t>(reg + 1), Clamp16(va / gridVolt_[p] * 10));
    Put32(inverter, static_cast<uint16_t>(reg + 2), static_cast<uint32_t>(std::lround(va * 10)));
  }

  // Energies in 0.1 kWh. The PV energies are the AC energies grossed up by
  // the conversion losses and shared between the inputs as their powers are.
  const auto today = static_cast<uint32_t>(todayWh_ / 100);
  const auto total = static_cast<uint32_t>(totalWh_ / 100);
  Put32(inverter, kEnergyToday, today);
  Put32(inverter, kEnergyTotal, total);
  const double share1 = 1 / (1 + kPv2Share);
  const auto pvToday = static_cast<uint32_t>(today / kDcEnergyRatio);
  const auto pvTotal = static_cast<uint32_t>(total / kDcEnergyRatio);
  const auto pvToday1 = static_cast<uint32_t>(pvToday * share1);
  const auto pvTotal1 = static_cast<uint32_t>(pvTotal * share1);
  Put32(inverter, kPvToday1, pvToday1);
  Put32(inverter, kPvToday2, pvToday - pvToday1);
  Put32(inverter, kPvTotal1, pvTotal1);
  Put32(inverter, kPvTotal2, pvTotal - pvTotal1);
}

}  // namespace pel::sim
