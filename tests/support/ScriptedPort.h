#pragma once
// A serial port whose answers the test queues by hand, and which records
// every frame written. For the poll-cycle rules; page scenarios use the simulator.

#include <algorithm>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "link/SerialPort.h"

namespace pel::test {

class ScriptedPort : public SerialPort {
 public:
  PortOpenResult Open(const std::string& name, PortFailure& failure) override {
    openedNames.push_back(name);
    if (openResult == PortOpenResult::OpenFailed) {
      failure.reason = "No such device.";
      return openResult;
    }
    open = true;
    return openResult;
  }
  bool IsOpen() const override { return open; }
  size_t ReadAvailable(uint8_t* destination, size_t capacity) override {
    ++reads;
    const size_t n = std::min({capacity, incoming.size(), kMaxRead});
    for (size_t i = 0; i < n; ++i) {
      destination[i] = incoming.front();
      incoming.pop_front();
    }
    return n;
  }
  void Write(const uint8_t* bytes, size_t length) override {
    written.emplace_back(bytes, bytes + length);
  }
  // Bytes queued before the port opened stay for the test that asks for
  // stale bytes; a discard drops what waits, as a driver's flush does.
  void Discard() override {
    ++discards;
    incoming.clear();
  }
  void Close() override { open = false; }

  void Queue(const std::vector<uint8_t>& bytes) {
    incoming.insert(incoming.end(), bytes.begin(), bytes.end());
  }

  PortOpenResult openResult = PortOpenResult::Ok;
  bool open = false;
  int reads = 0;
  int discards = 0;
  std::deque<uint8_t> incoming;
  std::vector<std::vector<uint8_t>> written;
  std::vector<std::string> openedNames;
};

}  // namespace pel::test
