/*
 * Writes the CSV log's header and rows, and takes records and column titles apart again when read.
 * Header and rows follow the order of the same columns, so a value belongs to its column by
 * position alone.
 */
#include "trend/CsvFormat.h"

#include <charconv>

#include "text/Csv.h"

namespace pel {

std::string CsvColumnTitle(const LogColumn& column) {
  return column.unit.empty() ? column.name : column.name + " (" + column.unit + ")";
}

std::string CsvLogHeader(std::span<const LogColumn> columns) {
  std::string row = CsvField(kCsvTimeColumn);
  for (const LogColumn& c : columns) row += "," + CsvField(CsvColumnTitle(c));
  return row + "\r\n";
}

std::string CsvLogRow(WallTime at, std::span<const double> values,
                      std::span<const LogColumn> columns) {
  std::string row = FormatIso8601(at);
  for (size_t i = 0; i < columns.size(); ++i) {
    row += ',';
    const double v = i < values.size() ? values[i] : kNotRead;
    // The comma is already written, so a value not read leaves an empty field and the later ones
    // stay in their columns.
    if (!IsRead(v)) continue;
    char number[64];
    const auto [end, error] = std::to_chars(number, number + sizeof number, v,
                                            std::chars_format::fixed, columns[i].decimals);
    if (error == std::errc{}) row.append(number, end);
  }
  return row + "\r\n";
}

std::optional<std::vector<std::string>> SplitCsvRecord(std::string_view text) {
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      if (c != '"') {
        fields.back() += c;
      } else if (i + 1 < text.size() && text[i + 1] == '"') {
        // Inside quotes a doubled quote stands for one, and commas are plain text: "a,""b""" gives
        // the single field a,"b".
        fields.back() += '"';
        ++i;
      } else {
        quoted = false;
      }
    } else if (c == ',') {
      fields.emplace_back();
    } else if (c == '"') {
      quoted = true;
    } else {
      fields.back() += c;
    }
  }
  if (quoted) return std::nullopt;
  return fields;
}

LogColumn ParseColumnTitle(std::string_view title) {
  LogColumn column;
  const size_t open = title.rfind(" (");
  // The last " (" counts, so "Power (east) (W)" gives the name "Power (east)" and the unit "W".
  // Empty brackets, as in "Power ()", stay part of the name.
  if (open != std::string_view::npos && title.size() > open + 3 && title.back() == ')') {
    column.name = std::string(title.substr(0, open));
    column.unit = std::string(title.substr(open + 2, title.size() - open - 3));
  } else {
    column.name = std::string(title);
  }
  return column;
}

}  // namespace pel
