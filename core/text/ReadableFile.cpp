/*
 * Decides whether a path may be read, and reads whole files under a byte limit. The check asks
 * only for status and size and opens nothing. The whole-file reader runs it first, then counts
 * again while reading, because the file can change in between. Either way the outcome is a
 * FileCheck that holds a reason or the size.
 */
#include "text/ReadableFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "text/Utf8Path.h"

namespace pel {
namespace {

FileCheck Refused(FileRefusal refusal, std::string reason) {
  return {refusal, std::move(reason), 0};
}

FileCheck TooLarge(uint64_t maxBytes) {
  return Refused(FileRefusal::TooLarge,
                 "it is larger than " + SizeWords(maxBytes) + ", more than such a file holds");
}

}  // namespace

std::string SizeWords(uint64_t bytes) {
  // Only a unit that divides evenly is used: 65536 gives "64 KiB", 1536 gives "1536 bytes".
  if (bytes >= (1u << 20) && bytes % (1u << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
  if (bytes >= 1024 && bytes % 1024 == 0) return std::to_string(bytes >> 10) + " KiB";
  return std::to_string(bytes) + " bytes";
}

FileCheck CheckReadableFile(const std::string& path, uint64_t maxBytes) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path at = PathFromUtf8(path);
  const fs::file_status status = fs::status(at, ec);  // through links
  // Asked before ec, so that a missing file gets its own refusal even when ec is set.
  if (status.type() == fs::file_type::not_found ||
      (ec && ec == std::errc::no_such_file_or_directory))
    return Refused(FileRefusal::Missing, "it does not exist");
  if (ec) return Refused(FileRefusal::Unreadable, ec.message());
  if (fs::is_directory(status)) return Refused(FileRefusal::Folder, "it is a folder, not a file");
  if (!fs::is_regular_file(status))
    return Refused(FileRefusal::NotRegular,
                   "it is not a regular file (a pipe, a device or a socket)");
  const uintmax_t size = fs::file_size(at, ec);
  if (ec) return Refused(FileRefusal::Unreadable, ec.message());
  if (size > maxBytes) return TooLarge(maxBytes);
  return {FileRefusal::None, "", size};
}

FileCheck ReadWholeFile(const std::string& path, uint64_t maxBytes, std::string& bytes) {
  bytes.clear();
  FileCheck check = CheckReadableFile(path, maxBytes);
  if (!check) return check;
  // Cleared so that an older error is not reported for this open.
  errno = 0;
  std::FILE* file = OpenFile(path, "rb");
  if (!file) return Refused(FileRefusal::Unreadable, std::strerror(errno ? errno : EACCES));
  bytes.reserve(static_cast<size_t>(check.size));
  char piece[4096];
  for (;;) {
    const size_t got = std::fread(piece, 1, sizeof piece, file);
    // Tested before appending, so bytes never holds more than maxBytes; exactly maxBytes still
    // passes.
    if (bytes.size() + got > maxBytes) {
      std::fclose(file);
      bytes.clear();
      return TooLarge(maxBytes);
    }
    bytes.append(piece, got);
    // A short read means the end or an error, which ferror tells apart below.
    if (got < sizeof piece) break;
  }
  const bool failed = std::ferror(file) != 0;
  // Kept before fclose, which can change errno.
  const int error = errno;
  std::fclose(file);
  if (failed) {
    bytes.clear();
    return Refused(FileRefusal::Unreadable, std::strerror(error ? error : EIO));
  }
  check.size = bytes.size();
  return check;
}

}  // namespace pel
