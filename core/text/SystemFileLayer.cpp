// The system's file layer: C streams opened by their UTF-8 names.

#include <cerrno>

#include "text/FileLayer.h"
#include "text/Utf8Path.h"

namespace pel {
namespace {

// A buffer that holds a whole CSV row or report block, so that a flush hands
// it to the system in one write.
constexpr size_t kBuffer = 1 << 16;

int ErrnoOr(int fallback) {
  return errno != 0 ? errno : fallback;
}

class StreamFile final : public AppendedFile {
 public:
  StreamFile(std::FILE* file, bool owned) : file_(file), owned_(owned) {}
  ~StreamFile() override {
    int ignored = 0;
    Close(ignored);
  }
  StreamFile(const StreamFile&) = delete;
  StreamFile& operator=(const StreamFile&) = delete;

  bool Write(const char* bytes, size_t size, int& error) override {
    if (!file_) return Failed(error, EBADF);
    errno = 0;
    if (std::fwrite(bytes, 1, size, file_) == size) return true;
    return Failed(error, ErrnoOr(EIO));
  }
  bool Flush(int& error) override {
    if (!file_) return Failed(error, EBADF);
    errno = 0;
    if (std::fflush(file_) == 0) return true;
    return Failed(error, ErrnoOr(EIO));
  }
  bool Close(int& error) override {
    if (!file_) return true;
    std::FILE* file = file_;
    file_ = nullptr;
    errno = 0;
    const bool closed = owned_ ? std::fclose(file) == 0 : std::fflush(file) == 0;
    if (!owned_) std::clearerr(file);
    return closed || Failed(error, ErrnoOr(EIO));
  }

 private:
  bool Failed(int& error, int reason) {
    // A stream that is not ours is handed back without its error mark, so
    // that whoever writes to it next is not refused for our failure.
    if (file_ && !owned_) std::clearerr(file_);
    error = reason;
    return false;
  }

  std::FILE* file_;
  bool owned_;
};

class SystemFiles final : public FileLayer {
 public:
  std::unique_ptr<AppendedFile> OpenToAppend(const std::string& path, int& error) override {
    errno = 0;
    std::FILE* file = OpenFile(path, "ab");
    if (!file) {
      error = ErrnoOr(EIO);
      return nullptr;
    }
    std::setvbuf(file, nullptr, _IOFBF, kBuffer);
    return std::make_unique<StreamFile>(file, true);
  }
};

}  // namespace

FileLayer& SystemFileLayer() {
  // Stateless: one for the process holds nothing that could leak between users.
  static SystemFiles files;
  return files;
}

std::unique_ptr<AppendedFile> AppendedStream(std::FILE* stream) {
  return std::make_unique<StreamFile>(stream, false);
}

}  // namespace pel
