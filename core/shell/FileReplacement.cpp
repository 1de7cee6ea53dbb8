/*
 * Writes a string to disk and puts it in place of another file, once through Win32 calls and once
 * through POSIX calls, chosen at compile time. A caller writes a file beside the target with
 * WriteFileDurably, moves it with RenameOver and then passes the target to SyncFolderOf. The order
 * matters: a rename before the flush could leave the target's name on incomplete bytes after a
 * power loss. The functions share no state, and a failed write leaves its partial file behind.
 */
#include "shell/FileReplacement.h"

#include <cerrno>
#include <filesystem>

#ifdef _WIN32
#include <windows.h>

#include <algorithm>

#include "text/WideText.h"
#else
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#endif

namespace pel {

#ifdef _WIN32
namespace {

// The system's reasons in the words the rest of the tool uses.
struct ErrnoOf {
  DWORD windows;
  int error;
};
// Several system codes may share one errno value; a code not listed here comes back as EIO.
constexpr ErrnoOf kErrnoOf[] = {
    {ERROR_FILE_NOT_FOUND, ENOENT},   {ERROR_PATH_NOT_FOUND, ENOENT},
    {ERROR_ACCESS_DENIED, EACCES},    {ERROR_SHARING_VIOLATION, EACCES},
    {ERROR_LOCK_VIOLATION, EACCES},   {ERROR_WRITE_PROTECT, EROFS},
    {ERROR_HANDLE_DISK_FULL, ENOSPC}, {ERROR_DISK_FULL, ENOSPC},
    {ERROR_INVALID_NAME, EINVAL},     {ERROR_FILENAME_EXCED_RANGE, ENAMETOOLONG},
    {ERROR_DIRECTORY, ENOTDIR},       {ERROR_ALREADY_EXISTS, EEXIST},
    {ERROR_NOT_SAME_DEVICE, EXDEV},
};

// Call this straight after the failing call, since a later system call such as CloseHandle may
// replace the code.
int LastError() {
  const DWORD code = GetLastError();
  for (const ErrnoOf& e : kErrnoOf)
    if (e.windows == code) return e.error;
  return EIO;
}

}  // namespace

bool WriteFileDurably(const std::string& path, const std::string& content, int& error) {
  const HANDLE file = CreateFileW(WideFromUtf8(path).c_str(), GENERIC_WRITE, 0, nullptr,
                                  CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return error = LastError(), false;
  size_t done = 0;
  while (done < content.size()) {
    // WriteFile counts in 32 bits, so large content goes in pieces of at most 1 GiB: 2.5 GiB takes
    // writes of 1, 1 and 0.5 GiB.
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(content.size() - done, 1u << 30));
    DWORD written = 0;
    // A write of no bytes counts as a failure, or the loop would never advance.
    if (!WriteFile(file, content.data() + done, chunk, &written, nullptr) || written == 0) {
      error = written == 0 && GetLastError() == ERROR_SUCCESS ? ENOSPC : LastError();
      CloseHandle(file);
      return false;
    }
    done += written;
  }
  if (!FlushFileBuffers(file)) {
    error = LastError();
    CloseHandle(file);
    return false;
  }
  if (!CloseHandle(file)) return error = LastError(), false;
  return true;
}

bool RenameOver(const std::string& from, const std::string& to, int& error) {
  if (MoveFileExW(WideFromUtf8(from).c_str(), WideFromUtf8(to).c_str(),
                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return true;
  error = LastError();
  return false;
}

void SyncFolderOf(const std::string&) {}

#else

bool WriteFileDurably(const std::string& path, const std::string& content, int& error) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return error = errno, false;
  size_t done = 0;
  while (done < content.size()) {
    const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
    // A signal arrived before any byte was written: repeat from the same offset.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A return of 0 sets no errno, so a reason is supplied here.
      error = n < 0 ? errno : ENOSPC;
      ::close(fd);
      return false;
    }
    done += static_cast<size_t>(n);
  }
  if (::fsync(fd) != 0) {
    // Saved before close, which may overwrite errno.
    error = errno;
    ::close(fd);
    return false;
  }
  // Some file systems report a delayed write error only at close.
  if (::close(fd) != 0) return error = errno, false;
  return true;
}

bool RenameOver(const std::string& from, const std::string& to, int& error) {
  if (std::rename(from.c_str(), to.c_str()) == 0) return true;
  error = errno;
  return false;
}

// The rename itself lives in the folder: sync it too. Not every file system
// can sync a folder; the file's own bytes are on disk by then.
void SyncFolderOf(const std::string& path) {
  const std::filesystem::path parent = std::filesystem::path(path).parent_path();
  // A bare name such as "a.ini" has an empty parent, which open would refuse; its folder is the
  // current one.
  const std::filesystem::path folder = parent.empty() ? std::filesystem::path(".") : parent;
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

#endif

}  // namespace pel
