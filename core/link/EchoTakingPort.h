#pragma once
// A port in front of an adapter that hears its own transmission (a two-wire
// RS485 adapter without echo suppression): every byte written comes back
// first, ahead of the inverter's answer. This port takes back exactly the
// bytes it sent, in order, before it hands on what follows.
//
// No guessing: a byte that is not the next one sent ends the echo of that
// write, and it and everything after it pass on unchanged (a garbled echo is
// then refused by the answer check like any garbled answer). Switched off, it
// removes nothing at all: a write's answer is often the same bytes as its
// request, so an echo could never be told from an answer by its content.

#include <deque>

#include "link/SerialPort.h"

namespace pel {

class EchoTakingPort : public SerialPort {
 public:
  explicit EchoTakingPort(SerialPort& inner) : inner_(inner) {}

  void SetEchoExpected(bool expected);
  bool EchoExpected() const { return expected_; }
  // The bytes sent whose echo has not come back yet.
  size_t EchoOutstanding() const { return outstanding_.size(); }

  PortOpenResult Open(const std::string& name, PortFailure& failure) override;
  bool IsOpen() const override { return inner_.IsOpen(); }
  size_t ReadAvailable(uint8_t* destination, size_t capacity) override;
  void Write(const uint8_t* bytes, size_t length) override;
  void Discard() override;
  void Close() override;
  bool Failed(PortFailure& failure) const override { return inner_.Failed(failure); }

 private:
  SerialPort& inner_;
  bool expected_ = false;
  std::deque<uint8_t> outstanding_;
};

}  // namespace pel
