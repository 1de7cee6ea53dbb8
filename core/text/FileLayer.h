#pragma once
// The file layer's appends: the CSV logs and the self-test report grow their
// files through it. The tool uses the system's; a test hands a writer one
// that fills up as a full disk does, which no system lets a test make alike
// (a file size limit is POSIX only).

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>

namespace pel {

// A file opened to be appended to; closed when it goes.
class AppendedFile {
 public:
  virtual ~AppendedFile() = default;
  // Puts `size` bytes on their way to the file. False with `error` (an errno
  // value) when not all of them went; what fitted may have reached the file.
  virtual bool Write(const char* bytes, size_t size, int& error) = 0;
  // Hands what is buffered to the system; a full disk often shows only here.
  virtual bool Flush(int& error) = 0;
  // Flushes and closes (a stream that is not ours is only flushed); the file
  // is closed whatever the result.
  virtual bool Close(int& error) = 0;
};

class FileLayer {
 public:
  virtual ~FileLayer() = default;
  // Opens the file named `path` (UTF-8) to append bytes to, creating it when
  // missing. Null with `error` set when it cannot be opened.
  virtual std::unique_ptr<AppendedFile> OpenToAppend(const std::string& path, int& error) = 0;
};

// The system's files.
FileLayer& SystemFileLayer();
// A stream that is not ours to close (standard output) as an appended file.
std::unique_ptr<AppendedFile> AppendedStream(std::FILE* stream);

}  // namespace pel
