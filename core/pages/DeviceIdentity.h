#pragma once
// Which inverter it is, as its two first holding blocks say: the texts the
// Device Info page shows of it, and what the page keeps for its live values.

#include <cstdint>
#include <string>

#include "pages/RegisterSource.h"

namespace pel {

// From holding registers 0..44.
struct DeviceIdentity {
  std::string serial;     // registers 23..27, ten characters
  std::string model;      // "D%XT%XP%XU%XM%XS%X" of registers 28 and 29
  std::string fwVersion;  // registers 9..11, five characters
  uint16_t modelWord = 0;
  uint8_t pvInputCount = 1;
};
DeviceIdentity ReadIdentity(const RegisterSource& holding);

// From holding registers 45..89, given the version read before.
struct DeviceBuild {
  std::string fwVersion;      // "AS1.0" for a CS10 build, else the version given
  std::string fwShown;        // the version with its build, "(first-second)"
  std::string modbusVersion;  // "V%.2f" of register 73
  uint16_t modbusVersionWord = 0;
};
DeviceBuild ReadBuild(const RegisterSource& holding, const std::string& fwVersion);

// How many PV inputs the inverter has, from register 44's high byte or, when
// that gives no count, from the firmware text and the model word.
uint8_t DecidePvInputCount(uint8_t register44High, const std::string& fw, uint16_t modelWord);

}  // namespace pel
