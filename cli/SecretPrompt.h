#pragma once
// The Grid CMD page's unlock code for a command-line run. It never comes from
// the command line, which other users of the machine can read: it comes from
// the environment variable PELLATOR_UNLOCK_CODE, or from a prompt on the
// terminal that does not echo, or it stays the built-in code (a run without
// a terminal, or Enter at the prompt). It is never printed.

#include <string>

#include "pages/UnlockCode.h"

namespace pel::cli {

constexpr const char* kUnlockCodeVariable = "PELLATOR_UNLOCK_CODE";

// False, with a message that does not contain the code, when the code given
// is not six printable characters.
bool ObtainUnlockCode(UnlockCode& code, std::string& error);

}  // namespace pel::cli
