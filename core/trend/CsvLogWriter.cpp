#include "trend/CsvLogWriter.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "text/Utf8Path.h"
#include "trend/CsvFormat.h"
#include "trend/CsvLogReader.h"

namespace pel {
namespace {

std::string SystemReason(int error) {
  return std::generic_category().message(error);
}

// The first line of the file without its line end.
std::string FirstLine(const std::string& path) {
  std::ifstream in(PathFromUtf8(path), std::ios::binary);
  std::string line;
  std::getline(in, line);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

// What of a log that exists is kept when rows are added to it. A last line
// without its line end is ended when it is a whole row (a spreadsheet may save
// it so), and taken off when it is a row cut short (another program's crash, a
// disk that filled up): rows written after it would leave it in the middle of
// the log, where a reader takes it for damage and refuses the whole file.
struct KeptTail {
  uint64_t size;
  bool needsLineEnd;
};

KeptTail TailToKeep(const std::filesystem::path& file, uint64_t size,
                    std::span<const LogColumn> columns) {
  // The longest row there is, with room to spare.
  constexpr uint64_t kLookBack = 1 << 16;
  std::ifstream in(file, std::ios::binary);
  const uint64_t back = std::min<uint64_t>(size, kLookBack);
  std::string text(back, '\0');
  in.seekg(static_cast<std::streamoff>(size - back));
  if (!in.read(text.data(), static_cast<std::streamsize>(back)) || text.back() == '\n')
    return {size, false};
  const size_t lineEnd = text.rfind('\n');
  if (lineEnd == std::string::npos) return {size, true};  // the header alone, or a huge line
  const std::string last = text.substr(lineEnd + 1);
  const CsvLogContent row = ParseCsvLog(CsvLogHeader(columns) + last + "\r\n");
  if (row.result == CsvLogContent::Result::Ok && row.store->Size() == 1) return {size, true};
  return {size - last.size(), false};
}

}  // namespace

CsvLogWriter::~CsvLogWriter() {
  Close();
}

CsvLogWriter::Opened CsvLogWriter::Open(const std::string& path, std::vector<LogColumn> columns) {
  Close();
  error_.clear();
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path file = PathFromUtf8(path);
  const fs::file_status status = fs::status(file, ec);
  const bool exists = !ec && fs::exists(status);
  if (exists && !fs::is_regular_file(status)) return Opened::NotRegular;
  uint64_t size = 0;
  if (exists) {
    size = fs::file_size(file, ec);
    if (ec) {
      error_ = ec.message();
      return Opened::Failed;
    }
  }
  if (size > 0 && FirstLine(path) + "\r\n" != CsvLogHeader(columns)) return Opened::OtherColumns;
  const KeptTail tail = size > 0 ? TailToKeep(file, size, columns) : KeptTail{0, false};
  if (tail.size < size) {
    fs::resize_file(file, tail.size, ec);
    if (ec) {
      error_ = ec.message();
      return Opened::Failed;
    }
    size = tail.size;
  }

  int error = 0;
  file_ = files_.OpenToAppend(path, error);
  if (!file_) {
    error_ = SystemReason(error);
    return Opened::Failed;
  }
  ownsFile_ = true;
  path_ = path;
  columns_ = std::move(columns);
  size_ = size;
  rows_ = 0;
  if (size > 0) {
    // The next row starts on a line of its own.
    if (tail.needsLineEnd && !Put("\r\n")) return Opened::Failed;
    return Opened::Appended;
  }
  if (!Put(CsvLogHeader(columns_))) return Opened::Failed;
  return Opened::Created;
}

CsvLogWriter::Opened CsvLogWriter::OpenStream(std::FILE* stream, std::vector<LogColumn> columns) {
  Close();
  error_.clear();
  file_ = AppendedStream(stream);
  ownsFile_ = false;
  path_.assign(1, '-');
  columns_ = std::move(columns);
  size_ = 0;
  rows_ = 0;
  if (!Put(CsvLogHeader(columns_))) return Opened::Failed;
  return Opened::Created;
}

bool CsvLogWriter::Put(const std::string& text) {
  if (!file_) return false;
  int error = 0;
  if (file_->Write(text.data(), text.size(), error) && file_->Flush(error)) {
    size_ += text.size();
    return true;
  }
  error_ = SystemReason(error != 0 ? error : EIO);
  int ignored = 0;
  file_->Close(ignored);
  file_.reset();
  if (ownsFile_) {
    // What part of the row reached the disk is cut off again.
    std::error_code ec;
    std::filesystem::resize_file(PathFromUtf8(path_), size_, ec);
  }
  return false;
}

bool CsvLogWriter::Write(WallTime at, std::span<const double> values) {
  if (!Put(CsvLogRow(at, values, columns_))) return false;
  ++rows_;
  return true;
}

void CsvLogWriter::Close() {
  if (!file_) return;
  int ignored = 0;  // every row was flushed when it was written
  file_->Close(ignored);
  file_.reset();
}

}  // namespace pel
