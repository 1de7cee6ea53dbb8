#pragma once
// The inverter's Modbus RTU slave: read holding registers (3), read input
// registers (4) and write single register (6) at the inverter's address.
// Writes to the broadcast address 0 are applied without an answer; any other
// function gets exception 1, a range outside the banks exception 2, a read of
// 0 or more than 125 registers exception 3. A frame with a wrong CRC, or one
// for another slave, goes unanswered; a whole request of functions 1..6 for
// another slave is taken off the line at once, as the slaves of a shared line
// each hear it end.

#include <cstdint>
#include <vector>

#include "Inverter.h"
#include "LineProtocol.h"

namespace pel::sim {

class ModbusSlave : public LineProtocol {
 public:
  explicit ModbusSlave(Inverter& inverter) : inverter_(inverter) {}

  Result Offer(const Input& input, std::vector<uint8_t>& answer) override;
  const char* Name() const override { return "modbus"; }

  // Answers one whole request frame (CRC included) as the slave would;
  // returns false when it goes unanswered. For features that see a Modbus
  // frame inside their own dialogue.
  bool Answer(const uint8_t* frame, size_t length, std::vector<uint8_t>& answer);

  uint32_t requests = 0;  // frames taken, answered or not (broadcast)

 private:
  Inverter& inverter_;
};

// Appends the CRC-16/MODBUS of the bytes already in frame, low byte first.
void AppendCrc(std::vector<uint8_t>& frame);

}  // namespace pel::sim
