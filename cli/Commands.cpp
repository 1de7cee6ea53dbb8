#include "Commands.h"

namespace pel::cli {

std::span<const Command> Commands() {
  static const Command kCommands[] = {
      {"info", "[--follow]", "read the inverter's identity and live values (Device Info page)",
       RunInfo},
      {"autotest", "", "run the protection self-test and append its report (Auto Test page)",
       RunAutoTest},
      {"productset", "[--serial S] [--model M]",
       "write and verify the serial number and model code (Product Set page)", RunProductSet},
  };
  return kCommands;
}

}  // namespace pel::cli
