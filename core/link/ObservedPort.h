#pragma once
// A serial port in front of any other that shows every write and every read
// that found bytes to a FrameObserver, with a monotonic timestamp. It changes
// nothing of what passes: the inner port still decides what is sent and read.

#include "link/FrameObserver.h"
#include "link/SerialPort.h"

namespace pel {

class ObservedPort : public SerialPort {
 public:
  // Without an observer the port only passes everything on.
  explicit ObservedPort(SerialPort& inner, FrameObserver* observer = nullptr)
      : inner_(inner), observer_(observer) {}

  void SetObserver(FrameObserver* observer) { observer_ = observer; }

  PortOpenResult Open(const std::string& name, PortFailure& failure) override;
  bool IsOpen() const override;
  size_t ReadAvailable(uint8_t* destination, size_t capacity) override;
  void Write(const uint8_t* bytes, size_t length) override;
  void Discard() override;
  void Close() override;
  bool Failed(PortFailure& failure) const override { return inner_.Failed(failure); }

 private:
  SerialPort& inner_;
  FrameObserver* observer_;
};

}  // namespace pel
