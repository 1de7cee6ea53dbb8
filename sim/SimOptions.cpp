/*
 * Turns the argument list into a ParsedArgs in one pass from left to right. Each option either
 * writes straight into the ProgramOptions inside the result or parks its value in a local. After
 * the loop come the checks that need the whole line; then the parked values are narrowed, parsed
 * or copied into the simulator's options. The first problem found ends the parse with a usage
 * error naming it, and so do help and version, with their own outcomes. An option given twice
 * keeps its last value, except the refused reads, which add up.
 */
#include "SimOptions.h"

#include <charconv>
#include <string_view>

namespace pel::sim {
namespace {

// The whole text must be one unsigned decimal number that fits 32 bits: from_chars takes no
// leading blank, plus or minus sign, and the end check refuses "12x". In that case out already
// holds 12, so callers use it only after true.
bool ReadNumber(std::string_view text, uint32_t& out) {
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && ptr == text.data() + text.size();
}

// "1,7,42": each address once, in the order given.
bool ReadAddresses(std::string_view text, std::vector<uint8_t>& out) {
  // Collected in a local, so out keeps its former list when a later item is refused.
  std::vector<uint8_t> addresses;
  size_t start = 0;
  for (;;) {
    const size_t comma = text.find(',', start);
    // With no further comma the length is npos, which takes the rest of the text. "1,7," leaves an
    // empty last item, which ReadNumber refuses, as it does the gap in "1,,7".
    const std::string_view item = text.substr(
        start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
    uint32_t n = 0;
    if (!ReadNumber(item, n) || n < 1 || n > 255) return false;
    // Compared as numbers, not as text, so "7,07" counts as a duplicate too.
    for (const uint8_t a : addresses)
      if (a == n) return false;
    addresses.push_back(static_cast<uint8_t>(n));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  out = std::move(addresses);
  return true;
}

// "HOST:PORT", the port 0..65535; an IPv6 host in brackets ("[::1]:4001").
bool ReadHostPort(std::string_view text, std::string& host, uint16_t& port) {
  // The last colon splits the text, since an IPv6 host has colons of its own: "[::1]:4001" gives
  // "[::1]" and "4001", and the brackets then come off to leave "::1".
  const size_t colon = text.rfind(':');
  if (colon == std::string_view::npos || colon == 0) return false;
  std::string_view h = text.substr(0, colon);
  if (h.size() >= 2 && h.front() == '[' && h.back() == ']') h = h.substr(1, h.size() - 2);
  uint32_t n = 0;
  // "[]:4001" gets past the colon test and is caught here, its host being empty once the brackets
  // are off.
  if (h.empty() || !ReadNumber(text.substr(colon + 1), n) || n > 65535) return false;
  // Written only when both halves have passed, so a refused text changes neither host nor port.
  host = std::string(h);
  port = static_cast<uint16_t>(n);
  return true;
}

}  // namespace

// The defaults and ranges quoted here are plain text: a change to the checks in ParseSimArgs or to
// a default has to be repeated here by hand.
const char* const kSimUsage =
    "Usage: pellator-sim [OPTIONS]\n"
    "An inverter on a pseudo-terminal: Modbus RTU slave with the registers of a\n"
    "running unit. Prints the device path (with --tcp the tcp://HOST:PORT address)\n"
    "as its first line; runs until interrupted.\n"
    "\n"
    "  --link PATH         also make PATH a symbolic link to the device (removed at\n"
    "                      exit)\n"
    "  --tcp HOST:PORT     serve the line on a TCP socket instead, as a serial device\n"
    "                      server does: the bytes of the wire, one client at a time\n"
    "                      (port 0: one the system chooses)\n"
    "  --addr N[,N...]     Modbus slave address, 1..255 (default 1); several make\n"
    "                      several units on one line, each with its own registers\n"
    "                      and serial number (the first keeps the factory's and\n"
    "                      alone speaks the service frames and the firmware loaders)\n"
    "  --echo              repeat every byte the tool sends before the answer, as a\n"
    "                      two-wire adapter that hears itself does\n"
    "  --baud N            pace bytes in both directions as the wire would at N baud\n"
    "                      (10 bits a byte); without it answers go out at once\n"
    "  --registers FILE    set registers from FILE over the factory values:\n"
    "                        holding 23 text = \"AB12345678\"\n"
    "                        input 3 = 3500        input 5 s32 = -1000\n"
    "                        holding 44 = 0x0200   live off      # comment\n"
    "  --fault PLAN        faults on the answers, e.g.\n"
    "                        drop=0.1,corrupt=0.05,split=0.2,\n"
    "                        delay=300,silence-after=20\n"
    "                      (also delay-rate=P, silence-for=MS)\n"
    "  --seed N            seed of the faults and of the live values (default 1)\n"
    "  --unlock-code C     the six characters that unlock the grid registers\n"
    "                      (default: the code a new unit ships with, as the tool's)\n"
    "  --no-lock           grid registers open without the unlock, as on older units\n"
    "  --modbus-version V  Modbus protocol version, e.g. 2.14 (default 3.15); below\n"
    "                      2.15 the serial number and model code take the service\n"
    "                      frames only\n"
    "  --grid-code vde|cei  grid settings of a unit commissioned under VDE-AR-N 4105\n"
    "                      (default) or CEI 0-21: limits, trip times, PF curve, modes\n"
    "  --model-code N      model code in register 43 (default 0); 100..199 and most\n"
    "                      others keep trip times in 10 or 20 ms below firmware 310,\n"
    "                      1 and 210 keep U> at register 36, 101 refuses writes of 81\n"
    "                      (its derating start point is at 134)\n"
    "  --firmware-tag T    four characters in registers 69, 70 (default R207); CS17\n"
    "                      refuses writes of 19, 35 and 39; 0C27..0C29 count 20 ms\n"
    "  --identity-locked   acknowledge serial number and model code writes, but keep\n"
    "                      both\n"
    "  --selftest-fail N   the self-test's step N (1..8) trips too late and fails\n"
    "  --selftest-never-start  take the self-test's start command, but never begin\n"
    "  --firmware-out FILE  write the image each completed firmware update programmed\n"
    "                      (erased bytes 0xFF) to FILE\n"
    "  --loader-fault PLAN  faults of the firmware loaders, e.g.\n"
    "                        erase-silent,lose-ack=3\n"
    "                      (also erase-refused, refuse-block=N, split-acks,\n"
    "                      trailing-byte,\n"
    "                      ignore=start|header|block|next|ready|end|sum)\n"
    "  --refuse-read F:START  answer every read of function F (3 holding, 4 input)\n"
    "                      that starts at register START with exception 2, as a\n"
    "                      unit without that block does; may be given again\n"
    "  --erase-ms N        how long the loaders take to erase the flash (default\n"
    "                      2500)\n"
    "  --verbose           log every frame on stderr\n"
    "  --version           the program's version\n"
    "  --help              this text\n";

// The options in the result are filled in as the arguments are read, so after any outcome but Run
// they may be half set and are not to be used.
ParsedArgs ParseSimArgs(const std::vector<std::string>& args) {
  ParsedArgs parsed;
  ProgramOptions& o = parsed.options;
  // Both plans stay text until the loop is over, because the fault plan is parsed with the seed
  // and --seed may come after --fault.
  std::string faultSpec, loaderFaultSpec;
  uint32_t address = 1, baud = 0, seed = 1, eraseMs = LoaderOptions{}.eraseMs;
  std::string unlockCode = kFactoryUnlockCode;
  // Both stay 0 when their option is absent and are handed on as 0; for failStep that means every
  // step passes.
  uint32_t modbusVersion = 0, failStep = 0;
  GridProfileOptions form;
  // Records the reason and returns a copy of the result, so that a branch can refuse the line in a
  // single return statement.
  auto usage = [&parsed](std::string why) {
    parsed.outcome = ParsedArgs::Outcome::UsageError;
    parsed.error = std::move(why);
    return parsed;
  };
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    // Takes the next argument as the option's value and moves i past it, so the loop doesn't read
    // it as an option. It doesn't look at the text: "--link --echo" names a link "--echo". At the
    // end of the list it returns false and leaves out alone.
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) return false;
      out = args[++i];
      return true;
    };
    std::string v;
    // Returns at once, so what follows is not checked: "--help --baud x" shows the help, while
    // "--baud x --help" is a usage error.
    if (arg == "--help" || arg == "-h") {
      parsed.outcome = ParsedArgs::Outcome::Help;
      return parsed;
    } else if (arg == "--version") {
      parsed.outcome = ParsedArgs::Outcome::Version;
      return parsed;
    } else if (arg == "--verbose" || arg == "-v") {
      o.verbose = true;
    } else if (arg == "--link") {
      // An empty path is refused because an empty linkPath stands for no link.
      if (!value(o.linkPath) || o.linkPath.empty()) return usage("--link needs a path");
    } else if (arg == "--registers") {
      if (!value(o.registersPath)) return usage("--registers needs a file");
    } else if (arg == "--fault") {
      if (!value(faultSpec)) return usage("--fault needs a plan");
    } else if (arg == "--addr") {
      // v is still empty when the value is missing, so that case gets the single-address wording;
      // a comma in the text selects the wording for lists.
      if (!value(v) || !ReadAddresses(v, o.addresses))
        return usage(v.find(',') == std::string::npos
                         ? "--addr needs a number 1..255"
                         : "--addr needs numbers 1..255 separated by commas, each once");
      // Keeps the simulator's own address equal to the first unit on the line; without --addr both
      // are 1.
      address = o.addresses.front();
    } else if (arg == "--echo") {
      o.echo = true;
    } else if (arg == "--tcp") {
      if (!value(v) || !ReadHostPort(v, o.tcpHost, o.tcpPort))
        return usage("--tcp needs HOST:PORT, for example 127.0.0.1:4001");
      o.tcp = true;
    } else if (arg == "--baud") {
      // The range starts above 0, because a baud of 0 is what remains when the option is absent.
      if (!value(v) || !ReadNumber(v, baud) || baud < 50 || baud > 4'000'000)
        return usage("--baud needs a rate such as 9600");
    } else if (arg == "--unlock-code") {
      if (!value(unlockCode) || !AcceptableUnlockCode(unlockCode))
        return usage("--unlock-code needs six printable ASCII characters");
    } else if (arg == "--no-lock") {
      unlockCode.clear();
    } else if (arg == "--modbus-version") {
      // "2.14" or "214"; stored as hundredths, as register 73 holds it.
      const bool ok = value(v);
      const size_t dot = v.find('.');
      uint32_t whole = 0, part = 0;
      // With a dot, exactly two digits must follow: "2.14" has 4 characters and its dot at 1, and
      // 4 - 1 = 3 covers the dot and two digits. This refuses "2.1", which could be read as 2.01
      // or 2.10. Without a dot the number is taken as hundredths already.
      if (!ok ||
          (dot == std::string::npos ? !ReadNumber(v, modbusVersion)
                                    : v.size() - dot != 3 || !ReadNumber(v.substr(0, dot), whole) ||
                                          !ReadNumber(v.substr(dot + 1), part)))
        return usage("--modbus-version needs a version such as 2.14");
      // "2.14" becomes 2 * 100 + 14 = 214, the same as the dotless form.
      if (dot != std::string::npos) modbusVersion = whole * 100 + part;
      if (modbusVersion > 0xFFFF) return usage("--modbus-version is too large");
    } else if (arg == "--grid-code") {
      if (!value(v) || !ParseGridCode(v, form.code)) return usage("--grid-code needs vde or cei");
    } else if (arg == "--model-code") {
      uint32_t code = 0;
      // The range is checked on the 32-bit number, before the cast below could cut it to 16 bits.
      if (!value(v) || !ReadNumber(v, code) || code > 0xFFFF)
        return usage("--model-code needs a number 0..65535");
      form.modelCode = static_cast<uint16_t>(code);
    } else if (arg == "--firmware-tag") {
      const bool ok = value(form.firmwareTag);
      bool printable = form.firmwareTag.size() == 4;
      // Space to tilde. A byte above 0x7F fails whether char is signed or not: it is then either
      // negative or greater than 0x7E.
      for (const char c : form.firmwareTag) printable = printable && c >= 0x20 && c <= 0x7E;
      if (!ok || !printable) return usage("--firmware-tag needs four printable characters");
    } else if (arg == "--identity-locked") {
      o.identityLocked = true;
    } else if (arg == "--selftest-fail") {
      // A step of 0 is refused, since failStep uses 0 for a test that passes.
      if (!value(v) || !ReadNumber(v, failStep) || failStep < 1 || failStep > 8)
        return usage("--selftest-fail needs a step 1..8");
    } else if (arg == "--selftest-never-start") {
      o.neverStart = true;
    } else if (arg == "--firmware-out") {
      if (!value(o.firmwareOut) || o.firmwareOut.empty())
        return usage("--firmware-out needs a file");
    } else if (arg == "--loader-fault") {
      if (!value(loaderFaultSpec)) return usage("--loader-fault needs a plan");
    } else if (arg == "--refuse-read") {
      const bool ok = value(v);
      const size_t colon = v.find(':');
      uint32_t function = 0, start = 0;
      // The colon is tested before the text is split, and both numbers are checked before they are
      // narrowed: "4:45" becomes function 4, register 45.
      if (!ok || colon == std::string::npos || !ReadNumber(v.substr(0, colon), function) ||
          (function != 3 && function != 4) || !ReadNumber(v.substr(colon + 1), start) ||
          start > 0xFFFF)
        return usage("--refuse-read needs a read such as 4:45 (function 3 or 4, a register)");
      o.sim.refusedReads.push_back({static_cast<uint8_t>(function), static_cast<uint16_t>(start)});
    } else if (arg == "--erase-ms") {
      if (!value(v) || !ReadNumber(v, eraseMs)) return usage("--erase-ms needs a number");
    } else if (arg == "--seed") {
      if (!value(v) || !ReadNumber(v, seed)) return usage("--seed needs a number");
    } else {
      return usage("unknown option " + std::string(arg));
    }
  }

  // Tested after the loop, so the two options clash in whichever order they were given.
  if (o.tcp && !o.linkPath.empty()) return usage("--link names a pty; it cannot go with --tcp");

  SimulatorOptions& options = o.sim;
  // The cast loses nothing: ReadAddresses lets through only 1..255.
  options.address = static_cast<uint8_t>(address);
  options.baud = baud;
  options.seed = seed;
  options.grid.unlockCode = unlockCode;
  options.modbusVersion = static_cast<uint16_t>(modbusVersion);
  options.form = form;
  std::string error;
  // The same seed goes to the fault plan and, above, to the simulator's options, so one --seed
  // governs both.
  const auto plan = FaultPlan::Parse(faultSpec, seed, &error);
  if (!plan) return usage("--fault: " + error);
  options.faults = *plan;
  const auto loaderFaults = LoaderFaults::Parse(loaderFaultSpec, &error);
  if (!loaderFaults) return usage("--loader-fault: " + error);
  options.loaders.faults = *loaderFaults;
  options.loaders.eraseMs = eraseMs;
  o.failStep = static_cast<uint8_t>(failStep);
  // The outcome is still Run, its initial value, as every other outcome has returned earlier.
  return parsed;
}

}  // namespace pel::sim
