#include "QtSerialPort.h"

#include <algorithm>

#include "PortFailureText.h"
#include "SerialLineSettings.h"

#ifdef Q_OS_UNIX
#include <poll.h>
#endif

namespace pel {

namespace {

// QSerialPort on Unix reports a read that finds nothing as a read error, or,
// depending on what errno happens to hold, as a resource error. That happens
// when the device has gone away, and also when a tick has taken the bytes
// directly in the same event-loop turn in which the port's notifier saw them
// arrive: the notifier then reads an empty queue. Only a device that has gone
// away leaves its descriptor hung up (or closed).
bool DeviceGone(const QSerialPort& port) {
#ifdef Q_OS_UNIX
  pollfd p{static_cast<int>(port.handle()), POLLIN, 0};
  if (::poll(&p, 1, 0) < 0) return true;
  return (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
#else
  (void)port;
  return true;
#endif
}

}  // namespace

QtSerialPort::QtSerialPort(QObject* parent) : QObject(parent) {
  connect(&port_, &QSerialPort::errorOccurred, this, &QtSerialPort::OnError);
}

QtSerialPort::~QtSerialPort() {
  Close();
}

PortOpenResult QtSerialPort::Open(const std::string& name, PortFailure& failure) {
  Close();
  lost_ = false;
  errorReports_ = 0;
  const QString portName = QString::fromStdString(name);
  port_.setPortName(portName);
  if (!port_.open(QIODevice::ReadWrite)) {
    const QString location = PortSystemLocation(portName);
    failure = DescribeOpenFailure(texts_ ? *texts_ : BuiltInTexts(), portName,
                                  ClassifyOpenFailure(location, port_.error()),
                                  port_.errorString());
    port_.clearError();
    return PortOpenResult::OpenFailed;
  }
  if (!ApplyLineSettings(port_, InverterLineSettings())) {
    // The port stays open; the next Start takes the stop path and closes it.
    failure = {port_.errorString().toStdString(), ""};
    port_.clearError();
    return PortOpenResult::SettingsFailed;
  }
  return PortOpenResult::Ok;
}

bool QtSerialPort::IsOpen() const {
  return port_.isOpen() && !lost_;
}

size_t QtSerialPort::ReadAvailable(uint8_t* destination, size_t capacity) {
  if (!port_.isOpen()) return 0;
  capacity = std::min(capacity, kMaxRead);
  // QSerialPort collects arrivals from the event loop; ask the driver directly
  // as well, so that a read sees the bytes at once in any program, with or
  // without an event loop running. The zero timeout never waits.
  if (!lost_ && port_.bytesAvailable() < static_cast<qint64>(capacity)) {
    port_.waitForReadyRead(0);
    if (port_.error() == QSerialPort::TimeoutError) port_.clearError();
  }
  const qint64 got =
      port_.read(reinterpret_cast<char*>(destination), static_cast<qint64>(capacity));
  if (lost_) Close();
  return got > 0 ? static_cast<size_t>(got) : 0;
}

void QtSerialPort::Write(const uint8_t* bytes, size_t length) {
  if (!IsOpen() || length == 0) return;
  port_.write(reinterpret_cast<const char*>(bytes), static_cast<qint64>(length));
  // Hand the bytes to the driver now rather than on the next event loop turn;
  // flush() writes what the driver takes without waiting.
  port_.flush();
}

void QtSerialPort::Close() {
  if (port_.isOpen()) port_.close();
  port_.clearError();
  lost_ = false;
}

void QtSerialPort::OnError(QSerialPort::SerialPortError error) {
  if (error == QSerialPort::NoError || error == QSerialPort::TimeoutError) return;
  ++errorReports_;
  if (error != QSerialPort::ReadError && error != QSerialPort::ResourceError) return;
  if (lost_ || !port_.isOpen()) return;
  if (!DeviceGone(port_)) {
    // Nothing was lost: the bytes are already in the tick's hands. The next
    // read turns the port's notifier on again if the report turned it off.
    port_.clearError();
    return;
  }
  // The device went away (adapter pulled, the other end of a pty closed).
  // QSerialPort would go on reporting it many thousand times a second, so the
  // port counts as closed at once and is closed as soon as this report is
  // over; the page's retry rules then see an inverter that does not answer.
  lost_ = true;
  ++lostCount_;
  QMetaObject::invokeMethod(
      this,
      [this] {
        if (lost_) Close();
      },
      Qt::QueuedConnection);
}

}  // namespace pel
