#include "trend/CsvLogWriter.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "text/Utf8Path.h"
#include "trend/CsvFormat.h"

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
    // A file whose last row lost its line end (it was cut short by another
    // program) gets one, so that the next row starts on a line of its own.
    std::ifstream in(file, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(size - 1));
    if (in.get() != '\n' && !Put("\r\n")) return Opened::Failed;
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
