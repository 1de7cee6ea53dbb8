#pragma once
// Text that came from an inverter or a unit's process, made safe for a
// terminal: control bytes are shown as escapes instead of reaching it.

#include <string>

namespace pel::cli {

std::string EscapedForTerminal(const std::string& text);

}  // namespace pel::cli
