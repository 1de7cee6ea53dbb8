#include "Commands.h"

namespace pel::cli {

std::span<const Command> Commands() {
  static const Command kCommands[] = {
      {"info", "[--follow]", "read the inverter's identity and live values (Device Info page)",
       RunInfo},
  };
  return kCommands;
}

}  // namespace pel::cli
