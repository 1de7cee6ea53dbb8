/*
 * Turns the text of a CSV log into a filled TrendStore, or into the reason why it can't.
 * ReadCsvLog loads the file and hands its bytes to ParseCsvLog, which has Records cut the text at
 * line ends outside quotes, takes the columns from the first record and appends one refresh per
 * later row. The decimals are gathered on the way and set on the store at the end. The store is
 * handed out only with Result::Ok.
 */
#include "trend/CsvLogReader.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <fstream>
#include <sstream>
#include <system_error>
#include <vector>

#include "text/Utf8Path.h"
#include "trend/CsvFormat.h"
#include "trend/WallTime.h"

namespace pel {
namespace {

struct Record {
  std::string_view text;  // without its line end
  size_t line;            // where it starts, from 1
  bool ended;             // it has its line end
};

// The records of the text; a line break inside quotes belongs to its field.
std::vector<Record> Records(std::string_view text) {
  std::vector<Record> records;
  size_t start = 0, line = 1, startLine = 1;
  bool quoted = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // A doubled quote inside a quoted field flips this twice and so leaves it as it was. A quote
    // left open makes the rest of the text one unended record.
    if (c == '"') quoted = !quoted;
    if (c != '\n') continue;
    ++line;
    if (quoted) continue;
    size_t end = i;
    if (end > start && text[end - 1] == '\r') --end;
    records.push_back({text.substr(start, end - start), startLine, true});
    start = i + 1;
    startLine = line;
  }
  if (start < text.size()) records.push_back({text.substr(start), startLine, false});
  return records;
}

int DecimalsOf(std::string_view number) {
  const size_t dot = number.find('.');
  return dot == std::string_view::npos ? 0 : static_cast<int>(number.size() - dot - 1);
}

}  // namespace

CsvLogContent ParseCsvLog(std::string_view text, size_t mostRows) {
  CsvLogContent out;
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);  // a byte order mark
  const std::vector<Record> records = Records(text);
  if (records.empty()) {
    out.result = CsvLogContent::Result::NotALog;
    return out;
  }
  const auto header = SplitCsvRecord(records[0].text);
  if (!header || header->size() < 2 || (*header)[0] != kCsvTimeColumn) {
    out.result = CsvLogContent::Result::NotALog;
    return out;
  }
  std::vector<LogColumn> columns;
  for (size_t i = 1; i < header->size(); ++i) columns.push_back(ParseColumnTitle((*header)[i]));
  const size_t rows = records.size() - 1;

  // Blank lines count here too, so the capacity may exceed the rows stored. With more rows than
  // mostRows the ring drops the oldest.
  auto store = std::make_unique<TrendStore>(columns, std::max<size_t>(1, std::min(rows, mostRows)));
  std::vector<double> values(columns.size());
  std::vector<int> decimals(columns.size(), 0);
  for (size_t r = 1; r < records.size(); ++r) {
    const Record& rec = records[r];
    const bool last = r + 1 == records.size();
    if (rec.text.empty() && rec.ended) continue;  // a blank line
    const auto fields = SplitCsvRecord(rec.text);
    std::optional<WallTime> at;
    bool ok = fields && fields->size() == header->size() && (at = ParseIso8601((*fields)[0]));
    for (size_t c = 0; ok && c < columns.size(); ++c) {
      const std::string& f = (*fields)[c + 1];
      if (f.empty()) {
        values[c] = kNotRead;
        continue;
      }
      const char* begin = f.data();
      const char* end = f.data() + f.size();
      // std::from_chars refuses a leading plus sign.
      if (*begin == '+') ++begin;
      const auto [stop, error] = std::from_chars(begin, end, values[c]);
      // The whole field must be a number: "12x" stops at the x and is refused.
      ok = error == std::errc{} && stop == end;
      if (ok) decimals[c] = std::max(decimals[c], std::min(DecimalsOf(f), 6));
    }
    if (!ok) {
      // TailToKeep in the writer adds a line end before it parses a row, so a cut row comes out
      // there as BadRow instead of being skipped here.
      if (last && !rec.ended) break;  // cut short while it was written
      out.result = CsvLogContent::Result::BadRow;
      out.line = rec.line;
      return out;
    }
    store->Append(at->unixMs, values);
    store->SetOffsetMinutes(at->offsetMinutes);
  }
  for (size_t c = 0; c < columns.size(); ++c) store->SetDecimals(c, decimals[c]);
  out.result = CsvLogContent::Result::Ok;
  out.store = std::move(store);
  return out;
}

CsvLogContent ReadCsvLog(const std::string& path, size_t mostRows) {
  std::ifstream in(PathFromUtf8(path), std::ios::binary);
  if (!in) {
    CsvLogContent out;
    out.reason = std::generic_category().message(errno != 0 ? errno : ENOENT);
    return out;
  }
  std::ostringstream text;
  // An empty file inserts nothing and sets the fail bit of `text`; the empty string then parses as
  // NotALog.
  text << in.rdbuf();
  return ParseCsvLog(text.str(), mostRows);
}

}  // namespace pel
