#pragma once
// The serial port: exclusive, 9600 8N1, never waiting.
//
// On Unix the adapter holds a terminal descriptor of its own, watched by its
// own notifiers; elsewhere it is a QSerialPort used through its own API. Why:
// a poll tick reads what has arrived and writes its request, and nothing needs
// to happen between ticks. QSerialPort reads every arrival into its buffer from
// the event loop, a wake-up per byte or two at 9600 baud, and each read or
// write through it turns its notifiers on and off, which wakes the loop again.
// Measured with bench/ window_bench on the Device Info page at 495 ms against
// pellator-sim paced at 9600 baud, the UI thread spent 3.2 to 3.4 ms and woke
// about 100 times per tick through QSerialPort's API, against 0.6 ms and 2
// wake-ups on a descriptor of our own. Here reads and writes are one system
// call each, and only a hang-up, or a write the driver could not take whole,
// wakes the loop.

#include <QObject>
#include <QSocketNotifier>
#include <cstdint>
#include <vector>

#ifdef Q_OS_UNIX
#include <termios.h>
#else
#include <QSerialPort>
#endif

#include "link/FrameObserver.h"
#include "link/SerialPort.h"
#include "text/Texts.h"

namespace pel {

class QtSerialPort : public QObject, public SerialPort {
  Q_OBJECT

 public:
  explicit QtSerialPort(QObject* parent = nullptr);
  ~QtSerialPort() override;

  PortOpenResult Open(const std::string& name, PortFailure& failure) override;
  bool IsOpen() const override;
  size_t ReadAvailable(uint8_t* destination, size_t capacity) override;
  void Write(const uint8_t* bytes, size_t length) override;
  void Discard() override;
  void Close() override;

  // Every frame written and every read that found bytes is shown to it; null
  // for none.
  void SetFrameObserver(FrameObserver* observer) { observer_ = observer; }
  FrameObserver* Observer() const { return observer_; }

  // How often an open port was lost (the device went away) since construction.
  int LostCount() const { return lostCount_; }
  // How many error reports the port made since it was opened last.
  int ErrorReports() const { return errorReports_; }
  // Whether the device itself is open (a lost line is closed from the event loop).
  bool DeviceOpen() const;
  // Bytes written that the driver has not taken yet; they go out from the event loop.
  size_t BytesToWrite() const;
  // The texts an open failure is worded in, read when it happens so that it
  // speaks the language of the moment; the built-in English ones when unset.
  void UseTexts(const Texts* texts) { texts_ = texts; }

 private:
  // An open failure worded in the texts of the moment; `kind` is an OpenFailureKind.
  PortFailure OpenFailure(const QString& portName, int kind, const QString& systemText) const;
  void MarkLost();
#ifdef Q_OS_UNIX
  void WatchHangUp();
  void CheckHangUp();
  void SendPending();

  int fd_ = -1;
  termios saved_{};  // the settings the device had, given back on closing
  bool restore_ = false;
  // Wakes the event loop only when the line hangs up or fails.
  QSocketNotifier* hangUpWatch_ = nullptr;
  // On only while bytes wait for room in the driver.
  QSocketNotifier* writeWatch_ = nullptr;
  std::vector<uint8_t> pending_;
  size_t pendingSent_ = 0;
#else
  void OnError(QSerialPort::SerialPortError error);
  QSerialPort port_;
#endif
  FrameObserver* observer_ = nullptr;
  bool lost_ = false;
  int lostCount_ = 0;
  int errorReports_ = 0;
  const Texts* texts_ = nullptr;
};

}  // namespace pel
