#pragma once
// Paths as this system writes them, for tests that compare paths: an
// absolute folder reads "/usr/bin" on POSIX and "C:\usr\bin" on Windows, and
// a file in a folder is joined with the system's separator. Built with the
// standard library, so a test expects what the code under test must build.

#include <filesystem>
#include <string>

namespace pel::test {

// `relative` (written with "/") under the root of this system's file tree.
inline std::string Abs(const std::string& relative) {
#ifdef _WIN32
  const std::filesystem::path root = "C:\\";
#else
  const std::filesystem::path root = "/";
#endif
  return (root / relative).lexically_normal().make_preferred().string();
}

// `name` (written with "/") in `dir`, with this system's separators.
inline std::string In(const std::string& dir, const std::string& name) {
  return (std::filesystem::path(dir) / std::filesystem::path(name).make_preferred()).string();
}

// The system's words for a write to a path that is a folder: POSIX says the
// path is a directory; Windows only that access was denied.
#ifdef _WIN32
inline constexpr const char* kWriteOverFolderReason = "Permission denied";
#else
inline constexpr const char* kWriteOverFolderReason = "Is a directory";
#endif

}  // namespace pel::test
