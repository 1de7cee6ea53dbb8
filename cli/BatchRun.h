#pragma once
// One command on many ports at once: each port's unit runs in a process of
// its own (this program again, on that port alone, with --json), so a unit
// has its own poll cycle and port and exactly the timing of a single run,
// and a fault on one unit (a port that will not open, a silent or refusing
// inverter, a pulled cable, even a crash) ends that unit alone. This process
// only starts them, shows their progress, asks once on Ctrl+C and passes it
// on to all, and sums up: a table, or one JSON object per port; the batch
// log; the certificates and snapshots named by serial number.

#include <string>
#include <vector>

#include "CliOptions.h"

namespace pel::cli {

// The port the configuration names, for a batch given no --port.
std::string ConfiguredPort();

// The commands that run on several ports.
bool RunsOnManyPorts(const std::string& command);

// `argv` is the command line as given (after the program's name), `ports`
// the ports it names, expanded. Returns the exit status: 0 when every unit
// succeeded, 1 when any failed, 2 for a usage error (before any unit ran).
int RunBatch(const std::vector<std::string>& argv, const CliOptions& options,
             const std::vector<std::string>& ports);

}  // namespace pel::cli
