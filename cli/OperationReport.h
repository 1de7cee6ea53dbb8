#pragma once
// Running one operation of a settings page to its end and reporting it: the
// page's pairs as the window shows them, then the result text on the last
// line. Exit status 0 when the page reports success, 1 for any other outcome.

#include <functional>
#include <string>
#include <vector>

#include "CliSession.h"

namespace pel::cli {

// Presses Start and ticks until the page ends the operation by itself (its
// own retry limits bound it), then reports `pairs()`. Returns the exit
// status; 2 when the port could not be opened.
int RunOperation(CliSession& session, const std::function<std::vector<Pair>()>& pairs);

// Prints the pairs, then the result on a line of its own; or one JSON object
// with the result as its status.
void PrintReport(const CliSession& session, const std::vector<Pair>& pairs,
                 const std::string& result);

// A usage error of a settings command, on the error stream; returns 2.
int UsageError(const char* command, const std::string& why);

}  // namespace pel::cli
