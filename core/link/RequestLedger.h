#pragma once
// Which request an answer belongs to. A Modbus RTU answer carries no request
// number: a read answer names only its slave, function and byte count. When
// an answer comes late (a slow inverter, a resent block, a block given up
// on), it arrives after the next request went out and looks like that
// request's own answer whenever both read the same number of registers with
// the same function. The inverter answers in order, though, so the requests
// still waiting for their answer tell whose answer it is: the oldest waiting
// request it fits.
//
// That holds only while the request it really answers is still waiting. A
// request therefore waits far longer than one period (and longer still on a
// line that has shown answers that late), and the poll cycle does not send a
// request whose answer would look like the answer to another request still
// waiting (Conflicts): then no answer can be taken for the wrong request.

#include <array>
#include <cstddef>
#include <cstdint>

namespace pel {

class RequestLedger {
 public:
  // How long a request waits for its answer at least: answers a few periods
  // late at the usual periods still find their request waiting.
  static constexpr uint32_t kMinWaitMs = 2400;

  enum class Owner : uint8_t {
    None,     // no waiting request has an answer of that shape
    Latest,   // the request sent last (or a copy of it, which asks the same)
    Earlier,  // a request sent before the last one
  };

  // Forgets every request.
  void Clear();
  // A new run begins on the line: nothing it sends has been answered yet.
  // What an earlier run sent and is still waiting for stays waiting, for its
  // answer may still be on its way; whatever came meanwhile was dropped with
  // the port's receive queue when the port opened.
  void NewRun() { haveLatest_ = false; }
  // A poll tick has begun, `periodMs` after the one before; its read follows.
  // Requests that have waited too long are given up on.
  void OnTick(uint32_t periodMs);
  // A Modbus request went out (anything else is not recorded).
  void OnSent(const uint8_t* request, size_t length);
  // A whole answer with a correct CRC arrived: settles which waiting request
  // it answers; that request and the ones before it wait no more. An answer
  // of the oldest request's slave and function that fits no request (a short
  // read) answers that one, uselessly.
  Owner Settle(const uint8_t* answer, size_t length);
  // Bytes that are no whole answer arrived. Bytes of just the length the
  // oldest waiting request's answer has are that answer, damaged on the line:
  // the request is answered and waits no more. Left waiting, it would take
  // the next request's answer for its own late one, and refuse it.
  void OnDamagedAnswer(const uint8_t* answer, size_t length);

  // True when `request` must wait: another, different request whose answer
  // has the same shape still waits for its answer.
  bool Conflicts(const uint8_t* request, size_t length) const;
  // True while any request waits for its answer.
  bool Waiting() const { return count_ > 0; }
  // The request sent last, answered or not; null before the first.
  const uint8_t* Latest() const { return haveLatest_ ? latest_.data() : nullptr; }
  // How long a request waits before it is given up on, on this line.
  uint32_t WaitMs() const;

 private:
  // A request and the copies of it sent one after the other (a resend asks
  // the same, so any of its answers carries what it asked for).
  struct Sent {
    std::array<uint8_t, 8> bytes;
    uint64_t lastAtMs;  // when the newest copy went out
    uint32_t copies;    // copies whose answer is still to come
  };
  static constexpr size_t kCapacity = 8;
  void Forget(size_t count);

  std::array<Sent, kCapacity> waiting_{};
  size_t count_ = 0;
  std::array<uint8_t, 8> latest_{};
  bool haveLatest_ = false;
  uint64_t nowMs_ = 0;
  uint32_t slowestMs_ = 0;
};

// Whether `answer` (whole, correct CRC) has the shape of the answer to the
// eight-byte `request`: the same slave; for a read the same function and two
// bytes a register asked for; for a write the echo of the request.
bool FitsRequest(const uint8_t* answer, const uint8_t* request);
// Whether the answers to two requests have the same shape, so that one could
// pass for the other.
bool SameAnswerShape(const uint8_t* a, const uint8_t* b);
// The length of the answer to the eight-byte Modbus `request`.
size_t AnswerLength(const uint8_t* request);

}  // namespace pel
