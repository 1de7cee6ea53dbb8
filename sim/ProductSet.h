#pragma once
// How the inverter takes its serial number (holding registers 23-27) and
// model code (28, 29) at the end of production. From Modbus protocol 2.15 on
// (register 73 = 215 and above) they are plain Modbus writes; older units
// refuse those writes (exception 2) and take the service frames instead
// (ServiceFrames.h). A locked unit acknowledges every write and keeps its
// identity, as a unit with write-protected identity memory does.

#include <cstdint>

#include "Inverter.h"
#include "LineResponder.h"
#include "ServiceFrames.h"

namespace pel::sim {

class ProductSet {
 public:
  void Install(Inverter& inverter, LineResponder& line);

  void SetLocked(bool locked);
  ServiceFrames* frames() { return frames_; }

 private:
  bool locked_ = false;
  ServiceFrames* frames_ = nullptr;
  uint16_t kept_ = 0;  // the value a locked unit puts back
};

}  // namespace pel::sim
