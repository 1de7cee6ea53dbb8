#pragma once
// The command line of pellator-cli: global options, a command, its arguments.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "link/LineTiming.h"

namespace pel::cli {

// Bounds of the global options: what the inverter and the ticker can keep.
constexpr uint32_t kMinAddr = 1;
constexpr uint32_t kMaxAddr = 255;
// The shortest period the line carries a page's longest exchange in (150 ms).
constexpr uint32_t kMinPeriodMs = kShortestPollPeriodMs;
constexpr uint32_t kMaxPeriodMs = kLongestPollPeriodMs;
constexpr uint32_t kMaxTimeoutSeconds = 604800;  // a week

struct CliOptions {
  std::optional<std::string> port;     // the last --port
  std::vector<std::string> ports;      // every --port, as given (patterns unexpanded)
  std::optional<std::string> logPath;  // --log: the batch log of several ports
  std::optional<uint32_t> addr;
  std::optional<uint32_t> periodMs;
  double timeoutSeconds = 20;
  bool json = false;
  std::optional<std::string> tracePath;  // "-": standard error
  bool stats = false;                    // the run counters at the end, on standard error
  bool echo = false;  // the adapter repeats what it sends: take that back before the answer
  std::string command;
  std::vector<std::string> args;  // what follows the command, options included
};

// False with a message in `error` when the line cannot be understood.
bool ParseCliOptions(const std::vector<std::string>& argv, CliOptions& options, std::string& error);

// Finds "--name" among a command's arguments and removes it.
bool TakeFlag(std::vector<std::string>& args, const std::string& name);
// Finds "--name VALUE" (or "--name=VALUE") and removes both.
std::optional<std::string> TakeValue(std::vector<std::string>& args, const std::string& name);

// Unsigned decimal number, all of the text.
std::optional<uint32_t> ParseUnsignedArg(const std::string& text);

}  // namespace pel::cli
