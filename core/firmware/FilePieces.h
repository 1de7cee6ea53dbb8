#pragma once
// Reads a file from start to end in pieces of 512 bytes, handing each piece to
// a reader that keeps its own state across them.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "firmware/FwFileFailure.h"

namespace pel {

constexpr size_t kFilePieceSize = 512;

enum class PieceResult : uint8_t {
  More,    // go on with the next piece
  Done,    // the reader has all it wants; the rest of the file is not read
  Failed,  // the reader refused the input
};

enum class FileReadResult : uint8_t {
  EndOfFile,   // every piece was handed over
  Done,        // the reader stopped early with success
  Failed,      // the reader refused the input
  ReadFailed,  // the file could not be opened or read
  NotRegular,  // a directory, FIFO or device: not opened at all
};

FileReadResult ReadFileInPieces(const std::string& path,
                                const std::function<PieceResult(const uint8_t*, size_t)>& piece);

// Reads `path` through `reader` (Feed, Finish, Failure); true when the reader
// took the whole file. `why` is the reason of a refusal, empty on success.
template <typename Reader>
bool ReadFileWith(const std::string& path, Reader& reader, FwFileFailure& why) {
  const FileReadResult r = ReadFileInPieces(
      path, [&reader](const uint8_t* data, size_t n) { return reader.Feed(data, n); });
  why = {};
  switch (r) {
    case FileReadResult::NotRegular:
      why = {0, FwFileCause::NotRegularFile};
      return false;
    case FileReadResult::ReadFailed:
      why = {0, FwFileCause::ReadFailed};
      return false;
    case FileReadResult::Failed:
      why = reader.Failure();
      return false;
    case FileReadResult::EndOfFile:
    case FileReadResult::Done:
      break;
  }
  if (reader.Finish()) return true;
  why = reader.Failure();
  return false;
}

}  // namespace pel
