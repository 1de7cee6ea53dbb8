/*
 * Prints messages on stderr with terminal remedies swapped in.
 */
#include "ConsoleUi.h"

#include <cstdio>

namespace pel::cli {

void ConsoleUi::ShowMessage(const Message& m) {
  // Stored even when quiet, because CliSession::Start detects a failure by this list growing.
  messages.push_back(m);
  if (quiet) return;
  std::string line = m.caption.empty() ? m.text : m.caption + ": " + m.text;
  std::fprintf(stderr, "%s\n", line.c_str());
  if (m.detail.empty()) return;
  std::string detail = m.detail;
  for (const auto& [window, terminal] : remedies) {
    // An empty key would match at 0 and prepend its replacement.
    const size_t at = window.empty() ? std::string::npos : detail.find(window);
    if (at != std::string::npos) detail.replace(at, window.size(), terminal);
  }
  std::fprintf(stderr, "  %s\n", detail.c_str());
}

}  // namespace pel::cli
