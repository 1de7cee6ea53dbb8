#include "MultiDropLine.h"

#include <algorithm>
#include <cstdio>

namespace pel::sim {

namespace {
constexpr uint16_t kSerialRegister = 23;  // 10 characters in 23..27
}  // namespace

std::string UnitSerialNumber(uint8_t address) {
  char serial[11];
  std::snprintf(serial, sizeof serial, "PS24A2%04u", static_cast<unsigned>(address));
  return serial;
}

MultiDropLine::MultiDropLine(const SimulatorOptions& options, const std::vector<uint8_t>& addresses,
                             bool echo) {
  for (size_t i = 0; i < addresses.size(); ++i) {
    SimulatorOptions unit = options;
    unit.address = addresses[i];
    if (i > 0) {
      unit.addresslessDialogues = false;
      // Live values and faults of their own, repeatable all the same.
      unit.seed = options.seed + static_cast<uint32_t>(i);
      unit.faults = FaultPlan(options.faults.Settings(), unit.seed);
    }
    units_.push_back(std::make_unique<Simulator>(unit));
    if (i > 0)
      units_.back()->inverter().SetText(Bank::Holding, kSerialRegister,
                                        UnitSerialNumber(addresses[i]));
  }
  units_.front()->line().SetEcho(echo);
}

void MultiDropLine::FromTool(const uint8_t* bytes, size_t length, uint64_t nowMs) {
  for (auto& u : units_) u->line().FromTool(bytes, length, nowMs);
}

size_t MultiDropLine::ToTool(uint8_t* dest, size_t capacity, uint64_t nowMs) {
  // The echo comes from the first unit's line, so it leaves ahead of any
  // answer that falls due at the same moment.
  size_t n = 0;
  for (auto& u : units_) n += u->line().ToTool(dest + n, capacity - n, nowMs);
  return n;
}

void MultiDropLine::AdvanceTo(uint64_t nowMs) {
  for (auto& u : units_) u->line().AdvanceTo(nowMs);
}

uint64_t MultiDropLine::NextEventMs(bool towardTool) const {
  uint64_t next = LineProtocol::kNoTick;
  for (const auto& u : units_) next = std::min(next, u->line().NextEventMs(towardTool));
  return next;
}

bool MultiDropLine::HeldAtSplit() const {
  return std::any_of(units_.begin(), units_.end(),
                     [](const auto& u) { return u->line().HeldAtSplit(); });
}

void MultiDropLine::DiscardPending(uint64_t nowMs) {
  for (auto& u : units_) u->line().DiscardPending(nowMs);
}

void MultiDropLine::SetLog(const LineResponder::Log& log) {
  for (size_t i = 0; i < units_.size(); ++i) {
    if (!log) {
      units_[i]->line().SetLog(nullptr);
      continue;
    }
    // Each unit hears every frame; a line names who logged it.
    const std::string who = units_.size() == 1
                                ? std::string()
                                : "[" + std::to_string(units_[i]->inverter().address) + "] ";
    units_[i]->line().SetLog([log, who](const std::string& line) { log(who + line); });
  }
}

}  // namespace pel::sim
