#pragma once
// What `--version` tells of a copy of the program: its version and the
// folders it reads and writes, so that a user can find the configuration
// file and the self-test reports. The window and the CLI say it alike.

#include <string>
#include <string_view>

#include "shell/FileLocations.h"

namespace pel {

// "pellator-cli 4.3.336\nfiles: beside the program\nconfiguration: ...\n"
std::string VersionText(std::string_view program, const FileLocations& where);

}  // namespace pel
