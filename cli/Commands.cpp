/*
 * Holds the one table that ties a command's name to its usage text, its summary and the function
 * that runs it.
 */
#include "Commands.h"

namespace pel::cli {

// The table is static because the returned span only points into it; a plain local array would
// leave the caller with a dangling span. The string_view fields are safe to keep for the same
// reason: they refer to string literals.
std::span<const Command> Commands() {
  // Entries are filled by position: name, usage, summary, function. The first three share a type,
  // so swapping two of them still compiles. An empty usage marks a command without arguments, as
  // for `readcmd`.
  static const Command kCommands[] = {
      {"info", "[--follow] [--csv FILE|-]",
       "read the inverter's identity and live values (Device Info page); --csv logs every "
       "refresh",
       RunInfo},
      {"readcmd", "", "read back the grid settings (Read CMD page)", RunReadCmd},
      {"gridcmd", "ID [VALUE] [--recall] [--read] [--points LOAD:PF,...] | --list",
       "send a grid command or read its value (Grid CMD page)", RunGridCmd},
      {"param", "ID [VALUE | --read] | --list",
       "write or read one inverter setting (Parameter page)", RunParam},
      {"autotest", "[--pdf F]",
       "run the protection self-test and append its report (Auto Test page); --pdf writes "
       "its certificate",
       RunAutoTest},
      {"productset", "[--serial S | --from LIST] [--model M]",
       "write and verify the serial number and model code (Product Set page); --from takes "
       "each unit's serial number from a CSV list",
       RunProductSet},
      {"flash", "FILE", "replace the inverter's firmware from a .mot, .hex or .bin file", RunFlash},
      {"record", "--mode vde|cei [--read|--load F] [--write] [--save F] [--pdf F]",
       "fill, write, save and print the grid-code installation record", RunRecord},
      {"snapshot", "[--out FILE]",
       "read the identity and every setting (reads only) and print them as a table; --out also "
       "writes them to FILE as JSON",
       RunSnapshot},
      {"ports", "", "list the serial ports the system reports", RunPorts},
      {"scan", "[--from N] [--to M]",
       "find the inverters on the line: each address asked for its identity (default 1..247; "
       "asked again after a damaged answer), reads only",
       RunScan},
      {"diff", "BEFORE.json AFTER.json", "what changed between two snapshots (exit 1 if any)",
       RunDiff},
      {"site", "HOST LINKPORT --code N",
       "be the site of a remote service link: the service desk drives this inverter", RunSite},
  };
  // The span takes its length from the array, so a new entry needs no count changed.
  return kCommands;
}

}  // namespace pel::cli
