/*
 * Serves checked reads and writes on two register banks: range first, then the checks, where the
 * first refusal ends the call, then the hooks. The setters and Get32 skip all that, and a register
 * past the bank throws std::out_of_range.
 */
#include "Inverter.h"

namespace pel::sim {

Inverter::Inverter(size_t holdingCount, size_t inputCount)
    : holding(holdingCount, 0), input(inputCount, 0) {}

uint8_t Inverter::Read(uint8_t function, uint16_t start, uint16_t count,
                       std::vector<uint16_t>& out) {
  // Cleared first, so a refused read leaves out empty.
  out.clear();
  if (function != 3 && function != 4) return kIllegalFunction;
  const std::vector<uint16_t>& bank = function == 3 ? holding : input;
  // The sum is size_t and cannot wrap: of 4224 registers, start 4220 with count 4 passes, count 5
  // is refused.
  if (static_cast<size_t>(start) + count > bank.size()) return kIllegalAddress;
  for (const ReadCheck& check : readCheck) {
    const uint8_t code = check(function, start, count);
    if (code != kNoException) return code;
  }
  // The hooks run before the copy so that a self-test or the live values can
  // change what this very read returns.
  for (const BeforeRead& hook : beforeRead) hook(function, start, count);
  // The range was checked before the hooks ran, so they must not shrink the bank.
  out.assign(bank.begin() + start, bank.begin() + start + count);
  return kNoException;
}

uint8_t Inverter::Write(uint16_t reg, uint16_t value) {
  if (reg >= holding.size()) return kIllegalAddress;
  for (const WriteCheck& check : writeCheck) {
    const uint8_t code = check(reg, value);
    if (code != kNoException) return code;
  }
  holding[reg] = value;
  // Hooks already find the new value in holding.
  for (const AfterWrite& hook : afterWrite) hook(reg, value);
  return kNoException;
}

void Inverter::Set(Bank bank, uint16_t reg, uint16_t value) {
  Registers(bank).at(reg) = value;
}

void Inverter::Set32(Bank bank, uint16_t reg, uint32_t value) {
  Set(bank, reg, static_cast<uint16_t>(value >> 16));
  Set(bank, static_cast<uint16_t>(reg + 1), static_cast<uint16_t>(value & 0xFFFF));
}

void Inverter::SetText(Bank bank, uint16_t reg, std::string_view text) {
  // "S.2.7" at register 9 becomes 0x532E, 0x322E, 0x3700.
  for (size_t i = 0; i < text.size(); i += 2) {
    const auto high = static_cast<uint8_t>(text[i]);
    const auto low = static_cast<uint8_t>(i + 1 < text.size() ? text[i + 1] : 0);
    Set(bank, static_cast<uint16_t>(reg + i / 2), static_cast<uint16_t>(high << 8 | low));
  }
}

uint32_t Inverter::Get32(Bank bank, uint16_t reg) const {
  const std::vector<uint16_t>& r = bank == Bank::Holding ? holding : input;
  return static_cast<uint32_t>(r.at(reg)) << 16 | r.at(reg + 1u);
}

}  // namespace pel::sim
