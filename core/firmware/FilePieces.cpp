#include "firmware/FilePieces.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "text/Utf8Path.h"

namespace pel {

FileReadResult ReadFileInPieces(const std::string& path,
                                const std::function<PieceResult(const uint8_t*, size_t)>& piece) {
  // Opening a FIFO waits for a writer, and reading a device may never end:
  // only a regular file (or a link to one) is opened.
  std::error_code ec;
  const std::filesystem::file_status status = std::filesystem::status(PathFromUtf8(path), ec);
  if (ec) return FileReadResult::ReadFailed;
  if (!std::filesystem::is_regular_file(status)) return FileReadResult::NotRegular;
  std::FILE* file = OpenFile(path, "rb");
  if (!file) return FileReadResult::ReadFailed;
  uint8_t buffer[kFilePieceSize];
  FileReadResult result = FileReadResult::EndOfFile;
  for (;;) {
    const size_t got = std::fread(buffer, 1, sizeof buffer, file);
    if (got > 0) {
      const PieceResult r = piece(buffer, got);
      if (r == PieceResult::Done) {
        result = FileReadResult::Done;
        break;
      }
      if (r == PieceResult::Failed) {
        result = FileReadResult::Failed;
        break;
      }
    }
    if (got < sizeof buffer) {
      if (std::ferror(file)) result = FileReadResult::ReadFailed;
      break;
    }
  }
  std::fclose(file);
  return result;
}

}  // namespace pel
