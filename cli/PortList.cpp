#include "PortList.h"

#include <glob.h>

#include <algorithm>

namespace pel::cli {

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
    glob_t found{};
    const int rc = glob(g.c_str(), 0, nullptr, &found);
    if (rc != 0 || found.gl_pathc == 0) {
      globfree(&found);
      error = "--port " + g + ": no device matches";
      return false;
    }
    for (size_t i = 0; i < found.gl_pathc; ++i) add(found.gl_pathv[i]);  // glob sorts them
    globfree(&found);
  }
  return true;
}

}  // namespace pel::cli
