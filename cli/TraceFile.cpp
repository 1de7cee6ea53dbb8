/*
 * Keeps the process's single trace stream in one file-scope pointer, so OpenTrace has to run
 * before AttachTrace, which copies the pointer into the sink at the moment it is called.
 */
#include "TraceFile.h"

#include <cerrno>
#include <cstring>

#include "link/LineInstruments.h"

namespace pel::cli {
namespace {
FILE* trace = nullptr;
}  // namespace

bool OpenTrace(const std::string& path, std::string& error) {
  if (path == "-") {
    trace = stderr;
    return true;
  }
  trace = std::fopen(path.c_str(), "w");
  if (!trace) error = path + ": " + std::strerror(errno);
  return trace != nullptr;
}

FILE* TraceStream() {
  return trace;
}

void AttachTrace(LineInstruments& instruments) {
  instruments.SetPaused(true);
  if (FILE* out = trace)
    instruments.SetLineSink(
        [out](const std::string& line) { std::fprintf(out, "%s\n", line.c_str()); });
}

bool CloseTrace() {
  if (!trace) return true;
  // ferror also catches an earlier failed write, since the sink ignores what fprintf returns.
  const bool ok = std::fflush(trace) == 0 && !std::ferror(trace);
  if (trace != stderr && std::fclose(trace) != 0) return false;
  trace = nullptr;
  return ok;
}

}  // namespace pel::cli
