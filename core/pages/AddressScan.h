#pragma once
// The search for an inverter whose address nobody wrote down: each address
// of a range gets one identity read (holding registers 0..44, the Device
// Info page's first read) and a short bound, and every unit that answers is
// listed with its serial number, model code and firmware version. A scan
// only reads.
//
// It runs as fast as the line allows, not at the poll period: the next
// request goes out as soon as the answer before it is whole and the line has
// been quiet for the frame gap, or as soon as its bound has run out. The
// caller ticks it often (every millisecond or two) with its clock's time.

#include <cstdint>
#include <string>
#include <vector>

#include "link/SerialPort.h"

namespace pel {

struct FoundUnit {
  uint8_t address;
  std::string serial;    // holding 23..27, ten characters
  std::string model;     // from holding 28 and 29, "D3T1P1U2M1S5"
  std::string firmware;  // holding 9..11, five characters
};

class AddressScan {
 public:
  // The whole answer to a read of 45 registers at 9600 baud takes 99 ms;
  // a unit answers within a few ms more, a device server adds its network's.
  static constexpr uint32_t kDefaultBoundMs = 300;
  // 3.5 characters at 9600 baud, rounded up.
  static constexpr uint32_t kDefaultGapMs = 4;

  struct Range {
    uint8_t from = 1;
    uint8_t to = 247;
  };

  // `port` is open and stays the caller's.
  AddressScan(SerialPort& port, Range range, uint32_t boundMs = kDefaultBoundMs,
              uint32_t gapMs = kDefaultGapMs);

  // Reads what has arrived, judges it and sends the next request when its
  // time has come.
  void Tick(uint64_t nowMs);

  bool Done() const { return step_ == Step::Done; }
  // Addresses whose request has gone out, and how many there are in all.
  uint32_t Tried() const { return tried_; }
  uint32_t Total() const { return static_cast<uint32_t>(range_.to - range_.from + 1); }
  // The address asked last (or next, before the first request).
  uint8_t Current() const { return address_; }
  const std::vector<FoundUnit>& Found() const { return found_; }

  // The identity in a whole answer of `address` to the read of holding
  // 0..44; false when the bytes are no such answer (wrong length, address,
  // function or CRC).
  static bool ReadIdentity(const uint8_t* answer, size_t length, uint8_t address, FoundUnit& unit);

 private:
  enum class Step : uint8_t { Send, Await, Quiet, Done };

  void Send(uint64_t nowMs);
  void Next();

  SerialPort& port_;
  Range range_;
  uint32_t boundMs_;
  uint32_t gapMs_;
  Step step_ = Step::Send;
  uint8_t address_;
  uint32_t tried_ = 0;
  uint64_t sentAtMs_ = 0;
  uint64_t quietFromMs_ = 0;  // the last byte's arrival, or the bound's end
  std::vector<uint8_t> answer_;
  std::vector<FoundUnit> found_;
};

}  // namespace pel
