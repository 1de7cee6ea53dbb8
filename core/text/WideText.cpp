/*
 * Converts between UTF-8 and UTF-16 on Windows only; elsewhere nothing here is compiled. Each
 * direction calls the system twice, first to measure and then to fill.
 */
#include "text/WideText.h"

#ifdef _WIN32
#include <windows.h>

namespace pel {

std::wstring WideFromUtf8(const std::string& text) {
  // A length of 0 is an error to the Windows call, so empty text is answered here.
  if (text.empty()) return {};
  const int n =
      MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
  return wide;
}

std::string Utf8FromWide(const std::wstring& text) {
  if (text.empty()) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr,
                                    0, nullptr, nullptr);
  std::string utf8(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), utf8.data(), n,
                      nullptr, nullptr);
  return utf8;
}

}  // namespace pel
#endif
