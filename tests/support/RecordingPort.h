#pragma once
// A serial port in front of another that keeps every frame the tool writes,
// decoded as a request where it is one, with the moment it was written and
// the waits asked for before it; chosen requests can be kept from the
// inverter (it then never sees them, as if the line had swallowed them).

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "SimPort.h"
#include "link/SerialPort.h"

namespace pel::test {

// The simulator's virtual clock, also keeping every wait the tool asks for.
class RecordingSimClock : public sim::SimClock {
 public:
  void WaitMs(uint32_t ms) override {
    waits.push_back(ms);
    SimClock::WaitMs(ms);
  }
  std::vector<uint32_t> waits;
};

// A request frame decoded: address, function, register, value or count.
struct Request {
  uint8_t address = 0;
  uint8_t function = 0;
  uint16_t reg = 0;
  uint16_t value = 0;
  bool operator==(const Request&) const = default;
};

class RecordingPort : public SerialPort {
 public:
  RecordingPort(SerialPort& inner, const RecordingSimClock& clock) : inner_(inner), clock_(clock) {}

  PortOpenResult Open(const std::string& name, PortFailure& failure) override {
    return inner_.Open(name, failure);
  }
  bool IsOpen() const override { return inner_.IsOpen(); }
  size_t ReadAvailable(uint8_t* destination, size_t capacity) override {
    return inner_.ReadAvailable(destination, capacity);
  }
  void Write(const uint8_t* bytes, size_t length) override {
    Request r;
    if (length >= 6) {
      r = {bytes[0], bytes[1], static_cast<uint16_t>(bytes[2] << 8 | bytes[3]),
           static_cast<uint16_t>(bytes[4] << 8 | bytes[5])};
    }
    requests.push_back(r);
    written.emplace_back(bytes, bytes + length);
    writtenAtMs.push_back(clock_.NowMs());
    waitsBefore.push_back(clock_.waits.size());
    if (lost && lost(r, requests.size())) return;
    if (broken) return;  // a lost connection carries nothing
    inner_.Write(bytes, length);
  }
  void Discard() override { inner_.Discard(); }
  void Close() override { inner_.Close(); }
  bool Failed(PortFailure& failure) const override {
    if (!broken || !inner_.IsOpen()) return false;
    failure = *broken;
    return true;
  }

  // Writes (function 6) as (register, value) pairs, in the order sent.
  std::vector<std::pair<uint16_t, uint16_t>> Writes() const {
    std::vector<std::pair<uint16_t, uint16_t>> w;
    for (const Request& r : requests)
      if (r.function == 6) w.emplace_back(r.reg, r.value);
    return w;
  }
  // The registers of the requests, in the order sent.
  std::vector<uint16_t> Registers() const {
    std::vector<uint16_t> regs;
    for (const Request& r : requests) regs.push_back(r.reg);
    return regs;
  }

  // The test breaks the connection (a device server's, lost): from then on
  // nothing reaches the inverter and the port says why.
  std::optional<PortFailure> broken;

  std::vector<std::vector<uint8_t>> written;  // every frame, as written
  std::vector<Request> requests;              // every frame, decoded
  std::vector<uint64_t> writtenAtMs;          // the moment of each frame
  std::vector<size_t> waitsBefore;            // waits asked for before each frame
  // Requests for which this returns true never reach the inverter; `sent`
  // counts the requests so far, this one included.
  std::function<bool(const Request&, size_t sent)> lost;

 private:
  SerialPort& inner_;
  const RecordingSimClock& clock_;
};

}  // namespace pel::test
