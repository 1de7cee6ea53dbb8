#pragma once
// pellator-sim's command line: the options of the simulated inverter and of
// the program around it, or why the line is refused.

#include <cstdint>
#include <string>
#include <vector>

#include "Simulator.h"

namespace pel::sim {

struct ProgramOptions {
  SimulatorOptions sim;
  std::string linkPath;       // empty: no link
  std::string registersPath;  // empty: the factory registers
  std::string firmwareOut;    // empty: programmed images are not written
  bool verbose = false;
  bool identityLocked = false;
  bool neverStart = false;  // the self-test takes its start but never begins
  uint8_t failStep = 0;     // 0: the self-test passes
  // The units on the line, first the one of sim.address; one by default.
  std::vector<uint8_t> addresses{1};
  bool echo = false;  // repeat every byte the tool sends, as a two-wire adapter does
  // Serve on a TCP socket instead of a pty, as a serial device server does.
  bool tcp = false;
  std::string tcpHost;   // the address to listen on
  uint16_t tcpPort = 0;  // 0: one the system chooses, printed on the first line
};

struct ParsedArgs {
  enum class Outcome { Run, Help, Version, UsageError };
  Outcome outcome = Outcome::Run;
  ProgramOptions options;  // for Run
  std::string error;       // for UsageError: what is wrong, in one line
};

extern const char* const kSimUsage;

// args without the program name.
ParsedArgs ParseSimArgs(const std::vector<std::string>& args);

}  // namespace pel::sim
