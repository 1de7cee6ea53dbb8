#include "trend/CsvLogWriter.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "trend/CsvFormat.h"

namespace pel {
namespace {

// A row of the log is a few hundred bytes; the stream's buffer must hold a
// whole one, so that the flush hands it to the system in one write.
constexpr size_t kBuffer = 1 << 16;

std::string SystemReason(int error) {
  return std::generic_category().message(error);
}

// The first line of the file without its line end.
std::string FirstLine(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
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
  const fs::file_status status = fs::status(path, ec);
  const bool exists = !ec && fs::exists(status);
  if (exists && !fs::is_regular_file(status)) return Opened::NotRegular;
  uint64_t size = 0;
  if (exists) {
    size = fs::file_size(path, ec);
    if (ec) {
      error_ = ec.message();
      return Opened::Failed;
    }
  }
  if (size > 0 && FirstLine(path) + "\r\n" != CsvLogHeader(columns)) return Opened::OtherColumns;

  std::FILE* file = std::fopen(path.c_str(), "ab");
  if (!file) {
    error_ = SystemReason(errno);
    return Opened::Failed;
  }
  std::setvbuf(file, nullptr, _IOFBF, kBuffer);
  file_ = file;
  ownsFile_ = true;
  path_ = path;
  columns_ = std::move(columns);
  size_ = size;
  rows_ = 0;
  if (size > 0) {
    // A file whose last row lost its line end (it was cut short by another
    // program) gets one, so that the next row starts on a line of its own.
    std::ifstream in(path, std::ios::binary);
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
  file_ = stream;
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
  errno = 0;
  const size_t written = std::fwrite(text.data(), 1, text.size(), file_);
  if (written == text.size() && std::fflush(file_) == 0) {
    size_ += text.size();
    return true;
  }
  const int error = errno;
  error_ = SystemReason(error != 0 ? error : EIO);
  std::FILE* file = file_;
  file_ = nullptr;
  if (ownsFile_) {
    std::fclose(file);
    // What part of the row reached the disk is cut off again.
    std::error_code ec;
    std::filesystem::resize_file(path_, size_, ec);
  } else {
    std::clearerr(file);
  }
  return false;
}

bool CsvLogWriter::Write(WallTime at, std::span<const double> values) {
  if (!Put(CsvLogRow(at, values, columns_))) return false;
  ++rows_;
  return true;
}

void CsvLogWriter::Close() {
  if (file_ && ownsFile_) std::fclose(file_);
  file_ = nullptr;
}

}  // namespace pel
