/*
 * Splits a command line into the global options before the command, the command itself and the
 * arguments left for it. ParseCliOptions reads from left to right and stops at the first error
 * with a message for the user. TakeFlag and TakeValue then let a command pull its own options out
 * of the remaining arguments, so that leftovers can be noticed.
 */
#include "CliOptions.h"

#include <cmath>
#include <cstdlib>

namespace pel::cli {

// Takes plain decimal digits only. Ten digits are enough for 4294967295 and cannot overflow the
// 64-bit sum; "4294967296" passes the loop and fails the range test.
std::optional<uint32_t> ParseUnsignedArg(const std::string& text) {
  if (text.empty() || text.size() > 10) return std::nullopt;
  uint64_t n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + static_cast<uint64_t>(c - '0');
  }
  if (n > 0xFFFFFFFFull) return std::nullopt;
  return static_cast<uint32_t>(n);
}

// Removes the first match; a repeated flag stays in args.
bool TakeFlag(std::vector<std::string>& args, const std::string& name) {
  for (auto it = args.begin(); it != args.end(); ++it) {
    if (*it == name) {
      args.erase(it);
      return true;
    }
  }
  return false;
}

// Understands "--from list" and "--from=list" and removes the option with its value. A name that
// comes last without a value stays in args, where a check for leftovers finds it. "--from=" gives
// an empty string, which is not the same as no value.
std::optional<std::string> TakeValue(std::vector<std::string>& args, const std::string& name) {
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == name && i + 1 < args.size()) {
      std::string value = args[i + 1];
      args.erase(args.begin() + static_cast<std::ptrdiff_t>(i),
                 args.begin() + static_cast<std::ptrdiff_t>(i) + 2);
      return value;
    }
    if (args[i].rfind(name + "=", 0) == 0) {
      std::string value = args[i].substr(name.size() + 1);
      args.erase(args.begin() + static_cast<std::ptrdiff_t>(i));
      return value;
    }
  }
  return std::nullopt;
}

// `o` is filled while reading, so after a false return it may hold some of the options already.
bool ParseCliOptions(const std::vector<std::string>& argv, CliOptions& o, std::string& error) {
  std::vector<std::string> a = argv;
  size_t i = 0;
  // Global options stand before the command.
  while (i < a.size() && a[i].rfind("--", 0) == 0) {
    const std::string name = a[i];
    // Moves i onto the value; the increment at the end of the loop then steps past it.
    auto value = [&]() -> std::optional<std::string> {
      if (i + 1 >= a.size()) return std::nullopt;
      return a[++i];
    };
    if (name == "--json") {
      o.json = true;
    } else if (name == "--stats") {
      o.stats = true;
    } else if (name == "--echo") {
      o.echo = true;
    } else if (name == "--trace") {
      auto v = value();
      if (!v || v->empty())
        return error = "--trace needs a file name (- for standard error)", false;
      o.tracePath = *v;
    } else if (name == "--port") {
      auto v = value();
      if (!v || v->empty()) return error = "--port needs a port name", false;
      // `port` keeps the last name given, `ports` collects them all in order.
      o.port = *v;
      o.ports.push_back(*v);
    } else if (name == "--log") {
      auto v = value();
      if (!v || v->empty()) return error = "--log needs a file name", false;
      o.logPath = *v;
    } else if (name == "--addr") {
      auto v = value();
      // A missing value and a malformed number both leave n empty, so one test covers them.
      auto n = v ? ParseUnsignedArg(*v) : std::nullopt;
      // Address 0 is the broadcast: the inverter applies a write and answers
      // nothing, so no outcome could be told. Only the address change of the
      // Parameter page uses it on purpose (its command checks that).
      if (!n || *n > kMaxAddr) return error = "--addr needs an address from 1 to 255", false;
      o.addr = *n;
    } else if (name == "--period") {
      auto v = value();
      auto n = v ? ParseUnsignedArg(*v) : std::nullopt;
      if (!n || *n < kMinPeriodMs || *n > kMaxPeriodMs)
        return error = "--period needs a period from " + std::to_string(kMinPeriodMs) + " to " +
                       std::to_string(kMaxPeriodMs) +
                       " ms: a shorter one sends the next request while the answer before it is "
                       "still on the line",
               false;
      o.periodMs = *n;
    } else if (name == "--timeout") {
      // Whole seconds only: "1e-300" would be a deadline of no time at all,
      // and " 5" or "0x10" are not what --help documents.
      auto v = value();
      auto n = v ? ParseUnsignedArg(*v) : std::nullopt;
      if (!n || *n < 1 || *n > kMaxTimeoutSeconds)
        return error = "--timeout needs seconds, a whole number from 1 to " +
                       std::to_string(kMaxTimeoutSeconds) + " (a week)",
               false;
      o.timeoutSeconds = *n;
    } else {
      return error = "unknown option " + name, false;
    }
    ++i;
  }
  if (i >= a.size()) return error = "no command given", false;
  o.command = a[i++];
  // The command is known only now, so the lower bound is checked here: address 0 gets through the
  // loop and is then refused for all commands but param.
  if (o.addr && *o.addr < kMinAddr && o.command != "param")
    return error =
               "--addr needs an address from 1 to 255 (0, the broadcast, only for param \"COM "
               "Addr\")",
           false;
  o.args.assign(a.begin() + static_cast<std::ptrdiff_t>(i), a.end());
  return true;
}

}  // namespace pel::cli
