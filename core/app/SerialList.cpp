/*
 * Reads a CSV list of serial numbers, hands them out to the ports of a batch and turns the list
 * back into CSV. ParseSerialList checks the whole list and derives its layout from the header;
 * AssignUnitCodes relies on those column indexes and on row 0 being the header. In the NextFree
 * layout it also marks the rows it takes, so SerialListText has to be called after it to carry the
 * marks. Failures put their reason in `error`.
 */
#include "app/SerialList.h"

#include <algorithm>
#include <cctype>
#include <set>

namespace pel {
namespace {

std::string Trimmed(std::string_view s) {
  size_t a = 0, b = s.size();
  while (a < b && (s[a] == ' ' || s[a] == '\t')) ++a;
  while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t')) --b;
  return std::string(s.substr(a, b - a));
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// A negative column (one the header lacks) and a row shorter than the header both give an empty
// text.
std::string Cell(const CsvRow& row, int column) {
  if (column < 0 || static_cast<size_t>(column) >= row.size()) return {};
  return Trimmed(row[static_cast<size_t>(column)]);
}

bool Blank(const CsvRow& row) {
  return std::all_of(row.begin(), row.end(),
                     [](const std::string& c) { return Trimmed(c).empty(); });
}

}  // namespace

std::optional<SerialList> ParseSerialList(std::string_view text, std::string& error) {
  auto rows = ParseCsv(text, error);
  if (!rows) return std::nullopt;
  // A spreadsheet leaves empty rows at the end; they stand for nothing.
  while (!rows->empty() && Blank(rows->back())) rows->pop_back();
  if (rows->empty()) {
    error = "the list is empty: it needs a header row such as serial,model";
    return std::nullopt;
  }
  SerialList list;
  const CsvRow& header = rows->front();
  for (size_t c = 0; c < header.size(); ++c) {
    const std::string name = Lower(Trimmed(header[c]));
    // Points at the index this header name sets; names other than these four are ignored, and an
    // index already set means a duplicate.
    int* column = name == "port"     ? &list.portColumn
                  : name == "serial" ? &list.serialColumn
                  : name == "model"  ? &list.modelColumn
                  : name == "used"   ? &list.usedColumn
                                     : nullptr;
    if (!column) continue;
    if (*column >= 0) {
      error = "the header names the column \"" + name + "\" twice";
      return std::nullopt;
    }
    *column = static_cast<int>(c);
  }
  if (list.serialColumn < 0) {
    error = "the header has no \"serial\" column";
    return std::nullopt;
  }
  if (list.portColumn >= 0 && list.usedColumn >= 0) {
    error = "a list has either a \"port\" or a \"used\" column, not both";
    return std::nullopt;
  }
  list.layout = list.portColumn >= 0   ? SerialListLayout::ByPort
                : list.usedColumn >= 0 ? SerialListLayout::NextFree
                                       : SerialListLayout::InOrder;
  std::set<std::string> serials, ports;
  for (size_t r = 1; r < rows->size(); ++r) {
    const CsvRow& row = (*rows)[r];
    if (Blank(row)) continue;
    // Counted from 1 with the header as row 1, so r = 1 is reported as "row 2".
    const std::string where = "row " + std::to_string(r + 1);
    const std::string serial = Cell(row, list.serialColumn);
    if (serial.empty()) {
      error = where + ": no serial number";
      return std::nullopt;
    }
    if (!serials.insert(serial).second) {
      error = where + ": the serial number " + serial + " stands in the list twice";
      return std::nullopt;
    }
    if (list.layout == SerialListLayout::ByPort) {
      const std::string port = Cell(row, list.portColumn);
      if (port.empty() || !ports.insert(port).second) {
        error = where + (port.empty() ? ": no port" : ": the port " + port + " stands twice");
        return std::nullopt;
      }
    }
  }
  list.rows = std::move(*rows);
  return list;
}

// Picks the rows first, in `taken`, one for each port in the order of `ports`, and changes the
// list only when there are enough, so a failure leaves it as it was.
bool AssignUnitCodes(SerialList& list, const std::vector<std::string>& ports,
                     const std::string& stamp, std::vector<UnitCodes>& codes, std::string& error) {
  codes.clear();
  std::vector<size_t> taken;
  for (size_t r = 1; r < list.rows.size() && taken.size() < ports.size(); ++r) {
    const CsvRow& row = list.rows[r];
    if (Blank(row)) continue;
    if (list.layout == SerialListLayout::NextFree && !Cell(row, list.usedColumn).empty()) continue;
    if (list.layout == SerialListLayout::ByPort) break;  // found by port below
    taken.push_back(r);
  }
  if (list.layout == SerialListLayout::ByPort) {
    for (const std::string& port : ports) {
      // 0 is the header's row and can therefore mean "not found".
      size_t found = 0;
      for (size_t r = 1; r < list.rows.size() && !found; ++r)
        if (Cell(list.rows[r], list.portColumn) == port) found = r;
      if (!found) {
        error = "the list has no row for the port " + port;
        return false;
      }
      taken.push_back(found);
    }
  }
  // Two free rows for three ports give "the list has 2 free serial numbers for 3 ports".
  if (taken.size() < ports.size()) {
    error = "the list has " + std::to_string(taken.size()) +
            (list.layout == SerialListLayout::NextFree ? " free" : "") + " serial number" +
            (taken.size() == 1 ? "" : "s") + " for " + std::to_string(ports.size()) + " ports";
    return false;
  }
  for (size_t u = 0; u < ports.size(); ++u) {
    CsvRow& row = list.rows[taken[u]];
    codes.push_back({Cell(row, list.serialColumn), Cell(row, list.modelColumn)});
    if (list.layout != SerialListLayout::NextFree) continue;
    const size_t used = static_cast<size_t>(list.usedColumn);
    // A row may end before the used column: with that column at index 2, a row of one cell grows
    // to three.
    if (row.size() <= used) row.resize(used + 1);
    row[used] = stamp + " " + ports[u];
  }
  return true;
}

// Writes blank rows in the middle and columns with other names back too, as list.rows keeps them.
std::string SerialListText(const SerialList& list) {
  std::string out;
  for (const CsvRow& row : list.rows) out += CsvLine(row);
  return out;
}

}  // namespace pel
