#pragma once
// The CSV log's text: a header row naming the time and each column with its
// unit, then a row per refresh. Fields are quoted as RFC 4180 has it
// (text/Csv.h) and rows end in CR LF. Numbers are written with a dot whatever the locale, with
// as many decimals as the page shows; a value that was not read is empty.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "trend/LogColumn.h"
#include "trend/WallTime.h"

namespace pel {

inline constexpr std::string_view kCsvTimeColumn = "Time";

// "AC power (W)", or the name alone when the column has no unit.
std::string CsvColumnTitle(const LogColumn& column);
std::string CsvLogHeader(std::span<const LogColumn> columns);
std::string CsvLogRow(WallTime at, std::span<const double> values,
                      std::span<const LogColumn> columns);

// The fields of one record, quotes removed. `text` is one whole record
// without its line end; nullopt when its quotes do not close.
std::optional<std::vector<std::string>> SplitCsvRecord(std::string_view text);
// A column title back into a name and a unit ("AC power (W)").
LogColumn ParseColumnTitle(std::string_view title);

}  // namespace pel
