// pellator-sim's command line turned into the simulator's options, or the
// one-line reason it is refused.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "SimOptions.h"
#include "pages/UnlockCode.h"

namespace pel::sim {
namespace {

using Args = std::vector<std::string>;

// Argument lists go through ParseSimArgs, and the outcome, the options or the error text is
// checked. Accepted lines are table driven: each case pairs its arguments with a predicate over
// the resulting ProgramOptions, so a case checks just the fields it cares about. Refused lines are
// compared with their exact message, which makes the wording part of what is tested. No simulator
// is started; the parser's result is all that is looked at.
TEST(SimOptions, OptionsReachTheSimulator) {
  struct Case {
    Args args;
    // A predicate instead of a whole expected ProgramOptions, so a new option with a default does
    // not touch the existing cases.
    std::function<bool(const ProgramOptions&)> holds;
  };
  // The empty first case pins the defaults. A version may be written with a point or as the plain
  // number the option stores: 2.14 becomes 214, and 315 stays 315.
  const Case cases[] = {
      {{},
       [](const ProgramOptions& o) {
         return o.sim.address == 1 && o.sim.baud == 0 && o.sim.seed == 1 &&
                o.sim.grid.unlockCode == kDefaultUnlockCode && o.sim.form.code == GridCode::Vde &&
                o.sim.modbusVersion == 0 && o.linkPath.empty() && o.failStep == 0;
       }},
      {{"--addr", "247", "--baud", "9600", "--seed", "7"},
       [](const ProgramOptions& o) {
         return o.sim.address == 247 && o.sim.baud == 9600 && o.sim.seed == 7;
       }},
      {{"--modbus-version", "2.14"},
       [](const ProgramOptions& o) { return o.sim.modbusVersion == 214; }},
      {{"--modbus-version", "315"},
       [](const ProgramOptions& o) { return o.sim.modbusVersion == 315; }},
      {{"--no-lock"}, [](const ProgramOptions& o) { return o.sim.grid.unlockCode.empty(); }},
      {{"--unlock-code", "AbCdEf"},
       [](const ProgramOptions& o) { return o.sim.grid.unlockCode == "AbCdEf"; }},
      {{"--grid-code", "cei", "--model-code", "101", "--firmware-tag", "CS17"},
       [](const ProgramOptions& o) {
         return o.sim.form.code == GridCode::Cei && o.sim.form.modelCode == 101 &&
                o.sim.form.firmwareTag == "CS17";
       }},
      {{"--fault", "drop=0.5", "--loader-fault", "erase-silent", "--erase-ms", "10"},
       [](const ProgramOptions& o) {
         return o.sim.faults.Describe() != "none" && o.sim.loaders.faults.Describe() != "none" &&
                o.sim.loaders.eraseMs == 10;
       }},
      {{"--refuse-read", "4:45", "--refuse-read", "3:0"},
       [](const ProgramOptions& o) {
         // A repeated --refuse-read adds to the list instead of replacing the entry before, and
         // the order of the command line is kept.
         const auto& r = o.sim.refusedReads;
         return r.size() == 2 && r[0].function == 4 && r[0].start == 45 && r[1].function == 3 &&
                r[1].start == 0;
       }},
      {{"--link", "/tmp/x", "--registers", "r.txt", "--firmware-out", "f.bin", "-v",
        "--identity-locked", "--selftest-fail", "8", "--selftest-never-start"},
       [](const ProgramOptions& o) {
         return o.linkPath == "/tmp/x" && o.registersPath == "r.txt" && o.firmwareOut == "f.bin" &&
                o.verbose && o.identityLocked && o.failStep == 8 && o.neverStart;
       }},
      {{"--addr", "7,1,42", "--echo", "--tcp", "127.0.0.1:4001"},
       [](const ProgramOptions& o) {
         // The first address of the list also becomes sim.address, and the list stays in the order
         // given, not sorted.
         return o.sim.address == 7 && o.addresses == std::vector<uint8_t>{7, 1, 42} && o.echo &&
                o.tcp && o.tcpHost == "127.0.0.1" && o.tcpPort == 4001;
       }},
      {{"--tcp", "[::1]:0"},
       [](const ProgramOptions& o) {
         // The brackets only separate the IPv6 address from the port and are not part of tcpHost.
         // Port 0 is accepted.
         return o.tcp && o.tcpHost == "::1" && o.tcpPort == 0 && o.addresses.size() == 1 && !o.echo;
       }},
  };
  for (const Case& c : cases) {
    const ParsedArgs parsed = ParseSimArgs(c.args);
    // Options are worth checking only after a successful parse, so a refusal ends the test here
    // and prints the parser's reason.
    ASSERT_EQ(parsed.outcome, ParsedArgs::Outcome::Run) << parsed.error;
    EXPECT_TRUE(c.holds(parsed.options)) << (c.args.empty() ? "(none)" : c.args[0]);
  }
  // Help wins even though a valid option stands before it.
  EXPECT_EQ(ParseSimArgs({"--baud", "9600", "--help"}).outcome, ParsedArgs::Outcome::Help);
  EXPECT_EQ(ParseSimArgs({"--version"}).outcome, ParsedArgs::Outcome::Version);
}

// Each bad line must give UsageError and exactly the message in the table. Many values sit just
// past a limit: 65536 where 65535 is the largest, step 9 where 8 is the last, 256 within an
// address list. Others are malformed, such as an empty list item, a missing host or a stray letter
// after the digits.
TEST(SimOptions, RefusedLinesSayWhy) {
  const char* const kRefuseReadWords =
      "--refuse-read needs a read such as 4:45 (function 3 or 4, a register)";
  struct Case {
    Args args;
    const char* error;
  };
  // The --addr wording depends on the input: a lone bad value gets the single-number message,
  // while a list with commas gets the one about separators and duplicates. CS1\x7f has the right
  // length of four, but its last character is DEL, which is not printable; CS170 fails on length
  // alone.
  const Case cases[] = {
      {{"--addr", "0"}, "--addr needs a number 1..255"},
      {{"--addr"}, "--addr needs a number 1..255"},
      {{"--baud", "49"}, "--baud needs a rate such as 9600"},
      {{"--link", ""}, "--link needs a path"},
      {{"--unlock-code", "12345"}, "--unlock-code needs six printable ASCII characters"},
      {{"--modbus-version", "2.1"}, "--modbus-version needs a version such as 2.14"},
      {{"--modbus-version", "65536"}, "--modbus-version is too large"},
      {{"--grid-code", "VDE"}, "--grid-code needs vde or cei"},
      {{"--model-code", "65536"}, "--model-code needs a number 0..65535"},
      {{"--firmware-tag", "CS1\x7f"}, "--firmware-tag needs four printable characters"},
      {{"--firmware-tag", "CS170"}, "--firmware-tag needs four printable characters"},
      {{"--selftest-fail", "9"}, "--selftest-fail needs a step 1..8"},
      {{"--seed", "-1"}, "--seed needs a number"},
      {{"--refuse-read", "6:45"}, kRefuseReadWords},
      {{"--refuse-read", "4"}, kRefuseReadWords},
      {{"--refuse-read", "4:65536"}, kRefuseReadWords},
      {{"--refuse-read", "4:4x"}, kRefuseReadWords},
      {{"--frobnicate"}, "unknown option --frobnicate"},
      {{"--addr", "1,7,1"}, "--addr needs numbers 1..255 separated by commas, each once"},
      {{"--addr", "1,,7"}, "--addr needs numbers 1..255 separated by commas, each once"},
      {{"--addr", "1,256"}, "--addr needs numbers 1..255 separated by commas, each once"},
      {{"--tcp", "4001"}, "--tcp needs HOST:PORT, for example 127.0.0.1:4001"},
      {{"--tcp", "localhost:65536"}, "--tcp needs HOST:PORT, for example 127.0.0.1:4001"},
      {{"--tcp", ":4001"}, "--tcp needs HOST:PORT, for example 127.0.0.1:4001"},
      {{"--tcp", "127.0.0.1:0", "--link", "/tmp/x"}, "--link names a pty; it cannot go with --tcp"},
  };
  for (const Case& c : cases) {
    const ParsedArgs parsed = ParseSimArgs(c.args);
    EXPECT_EQ(parsed.outcome, ParsedArgs::Outcome::UsageError) << c.args[0];
    EXPECT_EQ(parsed.error, c.error) << c.args[0];
  }
  // Here only the start of the message is pinned, so the detail after the prefix may change
  // freely. rfind with position 0 can match nowhere but at the beginning, which makes it a
  // starts-with test.
  const ParsedArgs fault = ParseSimArgs({"--fault", "drop=2"});
  EXPECT_EQ(fault.outcome, ParsedArgs::Outcome::UsageError);
  EXPECT_EQ(fault.error.rfind("--fault: ", 0), 0u) << fault.error;
}

}  // namespace
}  // namespace pel::sim
