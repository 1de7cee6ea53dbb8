#pragma once
// The ports of a command: each --port as given, or the devices a pattern
// such as /dev/ttyUSB* matches, in name order, each port once.

#include <string>
#include <vector>

namespace pel::cli {

// False with `error` when a pattern matches no device.
bool ExpandPorts(const std::vector<std::string>& given, std::vector<std::string>& ports,
                 std::string& error);

}  // namespace pel::cli
