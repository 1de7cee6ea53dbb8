/*
 * Reads CSV text into rows and writes fields and rows back. The parser walks the bytes once,
 * collecting a field, then a row, then the list; one flag decides whether a comma or line break is
 * data or a separator. A row of at least one field that the writer produced parses back to the
 * same fields.
 */
#include "text/Csv.h"

namespace pel {

std::optional<std::vector<CsvRow>> ParseCsv(std::string_view text, std::string& error) {
  std::vector<CsvRow> rows;
  CsvRow row;
  std::string field;
  bool quoted = false;      // inside a quoted field
  bool rowStarted = false;  // the row has a byte of its own
  size_t line = 1;
  // Closes the last field even when it is empty, so a blank line becomes a row of one empty field.
  auto endRow = [&] {
    row.push_back(std::move(field));
    field.clear();
    rows.push_back(std::move(row));
    row.clear();
    rowStarted = false;
  };
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      if (c == '"') {
        // Looks one byte ahead: "a""b" yields a"b.
        if (i + 1 < text.size() && text[i + 1] == '"') {
          field += '"';
          ++i;
        } else {
          quoted = false;
        }
      } else {
        if (c == '\n') ++line;
        field += c;
      }
      continue;
    }
    switch (c) {
      case '"':
        quoted = true;
        rowStarted = true;
        break;
      case ',':
        row.push_back(std::move(field));
        field.clear();
        rowStarted = true;
        break;
      case '\r':
        if (i + 1 < text.size() && text[i + 1] == '\n') break;  // the LF ends the row
        field += c;
        rowStarted = true;
        break;
      case '\n':
        endRow();
        ++line;
        break;
      default:
        field += c;
        rowStarted = true;
    }
  }
  if (quoted) {
    error = "line " + std::to_string(line) + ": a quoted field is not closed";
    return std::nullopt;
  }
  // The flag keeps a final "" without a line end, where field and row are both still empty.
  if (rowStarted || !row.empty()) endRow();
  return rows;
}

std::string CsvField(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

std::string CsvLine(const CsvRow& row) {
  std::string out;
  for (size_t i = 0; i < row.size(); ++i) {
    if (i) out += ',';
    out += CsvField(row[i]);
  }
  return out + "\r\n";
}

}  // namespace pel
