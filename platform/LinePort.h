#pragma once
// The port a window or a command opens by name, whatever carries the bytes:
// "tcp://HOST:PORT" is a serial device server reached over TCP, any other
// name a serial device. The choice is made at each open by the name's form
// alone, so the pages, the poll cycle and the configuration file never know
// which it is.

#include <functional>
#include <string>

#include "QtSerialPort.h"
#include "QtTcpPort.h"
#include "link/FrameObserver.h"
#include "link/SerialPort.h"
#include "text/Texts.h"

namespace pel {

class LinePort : public SerialPort {
 public:
  LinePort() = default;
  ~LinePort() override = default;

  PortOpenResult Open(const std::string& name, PortFailure& failure) override;
  bool IsOpen() const override { return active_ && active_->IsOpen(); }
  size_t ReadAvailable(uint8_t* destination, size_t capacity) override;
  void Write(const uint8_t* bytes, size_t length) override;
  void Discard() override;
  void Close() override;
  bool Failed(PortFailure& failure) const override;

  // For the command line: waits, within the connect's bound, until a device
  // server's connection stands or has failed; true at once for a serial port.
  bool WaitReady();
  // Bytes written now reach the line: a serial port is open, a device
  // server's connection stands.
  bool Ready() const;
  // Told the name of every port that opened (a device server's: whose
  // connect has begun), so that a window can offer it again.
  std::function<void(const std::string&)> onOpened;

  void SetFrameObserver(FrameObserver* observer);
  FrameObserver* Observer() const { return serial_.Observer(); }
  void UseTexts(const Texts* texts);

  QtSerialPort& Serial() { return serial_; }
  // The serial adapter's own instruments, for the tests of a lost device.
  bool DeviceOpen() const { return serial_.DeviceOpen(); }
  int ErrorReports() const { return serial_.ErrorReports(); }
  int LostCount() const { return serial_.LostCount(); }
  QtTcpPort& Tcp() { return tcp_; }
  // The adapter of the last open; null before the first.
  const SerialPort* Active() const { return active_; }

 private:
  QtSerialPort serial_;
  QtTcpPort tcp_;
  SerialPort* active_ = nullptr;
};

}  // namespace pel
