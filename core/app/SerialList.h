#pragma once
// The serial numbers and model codes a production batch programs, from a CSV
// list with a header row. The header says how the list is read:
//  - a "port" column: each row names the port whose unit gets its codes;
//  - a "used" column: the next rows whose "used" cell is empty go to the
//    ports in order, and are marked used (when and on which port) before any
//    unit is programmed, so that a number is never given twice, not after a
//    crash, not to a second station working from the same list;
//  - otherwise the rows go to the ports in order.
// A "serial" column is needed; a "model" column is optional (no model code
// is written where it is missing or empty). Column names ignore case and
// blanks around them.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/Csv.h"

namespace pel {

struct UnitCodes {
  std::string serial;
  std::string model;  // empty: left as the unit holds it
};

enum class SerialListLayout { ByPort, NextFree, InOrder };

struct SerialList {
  SerialListLayout layout = SerialListLayout::InOrder;
  std::vector<CsvRow> rows;  // the header first
  int portColumn = -1;
  int serialColumn = -1;
  int modelColumn = -1;
  int usedColumn = -1;
};

// Reads the list; empty with `error` saying why (no header, no serial
// column, a serial number twice, a port twice, a cell not closed).
std::optional<SerialList> ParseSerialList(std::string_view text, std::string& error);

// The codes of each of `ports`, in their order. For a NextFree list the rows
// taken are marked with `stamp` and the port, in `list`. False with `error`
// when the list cannot give every port its codes (nothing is marked then).
bool AssignUnitCodes(SerialList& list, const std::vector<std::string>& ports,
                     const std::string& stamp, std::vector<UnitCodes>& codes, std::string& error);

// The list as CSV again, the marks included.
std::string SerialListText(const SerialList& list);

}  // namespace pel
