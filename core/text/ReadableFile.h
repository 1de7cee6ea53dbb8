#pragma once
// The check every file the tool reads passes before it is opened: a regular
// file (or a link to one) of a bounded size. Opening a FIFO waits for a
// writer for ever, a device such as /dev/zero never ends, and a folder is no
// file: none of them is opened, and the refusal says which it was.

#include <cstdint>
#include <string>

namespace pel {

enum class FileRefusal : uint8_t {
  None,
  Missing,     // nothing of that name
  Folder,      // a directory
  NotRegular,  // a FIFO, a device or a socket
  TooLarge,    // more bytes than such a file can hold
  Unreadable,  // the system refused to open or read it
};

struct FileCheck {
  FileRefusal refusal = FileRefusal::None;
  std::string reason;  // "it is a folder": words to follow the file's name
  uint64_t size = 0;   // of a regular file

  explicit operator bool() const { return refusal == FileRefusal::None; }
};

// Whether `path` may be read, at most `maxBytes` of it.
FileCheck CheckReadableFile(const std::string& path, uint64_t maxBytes);

// Reads all of a file that passes the check into `bytes`. A file that grows
// past `maxBytes` while it is read is refused as too large, so no file can
// make the reader hold more than that.
FileCheck ReadWholeFile(const std::string& path, uint64_t maxBytes, std::string& bytes);

// "2 MiB", "64 KiB", "100 bytes": a limit as the refusal names it.
std::string SizeWords(uint64_t bytes);

}  // namespace pel
