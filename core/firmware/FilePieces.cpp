#include "firmware/FilePieces.h"

#include <cstdio>

namespace pel {

FileReadResult ReadFileInPieces(const std::string& path,
                                const std::function<PieceResult(const uint8_t*, size_t)>& piece) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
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
      // A directory opens on some systems and then fails its first read.
      if (std::ferror(file)) result = FileReadResult::ReadFailed;
      break;
    }
  }
  std::fclose(file);
  return result;
}

}  // namespace pel
