#pragma once
// The in-process serial port the tests use: a pel::SerialPort joined to a
// LineResponder, on a virtual clock that the test advances itself.
//
//   SimClock clock;
//   Simulator sim;
//   SimPort port(sim.line(), clock);   // hand it to the dialog as its port
//   ... clock.Advance(495); dlg.OnPollMessage(); ...
//
// Open accepts every name except those given failures with FailOpen (to play
// a missing device, a port held by another program, refused line settings).
// The device end has one holder at a time: a second SimPort on the same
// responder fails to open with "busy", as a real port opened exclusively does.

#include <cstdint>
#include <map>
#include <string>

#include "LineResponder.h"
#include "link/SerialPort.h"
#include "shell/Clock.h"

namespace pel::sim {

// Virtual time for tests: milliseconds since the start, and a local date and
// time that moves with it. WaitMs (asked for by the firmware transfer)
// advances the clock, so nothing ever sleeps.
class SimClock : public pel::Clock {
 public:
  explicit SimClock(LocalTime start = LocalTime{2026, 12, 18, 9, 30, 15}) : start_(start) {}

  uint64_t NowMs() const { return nowMs_; }
  void Advance(uint64_t ms) { nowMs_ += ms; }

  LocalTime Now() const override;
  void WaitMs(uint32_t ms) override { Advance(ms); }

 private:
  LocalTime start_;
  uint64_t nowMs_ = 0;
};

class SimPort : public pel::SerialPort {
 public:
  SimPort(LineResponder& line, SimClock& clock) : line_(line), clock_(clock) {}
  ~SimPort() override { Close(); }

  // Open(name) then fails with `result` and `failure` (for OpenFailed the
  // port stays closed; for SettingsFailed and MaskFailed it stays open).
  void FailOpen(const std::string& name, PortOpenResult result, PortFailure failure);
  // The usual failures, worded as the system words them.
  void MakeMissing(const std::string& name);
  void MakeBusy(const std::string& name);

  PortOpenResult Open(const std::string& name, PortFailure& failure) override;
  bool IsOpen() const override { return open_; }
  size_t ReadAvailable(uint8_t* destination, size_t capacity) override;
  void Write(const uint8_t* bytes, size_t length) override;
  void Discard() override;
  void Close() override;

  // The device went away (adapter pulled): the port closes, as the real
  // adapter closes it on a read error.
  void Vanish() { Close(); }

  const std::string& Name() const { return name_; }
  uint32_t reads = 0;   // ReadAvailable calls while open
  uint32_t writes = 0;  // Write calls while open

 private:
  struct Failure {
    PortOpenResult result;
    PortFailure failure;
  };

  LineResponder& line_;
  SimClock& clock_;
  std::map<std::string, Failure> failures_;
  std::string name_;
  bool open_ = false;
  bool holding_ = false;  // holds the device end of the line
};

}  // namespace pel::sim
