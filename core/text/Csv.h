#pragma once
// Comma-separated values as RFC 4180 has them: a field that holds a comma, a
// quote or a line break is quoted, a quote inside doubled. The production
// lists and logs are read and written through these, so that a spreadsheet
// and the tool agree on every cell.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pel {

using CsvRow = std::vector<std::string>;

// The rows of `text` (CR LF or LF line ends; a last line without its end is
// a row too, an empty last line is none). Empty when a quoted field is not
// closed; `error` then says where.
std::optional<std::vector<CsvRow>> ParseCsv(std::string_view text, std::string& error);

// One field, quoted only where it must be.
std::string CsvField(std::string_view text);
// One row with its CR LF.
std::string CsvLine(const CsvRow& row);

}  // namespace pel
