#pragma once
// The product-set service frames of inverters whose Modbus protocol is older
// than 2.15: short frames without address or CRC that write and read the
// serial number and the model code.
//
//   "?#~3a~b" 00 00 FF FF <10 serial characters> "#?"    write serial number
//   "?#~3y~z" <word> <0xFFFF - word> "#?"                  write model word 0 (register 28)
//   "?#~3k~l" <word> <0xFFFF - word> "#?"                  write model word 1 (register 29)
//   "?#~2S~#?"                                             read serial number
//   "?#~2D~#?"                                             read model code
//
// Words go high byte first. A write is answered "?#~3" <letter> "~OK#?", or
// "~ER#?" when its check bytes or its end are wrong. The serial read is
// answered "?#~2S~" <10 characters> "#?"; the model read "?#~2D~" followed by
// model word 0 (bytes 6-7), the firmware version (8-12), the firmware build
// (13-20), model word 1 (21-22) and "#?". An inverter with a newer protocol
// ignores the frames.

#include <cstdint>
#include <vector>

#include "Inverter.h"
#include "LineProtocol.h"

namespace pel::sim {

class ServiceFrames : public LineProtocol {
 public:
  static constexpr uint16_t kModbusVersionRegister = 73;
  static constexpr uint16_t kFirstModbusWriteVersion = 215;

  explicit ServiceFrames(Inverter& inverter) : inverter_(inverter) {}

  Result Offer(const Input& input, std::vector<uint8_t>& answer) override;
  const char* Name() const override { return "service-frames"; }

  // The unit's identity memory is write-protected: writes are acknowledged,
  // but nothing changes.
  bool locked = false;
  uint32_t frames = 0;  // frames taken

 private:
  void Answer(const uint8_t* frame, size_t length, std::vector<uint8_t>& answer);

  Inverter& inverter_;
};

// Whether the inverter takes its identity by service frames (older than 2.15).
bool UsesServiceFrames(const Inverter& inverter);

}  // namespace pel::sim
