#pragma once
// Which fields, enable selections and mode a write of the form sends, and the
// register values it sends for them. Runs on the form data as ReadForm has
// just taken it from the screen, after the write's two reads.

#include <cstdint>

#include "gridform/FormData.h"

namespace pel {

namespace formstep {
constexpr uint8_t kPrepared = 11;
constexpr uint8_t kDone = 200;
constexpr uint8_t kInputError = 201;
constexpr uint8_t kDataFail = 205;
constexpr uint8_t kReadFail = 207;
}  // namespace formstep

// Flags and converts; returns formstep::kPrepared, or kInputError when a
// field to write holds no number or lies outside its range (every flagged
// field is still converted). ModelCode, FirmwareTag and TimeoutFactor must
// already be those of the inverter just read.
uint8_t PrepareWrite(FormData& data, FormWriteState& write, uint8_t formMode);

// Model codes whose units take no reactive-power mode fields.
bool WithoutModeFields(uint32_t modelCode);

}  // namespace pel
