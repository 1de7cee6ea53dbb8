#pragma once
// Turning holding registers 0..179, as the form's read left them in
// FormRegs, into the form's fields, radios, lists and check box.

#include <cstdint>
#include <string>
#include <string_view>

#include "gridform/FormData.h"

namespace pel {

// Milliseconds per count of the trip-time registers 51..58.
int32_t TimeoutFactorFor(uint32_t modelCode, uint32_t firmwareNumber, std::string_view firmwareTag);

// A PF code shown as its magnitude ("%.2f") with its kind (1 overexcited).
struct ShownPf {
  std::string text;
  uint8_t overexcited;
};
ShownPf ShowPfCode(uint16_t code);

// The four characters of registers 69 and 70 as RxBuf bytes 51..54 of the
// answer to the block from 45 carry them.
std::string FirmwareTagOf(const uint8_t* bytes);

// Everything after SetCurveDefaults: model code, serial number, power,
// reactive-power mode, limits and trip times, enables, "6kW System".
// Registers 3 and 81 are corrected in FormRegs as they are shown.
void DecodeFormRegisters(FormData& data);

}  // namespace pel
