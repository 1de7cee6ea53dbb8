#pragma once
// The inverter's end of the serial line. It takes the bytes the tool sends,
// offers them to the line protocols (the Modbus slave and any that features
// add, see LineProtocol.h), runs the fault plan on every answer and hands the
// answers to the tool when their time has come.
//
// Time is whatever the caller says it is (ms): a test passes its virtual
// clock, pellator-sim the monotonic clock. Calls must not go back in time.
//
// Pacing. With a baud rate set, each byte takes 10 bit times on the line in
// both directions: the tool's bytes arrive one by one after the moment they
// were written, an answer starts when the request's last byte has arrived (or
// when the line last fell quiet, for frames recognised by the gap), and its
// bytes become available one by one, never overlapping an earlier answer.
// Without a baud rate everything is immediate.
//
// A frame gap (3.5 characters, at least 4 ms; 10 ms unpaced) of quiet on the
// line ends a frame that no protocol could place; its bytes are dropped.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "FaultPlan.h"
#include "Inverter.h"
#include "LineProtocol.h"
#include "ModbusSlave.h"

namespace pel::sim {

class LineResponder {
 public:
  explicit LineResponder(Inverter& inverter);
  ~LineResponder();

  Inverter& inverter() { return inverter_; }
  ModbusSlave& modbus() { return modbus_; }

  // 0 switches pacing off (the default).
  void SetBaud(uint32_t baud);
  void SetFaults(FaultPlan plan) { faults_ = std::move(plan); }
  // A two-wire adapter hears its own transmission: every byte the tool
  // writes comes back to it as it goes out on the wire, ahead of the answer.
  void SetEcho(bool echo) { echo_ = echo; }
  bool Echo() const { return echo_; }
  FaultPlan& Faults() { return faults_; }

  // Adds a protocol; the responder owns it. Returns it for the caller's use.
  template <class T>
  T& Add(std::unique_ptr<T> protocol) {
    T& ref = *protocol;
    protocols_.push_back(std::move(protocol));
    return ref;
  }

  // The tool wrote `length` bytes at nowMs.
  void FromTool(const uint8_t* bytes, size_t length, uint64_t nowMs);
  // Copies at most `capacity` of the bytes the inverter has sent by nowMs
  // into dest and returns their number. A split answer stops at its cut: the
  // rest comes with a later call.
  size_t ToTool(uint8_t* dest, size_t capacity, uint64_t nowMs);
  // Runs everything due by nowMs (arrivals, protocol ticks, gaps) without
  // handing anything over. FromTool and ToTool do this themselves.
  void AdvanceTo(uint64_t nowMs);

  // The earliest moment at which something will happen on its own (a byte
  // arrives or becomes available, a protocol ticks, a gap ends), or
  // LineProtocol::kNoTick. pellator-sim sleeps until then. While the tool's
  // end cannot take more bytes, those falling due for it change nothing:
  // `towardTool` false leaves them out, so that a full pty is waited on, not
  // polled for every byte.
  uint64_t NextEventMs(bool towardTool = true) const;
  // True when the next byte for the tool waits behind a split cut: it is
  // released by the next ToTool call, so a pty must let the tool read first.
  bool HeldAtSplit() const;
  // The most bytes of the tool's that wait for their time on a paced line;
  // more than a minute of the wire at 9600 baud.
  static constexpr size_t kMaxQueuedFromTool = 64 * 1024;
  // Bytes the tool wrote that found the queue full and were dropped, so far.
  uint64_t DroppedFromTool() const { return droppedFromTool_; }
  // Forgets what was sent up to nowMs and what the tool sent that has not been
  // taken: a port being opened starts with empty queues.
  void DiscardPending(uint64_t nowMs);

  // The time of the event being handled; hooks use it (live values, timers).
  uint64_t NowMs() const { return nowUs_ / 1000; }

  // A line per frame for a traffic log ("<- 01 03 ..." / "-> ..."), or none.
  using Log = std::function<void(const std::string& line)>;
  void SetLog(Log log) { log_ = std::move(log); }

  // The device end can be held by one port at a time.
  bool Attach();
  void Detach() { attached_ = false; }

 private:
  struct InByte {
    uint8_t value;
    uint64_t atUs;  // arrival
  };
  struct OutByte {
    uint8_t value;
    uint64_t atUs;   // available to the tool
    bool cutBefore;  // a split: released only by a later ToTool call
  };

  uint64_t GapUs() const;
  void Offer(bool idle);
  void Send(std::vector<uint8_t> answer, const char* from);
  void LogFrame(const char* direction, const uint8_t* bytes, size_t length, const char* note);

  Inverter& inverter_;
  ModbusSlave modbus_;
  std::vector<std::unique_ptr<LineProtocol>> protocols_;
  FaultPlan faults_;
  uint32_t baud_ = 0;
  bool echo_ = false;
  uint64_t nowUs_ = 0;

  std::deque<InByte> incoming_;  // written by the tool, not yet arrived
  uint64_t droppedFromTool_ = 0;
  uint64_t lastInUs_ = 0;       // arrival of the last byte the tool wrote
  std::vector<uint8_t> rx_;     // arrived, not yet consumed
  uint64_t rxLastUs_ = 0;       // arrival of the last byte in rx_
  bool rxIdleOffered_ = false;  // rx_ was offered once the line fell quiet

  std::deque<OutByte> out_;  // answer bytes for the tool
  uint64_t outLastUs_ = 0;   // end of the last answer on the line

  bool attached_ = false;
  Log log_;
};

}  // namespace pel::sim
