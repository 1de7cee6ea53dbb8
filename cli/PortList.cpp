#include "PortList.h"

#include <algorithm>

#ifdef _WIN32
#include <windows.h>

#include <cstdlib>
#include <cstring>
#else
#include <glob.h>
#endif

namespace pel::cli {
namespace {

#ifdef _WIN32
// Whether `name` matches `pattern`: * any run of characters, ? one, as a
// shell matches a name, without case as Windows names its devices.
bool Matches(const char* pattern, const char* name) {
  if (*pattern == '\0') return *name == '\0';
  if (*pattern == '*') return Matches(pattern + 1, name) || (*name && Matches(pattern, name + 1));
  if (*name == '\0') return false;
  const auto lower = [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  };
  return (*pattern == '?' || lower(*pattern) == lower(*name)) && Matches(pattern + 1, name + 1);
}

// The serial ports Windows names: the COMn devices of its device list, in
// the order of their numbers (COM3 before COM10).
std::vector<std::string> SerialPorts() {
  std::vector<char> names(1 << 16);
  DWORD length = 0;
  while ((length = QueryDosDeviceA(nullptr, names.data(), static_cast<DWORD>(names.size()))) == 0 &&
         GetLastError() == ERROR_INSUFFICIENT_BUFFER && names.size() < (1u << 24))
    names.resize(names.size() * 2);
  std::vector<std::string> ports;
  for (const char* n = names.data(); n < names.data() + length && *n; n += std::strlen(n) + 1) {
    if (std::strncmp(n, "COM", 3) == 0 && n[3] >= '1' && n[3] <= '9') ports.emplace_back(n);
  }
  std::sort(ports.begin(), ports.end(), [](const std::string& a, const std::string& b) {
    return std::atoi(a.c_str() + 3) < std::atoi(b.c_str() + 3);
  });
  return ports;
}
#endif

}  // namespace

bool ExpandPorts(const std::vector<std::string>& given, std::vector<std::string>& ports,
                 std::string& error) {
  ports.clear();
  auto add = [&](const std::string& p) {
    if (std::find(ports.begin(), ports.end(), p) == ports.end()) ports.push_back(p);
  };
  for (const std::string& g : given) {
    // Only a local device name is a pattern; a network port is taken as it stands.
    if (g.find("://") != std::string::npos || g.find_first_of("*?[") == std::string::npos) {
      add(g);
      continue;
    }
#ifdef _WIN32
    size_t matched = 0;
    for (const std::string& port : SerialPorts()) {
      if (!Matches(g.c_str(), port.c_str())) continue;
      add(port);
      ++matched;
    }
    if (matched == 0) {
      error = "--port " + g + ": no device matches";
      return false;
    }
#else
    glob_t found{};
    const int rc = glob(g.c_str(), 0, nullptr, &found);
    if (rc != 0 || found.gl_pathc == 0) {
      globfree(&found);
      error = "--port " + g + ": no device matches";
      return false;
    }
    for (size_t i = 0; i < found.gl_pathc; ++i) add(found.gl_pathv[i]);  // glob sorts them
    globfree(&found);
#endif
  }
  return true;
}

}  // namespace pel::cli
