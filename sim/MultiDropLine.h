#pragma once
// Several inverters on one RS485 line, each at its own address with its own
// registers and identity, as pellator-sim --addr 1,7,42 plays them. Every
// unit hears every byte the tool sends; only the one addressed answers. The
// first unit also speaks the dialogues without an address (service frames,
// firmware loaders) and carries the adapter's echo, so that nothing on the
// line is heard twice.
//
// The calls mirror LineResponder's, so a program serves one unit or several
// the same way.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "LineResponder.h"
#include "Simulator.h"

namespace pel::sim {

// The serial number a unit at `address` is given when it is not the first
// unit of its line: the factory's pattern with the address in its last
// digits, so that every unit of a line tells itself apart.
std::string UnitSerialNumber(uint8_t address);

class MultiDropLine {
 public:
  // One unit per address, the first with `options` as they are; the others
  // with the same options at their own address and serial number. `echo`
  // makes the line repeat every byte the tool sends.
  MultiDropLine(const SimulatorOptions& options, const std::vector<uint8_t>& addresses, bool echo);

  size_t Units() const { return units_.size(); }
  Simulator& Unit(size_t i) { return *units_[i]; }
  Simulator& First() { return *units_.front(); }

  void FromTool(const uint8_t* bytes, size_t length, uint64_t nowMs);
  size_t ToTool(uint8_t* dest, size_t capacity, uint64_t nowMs);
  void AdvanceTo(uint64_t nowMs);
  uint64_t NextEventMs(bool towardTool = true) const;
  bool HeldAtSplit() const;
  // Every unit hears every byte, so each drops the same when its queue is full.
  uint64_t DroppedFromTool() const { return units_.front()->line().DroppedFromTool(); }
  void DiscardPending(uint64_t nowMs);
  void SetLog(const LineResponder::Log& log);

 private:
  std::vector<std::unique_ptr<Simulator>> units_;
};

}  // namespace pel::sim
