#include "link/EchoTakingPort.h"

#include <algorithm>
#include <cstring>

namespace pel {

void EchoTakingPort::SetEchoExpected(bool expected) {
  expected_ = expected;
  outstanding_.clear();
}

PortOpenResult EchoTakingPort::Open(const std::string& name, PortFailure& failure) {
  outstanding_.clear();
  return inner_.Open(name, failure);
}

size_t EchoTakingPort::ReadAvailable(uint8_t* destination, size_t capacity) {
  capacity = std::min(capacity, kMaxRead);
  // Reads on until the echo is taken back, so that an answer right behind it
  // reaches the caller in the same read as it would without the echo.
  for (;;) {
    const size_t got = inner_.ReadAvailable(destination, capacity);
    if (got == 0 || outstanding_.empty()) return got;
    size_t echoed = 0;
    while (echoed < got && !outstanding_.empty()) {
      if (destination[echoed] != outstanding_.front()) {
        outstanding_.clear();
        break;
      }
      outstanding_.pop_front();
      ++echoed;
    }
    if (echoed < got) {
      std::memmove(destination, destination + echoed, got - echoed);
      return got - echoed;
    }
  }
}

void EchoTakingPort::Write(const uint8_t* bytes, size_t length) {
  // Only this write's echo is awaited. One before it that never came back
  // (written while a device server's connection was still being made, so it
  // never reached the line) must not be taken out of a later answer; and by
  // the time the cycle writes again, the echo of the last write has long come.
  outstanding_.clear();
  if (expected_ && inner_.IsOpen()) outstanding_.assign(bytes, bytes + length);
  inner_.Write(bytes, length);
}

void EchoTakingPort::Discard() {
  outstanding_.clear();
  inner_.Discard();
}

void EchoTakingPort::Close() {
  outstanding_.clear();
  inner_.Close();
}

}  // namespace pel
