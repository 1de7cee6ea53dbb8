#pragma once
// Windows names files and reports its folders in UTF-16; the tool's strings
// are UTF-8. These convert at the edge, where a Windows call is made.

#ifdef _WIN32
#include <string>

namespace pel {

std::wstring WideFromUtf8(const std::string& text);
std::string Utf8FromWide(const std::wstring& text);

}  // namespace pel
#endif
