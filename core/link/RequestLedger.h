#pragma once
// Which request an answer belongs to. A Modbus RTU answer carries no request
// number: a read answer names only its slave, function and byte count. When
// an answer comes late (a slow inverter, a resent block, a block given up
// on), it arrives after the next request went out and looks like that
// request's own answer whenever both read the same number of registers with
// the same function. The inverter answers in order, though, so the requests
// still waiting for their answer tell whose answer it is: the oldest waiting
// request it fits.

#include <array>
#include <cstddef>
#include <cstdint>

namespace pel {

class RequestLedger {
 public:
  // A request waits this many ticks for its answer before it is given up
  // on: the tick after it went out and the one after that, for an answer
  // that comes up to a period late. On a line that has shown it answers
  // within a tick, only the tick after.
  static constexpr uint32_t kWaitTicks = 2;

  // Forgets every request (a run begins or ends).
  void Clear();
  // A poll tick has begun; its read follows.
  void OnTick();
  // An eight-byte Modbus request went out (anything else is not recorded).
  void OnSent(const uint8_t* request, size_t length);
  // Called once per tick with the whole, correct answer the read brought
  // (or nothing): settles which waiting request it answers. True when that
  // is an earlier request than `latest`, the one the page waits for.
  bool AnswersEarlierRequest(const uint8_t* answer, const uint8_t* latest);
  // Called instead when the read brought bytes but no whole, correct answer.
  // Bytes of just the length the oldest waiting request's answer has, or an
  // exception answer to it, are that answer, damaged on the line or refused:
  // the request is answered and waits no more. Left waiting, it would take
  // the next request's answer for its own late one, and refuse it.
  void OnDamagedAnswer(const uint8_t* answer, size_t length);

 private:
  struct Sent {
    std::array<uint8_t, 8> bytes;
    uint32_t tick;
  };
  static constexpr size_t kCapacity = 8;
  void Forget(size_t count);

  std::array<Sent, kCapacity> waiting_{};
  size_t count_ = 0;
  // Whether answers come a tick late, as the last request sent once and
  // answered showed; until one has, the cautious guess.
  bool answersLate_ = true;
  uint32_t tick_ = 0;
};

// Whether `answer` (whole, correct CRC) has the shape of the answer to the
// eight-byte `request`: the same slave; for a read the same function and two
// bytes a register asked for; for a write the echo of the request.
bool FitsRequest(const uint8_t* answer, const uint8_t* request);

}  // namespace pel
