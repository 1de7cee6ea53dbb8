#pragma once
// The Modbus exception codes by their standard names, for the words that tell
// a technician which refusal the inverter answered with.

#include <cstdint>
#include <string>

namespace pel {

// "illegal data address" for 2; "unknown" for a code outside the table.
const char* ExceptionName(uint8_t code);
// "exception 2 (illegal data address)"
std::string DescribeException(uint8_t code);

}  // namespace pel
