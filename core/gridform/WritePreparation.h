#pragma once
// Which fields, enable selections and mode a write of the form sends, and the
// register values it sends for them. Runs on the form data as ReadForm has
// just taken it from the screen, after the write's two reads.

#include <cstdint>
#include <vector>

#include "gridform/FormData.h"

namespace pel {

namespace formstep {
constexpr uint8_t kPrepared = 11;
constexpr uint8_t kDone = 200;
constexpr uint8_t kInputError = 201;
constexpr uint8_t kDataFail = 205;
constexpr uint8_t kReadFail = 207;
}  // namespace formstep

// Why a changed field that the form shows is not written.
enum class NotWritten : uint8_t {
  SpiOff,         // SPI is disabled
  NarrowBandOff,  // the narrow frequency band is disabled
  OtherMode,      // it belongs to a reactive-power mode that is not chosen
  NoModeFields,   // this unit takes no reactive-power mode fields
  RecordOnly,     // the record keeps it; no register of the inverter takes it
};

struct DroppedField {
  int field;
  NotWritten why;
};

// Flags and converts; returns formstep::kPrepared, or kInputError when a
// field to write holds no number or lies outside its range (every flagged
// field is still converted). ModelCode, FirmwareTag and TimeoutFactor must
// already be those of the inverter just read. `dropped`, when given, gets
// every changed field that the form shows but that is not written, in order.
uint8_t PrepareWrite(FormData& data, FormWriteState& write, uint8_t formMode,
                     std::vector<DroppedField>* dropped = nullptr);

// Model codes whose units take no reactive-power mode fields.
bool WithoutModeFields(uint32_t modelCode);

}  // namespace pel
