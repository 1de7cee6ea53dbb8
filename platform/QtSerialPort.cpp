#include "QtSerialPort.h"

#include <algorithm>
#include <optional>

#include "PortFailureText.h"
#include "SerialLineSettings.h"

#ifdef Q_OS_UNIX
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace pel {

namespace {

// Whether the port's descriptor is hung up or has failed; unknown where there
// is no poll().
std::optional<bool> HungUp(const QSerialPort& port) {
#ifdef Q_OS_UNIX
  pollfd p{static_cast<int>(port.handle()), POLLIN, 0};
  if (::poll(&p, 1, 0) < 0) return true;
  return (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
#else
  (void)port;
  return std::nullopt;
#endif
}

// QSerialPort on Unix reports a read that finds nothing as a read error, or,
// depending on what errno happens to hold, as a resource error. That happens
// when the device has gone away, and also when a tick has taken the bytes
// directly in the same event-loop turn in which the port's notifier saw them
// arrive: the notifier then reads an empty queue. Only a device that has gone
// away leaves its descriptor hung up (or closed).
bool DeviceGone(const QSerialPort& port) {
  return HungUp(port).value_or(true);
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
    failure =
        DescribeOpenFailure(texts_ ? *texts_ : BuiltInTexts(), portName,
                            ClassifyOpenFailure(location, port_.error()), port_.errorString());
    port_.clearError();
    return PortOpenResult::OpenFailed;
  }
  if (!ApplyLineSettings(port_, InverterLineSettings())) {
    // The port stays open; the next Start takes the stop path and closes it.
    failure = {port_.errorString().toStdString(), ""};
    port_.clearError();
    return PortOpenResult::SettingsFailed;
  }
  QuietReadNotifier();
  WatchHangUp();
  return PortOpenResult::Ok;
}

bool QtSerialPort::IsOpen() const {
  return port_.isOpen() && !lost_;
}

size_t QtSerialPort::ReadAvailable(uint8_t* destination, size_t capacity) {
  if (!port_.isOpen()) return 0;
  capacity = std::min(capacity, kMaxRead);
  const qint64 got = ReadPort(destination, capacity);
  // With the notifier off, nothing else looks at the line between ticks: a
  // read that finds nothing asks whether the device is still there.
  if (got <= 0 && !lost_) CheckHangUp();
  if (lost_) Close();
  if (got <= 0) return 0;
  if (observer_)
    observer_->OnFrame(FrameDirection::Received, destination, static_cast<size_t>(got),
                       FrameObserver::Clock::now());
  return static_cast<size_t>(got);
}

void QtSerialPort::Write(const uint8_t* bytes, size_t length) {
  if (!IsOpen() || length == 0) return;
  const FrameObserver::Clock::time_point at = FrameObserver::Clock::now();
  const size_t taken = WriteDriver(bytes, length);
  if (taken < length) {
    // What the driver did not take goes through QSerialPort, which sends it
    // from the event loop as the driver makes room. flush() hands over now
    // what the driver takes without waiting.
    port_.write(reinterpret_cast<const char*>(bytes + taken), static_cast<qint64>(length - taken));
    port_.flush();
    QuietWriteNotifier();
  }
  if (observer_) observer_->OnFrame(FrameDirection::Sent, bytes, length, at);
}

qint64 QtSerialPort::ReadPort(uint8_t* destination, size_t capacity) {
#ifdef Q_OS_UNIX
  // Bytes QSerialPort took in before its notifier went off come first.
  qint64 got = 0;
  if (port_.bytesAvailable() > 0) {
    got = std::max<qint64>(
        0, port_.read(reinterpret_cast<char*>(destination), static_cast<qint64>(capacity)));
    // The read turned QSerialPort's notifier on again.
    QuietReadNotifier();
  }
  // Then the driver, read directly on the descriptor, which QSerialPort opened
  // non-blocking: a read through QSerialPort turns its notifier on, and every
  // turn on or off changes the event loop's set of watched descriptors, which
  // wakes the loop once more each time. Directly, a tick's reads cost one
  // system call each, in any program, with or without an event loop.
  if (!lost_ && static_cast<size_t>(got) < capacity) {
    ssize_t n = 0;
    do {
      n = ::read(static_cast<int>(port_.handle()), destination + got,
                 capacity - static_cast<size_t>(got));
    } while (n < 0 && errno == EINTR);
    // Nothing waiting (EAGAIN) or a failed read: either way no bytes; a
    // device that went away shows as hung up to the caller's check.
    if (n > 0) got += n;
  }
  return got;
#else
  // QSerialPort collects arrivals from the event loop; ask the driver directly
  // as well, so that a read sees the bytes at once in any program, with or
  // without an event loop running. The zero timeout never waits.
  if (!lost_ && port_.bytesAvailable() < static_cast<qint64>(capacity)) {
    port_.waitForReadyRead(0);
    if (port_.error() == QSerialPort::TimeoutError) port_.clearError();
  }
  const qint64 got =
      port_.read(reinterpret_cast<char*>(destination), static_cast<qint64>(capacity));
  // The read turned QSerialPort's notifier on again.
  QuietReadNotifier();
  return got;
#endif
}

size_t QtSerialPort::WriteDriver(const uint8_t* bytes, size_t length) {
#ifdef Q_OS_UNIX
  // Straight to the driver, for the same reason as the reads: through
  // QSerialPort a write turns its write notifier on and off again. Behind
  // bytes it still holds, these wait their turn there.
  if (port_.bytesToWrite() > 0) return 0;
  ssize_t n = 0;
  do {
    n = ::write(static_cast<int>(port_.handle()), bytes, length);
  } while (n < 0 && errno == EINTR);
  // A full driver (EAGAIN) or a failure: QSerialPort takes it all and, on a
  // failure, reports it as it always has.
  return n > 0 ? static_cast<size_t>(n) : 0;
#else
  (void)bytes;
  (void)length;
  return 0;
#endif
}

void QtSerialPort::Close() {
  // The watch goes before the descriptor it watches.
  delete hangUpWatch_;
  hangUpWatch_ = nullptr;
  if (port_.isOpen()) port_.close();
  port_.clearError();
  lost_ = false;
}

void QtSerialPort::FindNotifiers() {
  // QSerialPort's notifiers are children of the port, made on opening.
  for (QSocketNotifier* n : port_.findChildren<QSocketNotifier*>(Qt::FindDirectChildrenOnly)) {
    if (n->type() == QSocketNotifier::Read) readNotifier_ = n;
    if (n->type() == QSocketNotifier::Write) writeNotifier_ = n;
  }
}

void QtSerialPort::QuietReadNotifier() {
  // QSerialPort reads every arrival into its buffer from the event loop, one
  // wake-up per byte at 9600 baud, although the tick takes the bytes from the
  // driver itself. Its notifier is turned off after the open and after every
  // read, which turn it on.
  if (!readNotifier_) FindNotifiers();
  if (readNotifier_ && readNotifier_->isEnabled()) readNotifier_->setEnabled(false);
}

void QtSerialPort::QuietWriteNotifier() {
  // A write arms the write notifier, and flush() leaves it armed although
  // the driver took every byte: one more wake-up for nothing. Bytes the
  // driver could not take yet keep it armed, so that Qt sends them.
  if (port_.bytesToWrite() > 0) return;
  if (!writeNotifier_) FindNotifiers();
  if (writeNotifier_ && writeNotifier_->isEnabled()) writeNotifier_->setEnabled(false);
}

void QtSerialPort::WatchHangUp() {
#ifdef Q_OS_UNIX
  // An exception notifier sleeps while bytes come and go and wakes when the
  // descriptor hangs up or fails, so a lost device is closed from the event
  // loop even while no tick reads.
  hangUpWatch_ = new QSocketNotifier(port_.handle(), QSocketNotifier::Exception, this);
  connect(hangUpWatch_, &QSocketNotifier::activated, this, [this] {
    CheckHangUp();
    // Woken for anything else (urgent data), it would wake again at once for
    // as long as that lasts; the reads of the ticks still see a hang-up.
    if (!lost_ && hangUpWatch_) hangUpWatch_->setEnabled(false);
  });
#endif
}

void QtSerialPort::CheckHangUp() {
  if (lost_ || !port_.isOpen() || !HungUp(port_).value_or(false)) return;
  MarkLost();
}

void QtSerialPort::OnError(QSerialPort::SerialPortError error) {
  if (error == QSerialPort::NoError || error == QSerialPort::TimeoutError) return;
  ++errorReports_;
  if (error != QSerialPort::ReadError && error != QSerialPort::ResourceError) return;
  if (lost_ || !port_.isOpen()) return;
  if (!DeviceGone(port_)) {
    // Nothing was lost: the bytes are already in the tick's hands.
    port_.clearError();
    return;
  }
  MarkLost();
}

void QtSerialPort::MarkLost() {
  // The device went away (adapter pulled, the other end of a pty closed).
  // QSerialPort would go on reporting it many thousand times a second, so the
  // port counts as closed at once and is closed as soon as this report is
  // over; the page's retry rules then see an inverter that does not answer.
  if (hangUpWatch_) hangUpWatch_->setEnabled(false);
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
