#pragma once
// What the core asks of a serial port. The adapters (Qt, the in-process
// simulator of the tests) implement it; the core never waits on it.

#include <cstddef>
#include <cstdint>
#include <string>

namespace pel {

enum class PortOpenResult : uint8_t {
  Ok,
  OpenFailed,      // no such device, busy or access denied: the port stays closed
  SettingsFailed,  // the line settings were refused: the port stays open
  MaskFailed,      // the event mask was refused: the port stays open
};

// Why an open failed, in words for the user: the system's reason and, where
// one is known, what to do about it.
struct PortFailure {
  std::string reason;
  std::string remedy;
};

class SerialPort {
 public:
  static constexpr size_t kMaxRead = 256;

  virtual ~SerialPort() = default;

  // Opens `name` exclusively with 9600 baud, 8 data bits, no parity, 1 stop bit.
  virtual PortOpenResult Open(const std::string& name, PortFailure& failure) = 0;
  virtual bool IsOpen() const = 0;
  // Copies at most `capacity` (never more than kMaxRead) of the bytes already
  // received into `destination` and returns their number; never waits.
  virtual size_t ReadAvailable(uint8_t* destination, size_t capacity) = 0;
  // Queues the bytes for sending; never waits, reports nothing.
  virtual void Write(const uint8_t* bytes, size_t length) = 0;
  // Drops every byte received and not yet read, the driver's included: a
  // port just opened may hold what the line carried before, which answers
  // nothing asked now. Bytes still on their way arrive as usual. A port
  // without a driver buffer of its own reads and drops what waits.
  virtual void Discard() {
    uint8_t scratch[kMaxRead];
    for (int reads = 0; reads < 64 && IsOpen(); ++reads)
      if (ReadAvailable(scratch, sizeof scratch) == 0) break;
  }
  virtual void Close() = 0;
  // Why a port that opened carries no bytes any more, for a port whose open
  // only starts the connection (a serial device server over TCP): the connect
  // was refused or timed out, or the connection was lost. False while it works
  // or was never opened; Open and Close forget it. A serial device that goes
  // away just closes, and the pages' retries tell it.
  virtual bool Failed(PortFailure& failure) const {
    (void)failure;
    return false;
  }
};

}  // namespace pel
