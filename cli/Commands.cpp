#include "Commands.h"

namespace pel::cli {

std::span<const Command> Commands() {
  static const Command kCommands[] = {
      {"info", "[--follow]", "read the inverter's identity and live values (Device Info page)",
       RunInfo},
      {"flash", "FILE", "replace the inverter's firmware from a .mot, .hex or .bin file",
       RunFlash},
  };
  return kCommands;
}

}  // namespace pel::cli
