#pragma once
// The fields of the grid-code form: which inverter register each one holds,
// how a typed number becomes the register value, how a read value is shown,
// and the captions the CLI and the printed record give it.

#include <cstdint>
#include <span>
#include <string>

#include "gridform/FormTemplate.h"
#include "text/Texts.h"

namespace pel {

constexpr int kFieldCount = 50;     // FieldText entries; 45..49 have no control
constexpr int kFieldControls = 45;  // edits 3200..3244

// How a read puts a register into its field. Special: the read sequence
// fills it by its own rule (serial number, the clamped power limit, the
// fields of the reactive-power modes, the kW value).
enum class FieldShown : uint8_t { None, Special, Int, Tenths, Hundredths, TripTime };

struct TextRef {
  FormTextArray array = FormTextArray::None;
  int8_t index = -1;
};

struct FieldRow {
  int16_t reg;        // -1: the field is never written
  int16_t regModel1;  // the register on units with model code 1 or 210, -1: the same
  float scale;        // typed number x scale = register value
  int32_t min, max;   // of the scaled value
  FieldShown shown;
  bool cei;       // CEI 0-21 only: hidden and never written by the VDE-AR-N 4105 form
  TextRef group;  // the caption of the line or block the field stands in
  TextRef label;  // the field's own caption
};

std::span<const FieldRow, kFieldCount> FieldMap();

bool TakesModelRegister(uint32_t modelCode);  // model codes 1 and 210
// The register that field i is written to on a unit of `modelCode`.
int FieldRegister(int field, uint32_t modelCode);

// "Voltage (V): more than" and the like; empty for the fields without one.
std::string FieldCaption(const Texts& texts, int field);
const std::string& TextOf(const Texts& texts, TextRef ref);

}  // namespace pel
