#pragma once
// Reads a file from start to end in pieces of 512 bytes, handing each piece to
// a reader that keeps its own state across them.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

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
};

FileReadResult ReadFileInPieces(const std::string& path,
                                const std::function<PieceResult(const uint8_t*, size_t)>& piece);

}  // namespace pel
