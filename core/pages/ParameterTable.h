#pragma once
// The inverter settings of the Parameter page: where each one lives, how its
// value is written and which raw values the inverter accepts.

#include <array>
#include <cstdint>

namespace pel {

enum class ParamType : uint8_t {
  Integer,
  Tenths,      // the register holds the value x 10
  Hundredths,  // the register holds the value x 100
  DateTime,    // six registers: year - 2000, month, day, hour, minute, second
  Tenths32,    // the value x 10 in two registers, high half first; never read back
  IpAddress,   // two registers: (byte 1, byte 2), (byte 3, byte 4)
};

struct ParameterRow {
  uint16_t firstRegister;
  uint8_t registerCount;
  ParamType type;
  // Bounds of the first register's raw value, both inclusive.
  uint32_t lowest;
  uint32_t highest;
  // 1: "Read" is offered; the total energy can only be set.
  uint8_t readable;
  // 1: the value is the inverter's new slave address.
  uint8_t address;
  // The unit of the value as it is typed and shown; empty where the
  // inverter takes a plain count or a code.
  const char* unit;
};

constexpr int kParameterCount = 37;
extern const std::array<ParameterRow, kParameterCount> kParameters;
// Which settings are listed.
extern const std::array<uint8_t, kParameterCount> ParamEnabled;

}  // namespace pel
