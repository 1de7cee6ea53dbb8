#pragma once
// The serial port on QSerialPort: exclusive, 9600 8N1, never waiting.

#include <QObject>
#include <QPointer>
#include <QSerialPort>
#include <QSocketNotifier>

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
  void Close() override;

  // Every frame written and every read that found bytes is shown to it; null
  // for none.
  void SetFrameObserver(FrameObserver* observer) { observer_ = observer; }
  FrameObserver* Observer() const { return observer_; }

  // How often an open port was lost (the device went away) since construction.
  int LostCount() const { return lostCount_; }
  // How many error reports the port made since it was opened last.
  int ErrorReports() const { return errorReports_; }
  const QSerialPort& Port() const { return port_; }
  // The texts an open failure is worded in, read when it happens so that it
  // speaks the language of the moment; the built-in English ones when unset.
  void UseTexts(const Texts* texts) { texts_ = texts; }

 private:
  void OnError(QSerialPort::SerialPortError error);
  // At most `capacity` bytes that have arrived, without waiting; 0 for none.
  qint64 ReadPort(uint8_t* destination, size_t capacity);
  // How many of the bytes the driver took at once, without waiting; the
  // caller hands the rest to QSerialPort.
  size_t WriteDriver(const uint8_t* bytes, size_t length);
  void FindNotifiers();
  void QuietReadNotifier();
  void QuietWriteNotifier();
  void WatchHangUp();
  void CheckHangUp();
  void MarkLost();

  QSerialPort port_;
  // QSerialPort's own notifiers, kept off while they have nothing to do: the
  // tick reads the driver itself, and a write is handed over at once.
  QPointer<QSocketNotifier> readNotifier_;
  QPointer<QSocketNotifier> writeNotifier_;
  // Wakes the event loop only when the line hangs up or fails.
  QSocketNotifier* hangUpWatch_ = nullptr;
  FrameObserver* observer_ = nullptr;
  bool lost_ = false;
  int lostCount_ = 0;
  int errorReports_ = 0;
  const Texts* texts_ = nullptr;
};

}  // namespace pel
