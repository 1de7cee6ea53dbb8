#pragma once
// The log of a production batch: one CSV row per unit, appended to one file
// that grows over the batches of a station (and of several stations).

#include <string>
#include <vector>

#include "text/Csv.h"

namespace pel {

struct BatchUnitRecord {
  std::string time;  // ISO 8601 with the offset, when the unit ended
  std::string port;
  std::string command;  // flash, autotest, productset, snapshot or info
  std::string serial;   // as the unit reported it or was given it; empty when unknown
  std::string model;
  std::string firmware;            // the firmware file of a flash, else empty
  std::string checksum;            // its checksum as the transfer sends it ("0x3C"), else empty
  std::string outcome;             // "ok" or "failed"
  std::string result;              // the unit's own result text ("Update OK", "COM Open Fail")
  std::vector<std::string> steps;  // each step's outcome where the command has steps
  double seconds = 0;
};

// The header row, with its CR LF.
std::string BatchLogHeader();
// The unit's row, with its CR LF.
std::string BatchLogRow(const BatchUnitRecord& unit);

}  // namespace pel
