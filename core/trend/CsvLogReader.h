#pragma once
// Reads a CSV log that this tool wrote (the window or the command line) back
// into a trend store: the header gives the columns, each row a time and its
// values. A damaged row is refused with its line number rather than guessed
// at; only a last row cut short without its line end (a program killed while
// it wrote) is left out quietly.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "trend/TrendStore.h"

namespace pel {

struct CsvLogContent {
  enum class Result { Ok, Unreadable, NotALog, BadRow };
  Result result = Result::Unreadable;
  std::string reason;  // the system's, for Unreadable
  size_t line = 0;     // the damaged row's line, for BadRow
  std::unique_ptr<TrendStore> store;
};

// A log with more rows than `mostRows` keeps its newest rows.
CsvLogContent ParseCsvLog(std::string_view text, size_t mostRows = 4 * TrendStore::kDayCapacity);
CsvLogContent ReadCsvLog(const std::string& path, size_t mostRows = 4 * TrendStore::kDayCapacity);

}  // namespace pel
