#include "ConsoleUi.h"

#include <cstdio>

namespace pel::cli {

void ConsoleUi::ShowMessage(const Message& m) {
  messages.push_back(m);
  if (quiet) return;
  std::string line = m.caption.empty() ? m.text : m.caption + ": " + m.text;
  std::fprintf(stderr, "%s\n", line.c_str());
  if (!m.detail.empty()) std::fprintf(stderr, "  %s\n", m.detail.c_str());
}

}  // namespace pel::cli
