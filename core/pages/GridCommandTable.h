#pragma once
// The grid commands: which registers each one writes and how its value is read.

#include <array>
#include <cstdint>

namespace pel {

enum class GridValueType : uint8_t {
  None = 0,
  Switch = 1,
  Percent = 2,
  PowerFactor = 3,
  TenthsTo500 = 4,
  PfCurve = 5,
  ChangePassword = 6,
  Integer = 7,
  Tenths = 8,
  Hundredths = 9,
  TenthsTo100 = 10,
  // The frequency-load rate: the inverter holds it in tenths of a percent,
  // as Read CMD and the record form show it; a whole 0..100 is 0.0..10.0.
  TenthsTo10 = 11,
};

struct GridCommand {
  uint8_t registerCount;
  uint16_t firstRegister;
  uint8_t recall;       // 1: the recall register is written first
  uint8_t pfModeAfter;  // 1: the PF mode register is written afterwards
  uint8_t pfMode;       // the mode written then
  GridValueType type;
  uint8_t valueEdit;    // 1: the value edit is shown
  uint8_t readOffered;  // not 0: "Read" is offered
  // 1: the recall box ("Autostart Enable") rides in the value's high byte.
  uint8_t recallByte;
  uint16_t percentTop;    // Percent: the highest value taken
  uint16_t alsoAccepted;  // Percent: a value taken beyond the top (0: none)
  int8_t pfSign;          // PowerFactor: -1 under-, +1 overexcited
  // The unit of the value as it is typed and shown; empty for a switch, a
  // power factor and the values the inverter takes as plain counts.
  const char* unit;
};

constexpr int kGridCommandCount = 43;
extern const std::array<GridCommand, kGridCommandCount> kGridCommands;
// Which commands are listed; the password change (13) is not.
extern const std::array<uint8_t, kGridCommandCount> GridCmdEnabled;

constexpr uint16_t kRecallRegister = 2;
constexpr uint16_t kPfModeRegister = 99;
constexpr uint16_t kUnlockRegister = 135;  // 135..138

}  // namespace pel
