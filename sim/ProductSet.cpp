/*
 * Hooks the identity registers into the inverter's write path: the check refuses a write or notes
 * the old value, and the hook after the write restores that value when locked. Both hooks capture
 * this object, so it must outlive their use.
 */
#include "ProductSet.h"

#include <memory>

namespace pel::sim {
namespace {

constexpr uint16_t kFirstIdentityRegister = 23;  // serial 23..27, model 28, 29
constexpr uint16_t kLastIdentityRegister = 29;

bool Identity(uint16_t reg) {
  return reg >= kFirstIdentityRegister && reg <= kLastIdentityRegister;
}

}  // namespace

void ProductSet::Install(Inverter& inverter, LineResponder& line) {
  frames_ = &line.Add(std::make_unique<ServiceFrames>(inverter));
  inverter.writeCheck.push_back([this, &inverter](uint16_t reg, uint16_t) -> uint8_t {
    if (!Identity(reg)) return kNoException;
    if (UsesServiceFrames(inverter)) return kIllegalAddress;
    // Noted even when unlocked; only the hook after the write looks at locked_.
    kept_ = inverter.holding[reg];
    return kNoException;
  });
  inverter.afterWrite.push_back([this, &inverter](uint16_t reg, uint16_t) {
    if (Identity(reg) && locked_) inverter.Set(Bank::Holding, reg, kept_);
  });
}

void ProductSet::SetLocked(bool locked) {
  locked_ = locked;
  if (frames_) frames_->locked = locked;
}

}  // namespace pel::sim
