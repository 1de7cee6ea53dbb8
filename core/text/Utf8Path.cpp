/*
 * Converts file names between UTF-8 strings and filesystem paths and opens files by UTF-8 name.
 * Windows needs a real conversion, while elsewhere the bytes pass through as they are.
 */
#include "text/Utf8Path.h"

#include "text/WideText.h"

namespace pel {

std::filesystem::path PathFromUtf8(const std::string& utf8) {
#ifdef _WIN32
  // A path made from char8_t takes its bytes as UTF-8 on every system.
  const auto* first = reinterpret_cast<const char8_t*>(utf8.data());
  return std::filesystem::path(std::u8string(first, first + utf8.size()));
#else
  return std::filesystem::path(utf8);
#endif
}

std::string Utf8FromPath(const std::filesystem::path& path) {
#ifdef _WIN32
  const std::u8string utf8 = path.u8string();
  return std::string(utf8.begin(), utf8.end());
#else
  return path.string();
#endif
}

std::FILE* OpenFile(const std::string& utf8, const char* mode) {
#ifdef _WIN32
  // The mode is widened too, because _wfopen takes both arguments as wide strings.
  return _wfopen(WideFromUtf8(utf8).c_str(), WideFromUtf8(mode).c_str());
#else
  return std::fopen(utf8.c_str(), mode);
#endif
}

}  // namespace pel
