#pragma once
// One poll cycle: everything a line's polling run owns. The port (opened with
// what the driver still held dropped), the frame buffer with its per-tick
// bookkeeping, the requests still waiting for their answers, the answer
// check, the period, the step and the retries. The main window, the record
// form and each CLI command own one each; nothing in it is shared.
//
// A tick is Collect, then the page's handler, then Deliver. Collect reads
// what arrived and judges every answer in it; the one that answers the
// request sent last is left at the start of RxBuf for the page. Deliver
// sends what the page left in TxBuf, unless its answer would look like the
// answer to another request still waiting: then the request waits, and
// goes out on the first tick at which it can no longer be confused.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

#include "link/AnswerVerdict.h"
#include "link/FrameBuf.h"
#include "link/ModbusCodec.h"
#include "link/PollWatch.h"
#include "link/RequestLedger.h"
#include "link/SerialPort.h"

namespace pel {

class PollCycle {
 public:
  // Whoever paces the cycle's ticks (link/Ticker.h) hears when a run begins
  // and when it ends, so that it wakes only while one is under way.
  class Pacer {
   public:
    virtual void OnRunStart() = 0;
    virtual void OnRunEnd() = 0;

   protected:
    ~Pacer() = default;
  };

  // The ticker's sleep while no run is under way.
  static constexpr uint32_t kIdlePeriodMs = 1000;

  explicit PollCycle(SerialPort& port) : port_(port) {}
  PollCycle(const PollCycle&) = delete;
  PollCycle& operator=(const PollCycle&) = delete;

  // The port. An open port starts without the bytes its driver held from
  // before: they answer nothing this run asks.
  PortOpenResult OpenPort(const std::string& name, PortFailure& failure);
  bool PortOpen() const { return port_.IsOpen(); }
  void ClosePort();
  // Drops the bytes already received and not yet read.
  void DiscardWaiting();
  void Write(const uint8_t* bytes, size_t length);
  SerialPort& port() { return port_; }

  // A run begins: step 1, no retries, the period given. Requests an earlier
  // run left unanswered still wait: their answers may still be on the line.
  void Start(uint32_t periodMs);
  // The run ends: step 0, the port closed when it was open, nothing left to
  // send, the idle period.
  void Stop();
  bool Running() const { return PollStep != 0; }
  // For this run, an answer still coming in when a tick reads is kept and
  // joined to what the next tick reads before it is judged: a run that ticks
  // faster than answers cross the line sees them whole. Off again at Stop.
  void GatherAnswers(bool on) { gather_ = on; }

  // The first half of a tick: reads what arrived (not when `readPort` is
  // false: the service side of the remote link has no port) and judges it.
  // False when the page's handler is not due this tick: the request it left
  // still waits to go out, or has just gone out.
  bool Collect(bool readPort = true);
  // The second half: sends the TxLen bytes the handler left in TxBuf, or
  // keeps them for DeliverDelayed when the handler asked for a delay.
  void Deliver();
  // The frame this tick leaves goes out `ms` after the tick instead of at its
  // end: a loader that wants a pause before each frame gets it from the
  // pacer, never from a sleep on the owner's thread.
  void DelayDelivery(uint32_t ms) { delayMs_ = ms; }
  // How long after its tick the frame kept by Deliver is due; 0: none waits.
  uint32_t DelayedDeliveryMs() const { return delayed_ ? delayMs_ : 0; }
  // The delay has passed: the kept frame goes out.
  void DeliverDelayed();

  // What a page does on its cycle.
  FrameBuf& frame() { return frame_; }
  const FrameBuf& frame() const { return frame_; }
  uint8_t Step() const { return PollStep; }
  void GoTo(uint8_t step) { PollStep = step; }
  // Leaves the request in TxBuf, goes to `awaitStep` for its answer, retries 0.
  void Send(uint8_t address, uint8_t function, uint16_t reg, uint16_t value, uint8_t awaitStep) {
    BuildRequest(frame_, address, function, reg, value);
    PollStep = awaitStep;
    RetryCount = 0;
  }
  // True when RxBuf holds the answer to the request in TxBuf.
  bool Answered() const { return CheckAnswer(frame_); }
  // Nothing goes out at the end of this tick.
  void Silence() { frame_.TxLen = 0; }

  // Why the port stopped carrying bytes during this run (a device server's
  // connection refused or lost): Collect finds it before it reads, and the
  // owner ends the run. Null while the port works; a new run forgets it.
  const PortFailure* Failure() const { return failed_ ? &failure_ : nullptr; }

  // Another cycle on the same line hands over: the requests it left waiting
  // for their answers wait here now, so that a late answer to one of them is
  // taken for what it is. Only between runs.
  void TakeOverWaiting(const PollCycle& other) {
    ledger_ = other.ledger_;
    ledger_.NewRun();
  }
  void SetWatch(PollWatch* watch) { watch_ = watch; }
  void SetPacer(Pacer* pacer) { pacer_ = pacer; }
  // `pacer` paces the cycle no more (another may have taken its place).
  void DropPacer(const Pacer* pacer) {
    if (pacer_ == pacer) pacer_ = nullptr;
  }
  const RequestLedger& ledger() const { return ledger_; }
  // True while a request the page left waits to go out.
  bool Holding() const { return held_; }

  // The run state, named as the pages' tables name it. The ticker reads
  // PollStep and PollPeriodMs from its own thread, hence atomic.
  std::atomic<uint8_t> PollStep{0};
  uint32_t RetryCount = 0;
  uint32_t AuxCounter = 0;
  std::atomic<uint32_t> PollPeriodMs{kIdlePeriodMs};

 private:
  void Judge();
  bool KeepGathering(size_t received, const AnswerPiece& first);
  void Transmit();

  SerialPort& port_;
  FrameBuf frame_;
  RequestLedger ledger_;
  PollWatch* watch_ = nullptr;
  PortFailure failure_;
  bool failed_ = false;
  Pacer* pacer_ = nullptr;
  uint32_t delayMs_ = 0;         // asked for by the handler this tick
  bool delayed_ = false;         // TxBuf waits for its delay
  bool held_ = false;            // TxBuf waits to go out
  bool awaitingAnswer_ = false;  // the last frame sent was a Modbus request
  bool judgedSinceSent_ = false;
  bool sentThisRun_ = false;
  bool gather_ = false;
  uint8_t gathered_ = 0;  // bytes of an answer still coming in, at the start of RxBuf
};

}  // namespace pel
