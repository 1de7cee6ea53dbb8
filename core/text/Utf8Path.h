#pragma once
// The tool's file names are UTF-8 strings. Handed to the standard library as
// they are, Windows would read them in the system's ANSI code page, and a
// folder such as C:\Users\Jürgen would name another file or none. These
// convert at the edge, so that every open, query and rename takes the name
// the user sees; on POSIX systems they change nothing.

#include <cstdio>
#include <filesystem>
#include <string>

namespace pel {

// The path a UTF-8 name stands for.
std::filesystem::path PathFromUtf8(const std::string& utf8);
// The UTF-8 name of a path (the inverse of PathFromUtf8).
std::string Utf8FromPath(const std::filesystem::path& path);

// std::fopen by a UTF-8 name (on Windows through the wide call).
std::FILE* OpenFile(const std::string& utf8, const char* mode);

}  // namespace pel
