/*
 * Builds the header and the unit rows of the batch log through CsvLine; both list the same eleven
 * columns, and their order must stay in step.
 */
#include "app/BatchLog.h"

#include <cstdio>

namespace pel {

std::string BatchLogHeader() {
  return CsvLine({"time", "port", "command", "serial", "model", "firmware", "checksum", "outcome",
                  "result", "steps", "seconds"});
}

std::string BatchLogRow(const BatchUnitRecord& u) {
  std::string steps;
  // {"a", "b"} becomes the one cell "a; b".
  for (const std::string& s : u.steps) steps += (steps.empty() ? "" : "; ") + s;
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%.1f", u.seconds);
  return CsvLine({u.time, u.port, u.command, u.serial, u.model, u.firmware, u.checksum, u.outcome,
                  u.result, steps, seconds});
}

}  // namespace pel
