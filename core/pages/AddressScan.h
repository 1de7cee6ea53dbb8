#pragma once
// The search for an inverter whose address nobody wrote down: each address
// of a range gets an identity read (holding registers 0..44, the Device
// Info page's first read) and a short bound, and every unit that answers is
// listed with its serial number, model code and firmware version, or with
// the exception it refused the read with. A scan only reads.
//
// It runs as fast as the line allows, not at the poll period: the next
// request goes out as soon as the answer before it is whole and the line has
// been quiet for the frame gap, or as soon as its bound has run out. It reads
// the line as the snapshot does: first when the answer can be whole at the
// earliest, then every 3.5 characters, so that an answer is taken in one read
// and shows on the line monitor as one frame. Bytes that arrive but make no
// good answer (damaged on the line) have the address asked again; an address
// where nothing arrives within the bound is asked once.
//
// Whoever drives it ticks it at DueMs() (sooner does no harm) with its
// clock's time, and hands it the onlooker of the line's run (the counters,
// the line monitor), which hears every request and the verdict on each.

#include <cstdint>
#include <string>
#include <vector>

#include "link/PollWatch.h"
#include "link/SerialPort.h"

namespace pel {

struct FoundUnit {
  uint8_t address = 0;
  std::string serial;    // holding 23..27, ten characters
  std::string model;     // from holding 28 and 29, "D3T1P1U2M1S5"
  std::string firmware;  // holding 9..11, five characters
  // Not 0: the unit answered the identity read with this Modbus exception
  // (another register map); it has no identity above.
  uint8_t exception = 0;
};

class AddressScan {
 public:
  // The whole answer to a read of 45 registers at 9600 baud takes 99 ms
  // after its request; a unit answers within a few ms more, a device server
  // adds its network's. Counted from the end of the request on the wire.
  static constexpr uint32_t kDefaultBoundMs = 300;
  // Requests to one address at most: a damaged answer is asked again twice.
  static constexpr uint32_t kTries = 3;

  struct Range {
    uint8_t from = 1;
    uint8_t to = 247;
  };

  // `port` is open and stays the caller's; `watch` (may be null) hears the run.
  AddressScan(SerialPort& port, Range range, PollWatch* watch, uint32_t boundMs = kDefaultBoundMs);

  // Reads what has arrived, judges it and sends the next request when its
  // time has come. Before DueMs() it does nothing.
  void Tick(uint64_t nowMs);
  // When the next tick has something to do (0 before the first tick).
  uint64_t DueMs() const { return dueMs_; }

  bool Done() const { return step_ == Step::Done; }
  // Addresses whose request has gone out, and how many there are in all.
  uint32_t Tried() const { return tried_; }
  uint32_t Total() const { return static_cast<uint32_t>(range_.to - range_.from + 1); }
  // The address asked last (or next, before the first request).
  uint8_t Current() const { return address_; }
  // Requests sent to the current address so far.
  uint32_t Tries() const { return tries_; }
  const std::vector<FoundUnit>& Found() const { return found_; }

  // The identity in a whole answer of `address` to the read of holding
  // 0..44; false when the bytes are no such answer (wrong length, address,
  // function or CRC).
  static bool ReadIdentity(const uint8_t* answer, size_t length, uint8_t address, FoundUnit& unit);

 private:
  // Send: the address's request goes out. Await: its answer is read at its
  // earliest, then every gap until it is whole or the bound ends. Quiet: the
  // line must fall silent for a gap before the next request. Done.
  enum class Step : uint8_t { Send, Await, Quiet, Done };

  void Send(uint64_t nowMs);
  void Await(uint64_t nowMs);
  void Judge(uint64_t nowMs);
  void Quiet(uint64_t nowMs, size_t got);
  void Next();
  // Whether answer_ holds as many bytes as its own shape promises.
  bool AnswerComplete() const;

  SerialPort& port_;
  Range range_;
  PollWatch* watch_;
  uint32_t boundMs_;
  Step step_ = Step::Send;
  bool started_ = false;
  uint8_t address_;
  uint32_t tried_ = 0;
  uint32_t tries_ = 0;       // requests to address_
  bool heard_ = false;       // some try of address_ brought bytes
  bool retry_ = false;       // address_ is asked again after the quiet
  uint64_t dueMs_ = 0;       // the next tick with work
  uint64_t boundEndMs_ = 0;  // the latest request's bound runs out
  uint64_t quietEndMs_ = 0;  // the longest the line is waited for to fall silent
  uint8_t request_[8] = {};
  std::vector<uint8_t> answer_;
  std::vector<FoundUnit> found_;
};

}  // namespace pel
