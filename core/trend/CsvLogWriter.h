#pragma once
// A CSV log being written: one header row, then a row per refresh. Each row
// goes to the system in one write and is flushed at once, so that a program
// killed at any moment leaves every row written so far whole. A write that
// fails is reported and ends the log; the file is cut back to its last whole
// row. A log that exists already is appended to, without a second header, when
// its header is the one this log would write; another one is left alone.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "text/FileLayer.h"
#include "trend/LogColumn.h"
#include "trend/WallTime.h"

namespace pel {

class CsvLogWriter {
 public:
  enum class Opened { Created, Appended, NotRegular, OtherColumns, Failed };

  // The log's file grows through `files` (the system's unless a test's).
  explicit CsvLogWriter(FileLayer& files = SystemFileLayer()) : files_(files) {}
  ~CsvLogWriter();
  CsvLogWriter(const CsvLogWriter&) = delete;
  CsvLogWriter& operator=(const CsvLogWriter&) = delete;

  // Starts a log in the file `path` (UTF-8). On Failed, Error() holds the system's reason.
  Opened Open(const std::string& path, std::vector<LogColumn> columns);
  // Starts a log on a stream that is not ours to close (standard output).
  Opened OpenStream(std::FILE* stream, std::vector<LogColumn> columns);

  bool IsOpen() const { return file_ != nullptr; }
  const std::string& Path() const { return path_; }
  // One row; false when it could not be written whole, and then the log is
  // closed and Error() says why.
  bool Write(WallTime at, std::span<const double> values);
  void Close();
  const std::string& Error() const { return error_; }
  uint64_t RowsWritten() const { return rows_; }

 private:
  bool Put(const std::string& text);

  FileLayer& files_;
  std::unique_ptr<AppendedFile> file_;
  bool ownsFile_ = false;
  std::string path_;
  std::vector<LogColumn> columns_;
  std::string error_;
  uint64_t size_ = 0;  // bytes of whole rows in the file
  uint64_t rows_ = 0;
};

}  // namespace pel
