#pragma once
// The file that --trace writes the line monitor's lines to: opened once,
// before the command runs, so that a name that cannot be written is a usage
// error and not a trace silently lost.

#include <cstdio>
#include <string>

namespace pel {
class LineInstruments;
}

namespace pel::cli {

// "-" is standard error. False with the system's reason in `error`.
bool OpenTrace(const std::string& path, std::string& error);
// The open trace, or null.
FILE* TraceStream();
// Hands every frame's line to the open trace, if there is one. The
// instruments keep no frames of their own for a command line run.
void AttachTrace(LineInstruments& instruments);
// Flushes and closes it; false when the last lines could not be written.
bool CloseTrace();

}  // namespace pel::cli
