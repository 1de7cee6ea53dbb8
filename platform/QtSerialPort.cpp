#include "QtSerialPort.h"

#include <QFile>
#include <algorithm>

#include "PortFailureText.h"
#include "SerialLineSettings.h"

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#endif

namespace pel {

#ifdef Q_OS_UNIX

namespace {

// What Qt would have called the failure, for the words the technician gets.
QSerialPort::SerialPortError OpenError(int error) {
  switch (error) {
    case ENOENT:
    case ENODEV:
    case ENXIO:
      return QSerialPort::DeviceNotFoundError;
    case EACCES:
    case EPERM:
    case EBUSY:
      return QSerialPort::PermissionError;
    case ENOTTY:
      return QSerialPort::UnsupportedOperationError;
    default:
      return QSerialPort::OpenError;
  }
}

bool Retry(ssize_t n) {
  return n < 0 && errno == EINTR;
}

bool NothingNow() {
  return errno == EAGAIN || errno == EWOULDBLOCK;
}

}  // namespace

QtSerialPort::QtSerialPort(QObject* parent) : QObject(parent) {}

QtSerialPort::~QtSerialPort() {
  Close();
}

PortOpenResult QtSerialPort::Open(const std::string& name, PortFailure& failure) {
  Close();
  lost_ = false;
  errorReports_ = 0;
  const QString portName = QString::fromStdString(name);
  const QString location = PortSystemLocation(portName);
  const QByteArray path = QFile::encodeName(location);
  int fd = ::open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  int error = errno;
  if (fd >= 0 && !::isatty(fd)) error = ENOTTY;
  // Exclusive: a lock that every open of ours asks for (root included, who
  // ignores the terminal's own flag), and the terminal's flag, which keeps
  // other programs out.
  else if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0)
    error = EBUSY;
  else if (fd >= 0)
    error = 0;
  if (fd >= 0 && error != 0) {
    ::close(fd);
    fd = -1;
  }
  if (fd < 0) {
    failure =
        OpenFailure(portName, static_cast<int>(ClassifyOpenFailure(location, OpenError(error))),
                    QString::fromLocal8Bit(std::strerror(error)));
    return PortOpenResult::OpenFailed;
  }
  ::ioctl(fd, TIOCEXCL);
  fd_ = fd;
  termios current{};
  if (::tcgetattr(fd_, &current) == 0) {
    saved_ = current;
    restore_ = true;
    const termios wanted = InverterTermios(current);
    if (::tcsetattr(fd_, TCSANOW, &wanted) == 0) {
      WatchHangUp();
      return PortOpenResult::Ok;
    }
  }
  // The port stays open; the next Start takes the stop path and closes it.
  failure = {std::strerror(errno), ""};
  return PortOpenResult::SettingsFailed;
}

bool QtSerialPort::IsOpen() const {
  return fd_ >= 0 && !lost_;
}

bool QtSerialPort::DeviceOpen() const {
  return fd_ >= 0;
}

size_t QtSerialPort::BytesToWrite() const {
  return pending_.size() - pendingSent_;
}

size_t QtSerialPort::ReadAvailable(uint8_t* destination, size_t capacity) {
  if (fd_ < 0) return 0;
  capacity = std::min(capacity, kMaxRead);
  ssize_t n = 0;
  do {
    n = ::read(fd_, destination, capacity);
  } while (Retry(n));
  if (n > 0) {
    if (observer_)
      observer_->OnFrame(FrameDirection::Received, destination, static_cast<size_t>(n),
                         FrameObserver::Clock::now());
    return static_cast<size_t>(n);
  }
  // Nothing waiting reads as EAGAIN. An end of file or a read error means
  // the device went away: nobody else reads this descriptor, so no race with
  // a notifier can make one up. The port closes at once rather than failing
  // every read after it.
  if (!lost_ && (n == 0 || !NothingNow())) {
    ++errorReports_;
    MarkLost();
  }
  if (lost_) Close();
  return 0;
}

void QtSerialPort::Write(const uint8_t* bytes, size_t length) {
  if (!IsOpen() || length == 0) return;
  const FrameObserver::Clock::time_point at = FrameObserver::Clock::now();
  size_t taken = 0;
  // Behind bytes still waiting, a frame waits its turn.
  if (BytesToWrite() == 0) {
    ssize_t n = 0;
    do {
      n = ::write(fd_, bytes, length);
    } while (Retry(n));
    if (n > 0) {
      taken = static_cast<size_t>(n);
    } else if (!NothingNow()) {
      // A failed write goes unnoticed by the page: its retry rules see no
      // answer. A device that went away shows at the next read.
      ++errorReports_;
      taken = length;
    }
  }
  if (taken < length) {
    if (BytesToWrite() == 0) {
      pending_.clear();
      pendingSent_ = 0;
    }
    pending_.insert(pending_.end(), bytes + taken, bytes + length);
    if (!writeWatch_) {
      writeWatch_ = new QSocketNotifier(fd_, QSocketNotifier::Write, this);
      connect(writeWatch_, &QSocketNotifier::activated, this, &QtSerialPort::SendPending);
    }
    writeWatch_->setEnabled(true);
  }
  if (observer_) observer_->OnFrame(FrameDirection::Sent, bytes, length, at);
}

void QtSerialPort::SendPending() {
  while (fd_ >= 0 && BytesToWrite() > 0) {
    ssize_t n = 0;
    do {
      n = ::write(fd_, pending_.data() + pendingSent_, BytesToWrite());
    } while (Retry(n));
    if (n > 0) {
      pendingSent_ += static_cast<size_t>(n);
      continue;
    }
    if (NothingNow()) return;  // the driver is full: the notifier calls again
    ++errorReports_;
    break;
  }
  pending_.clear();
  pendingSent_ = 0;
  if (writeWatch_) writeWatch_->setEnabled(false);
}

void QtSerialPort::Discard() {
  // Closing a terminal does not empty its receive queue, so a port opened
  // after an earlier run would otherwise start with that run's late answers.
  if (fd_ >= 0) ::tcflush(fd_, TCIFLUSH);
}

void QtSerialPort::Close() {
  // The notifiers go before the descriptor they watch.
  delete hangUpWatch_;
  hangUpWatch_ = nullptr;
  delete writeWatch_;
  writeWatch_ = nullptr;
  pending_.clear();
  pendingSent_ = 0;
  if (fd_ >= 0) {
    if (!lost_) {
      if (restore_) ::tcsetattr(fd_, TCSANOW, &saved_);
      // The terminal's flag outlives this descriptor while others hold the
      // device (the simulator keeps one): lifted, so that the next open works.
      ::ioctl(fd_, TIOCNXCL);
    }
    ::close(fd_);  // also gives up the lock
  }
  fd_ = -1;
  restore_ = false;
  lost_ = false;
}

void QtSerialPort::WatchHangUp() {
  // An exception notifier sleeps while bytes come and go and wakes when the
  // descriptor hangs up or fails, so a lost device is closed from the event
  // loop even while no tick reads.
  hangUpWatch_ = new QSocketNotifier(fd_, QSocketNotifier::Exception, this);
  connect(hangUpWatch_, &QSocketNotifier::activated, this, [this] {
    CheckHangUp();
    // Woken for anything else (urgent data), it would wake again at once for
    // as long as that lasts; the reads of the ticks still see a hang-up.
    if (!lost_ && hangUpWatch_) hangUpWatch_->setEnabled(false);
  });
}

void QtSerialPort::CheckHangUp() {
  if (lost_ || fd_ < 0) return;
  pollfd p{fd_, POLLIN, 0};
  if (::poll(&p, 1, 0) >= 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) == 0) return;
  ++errorReports_;
  MarkLost();
}

#else  // QSerialPort through its own API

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
    failure = OpenFailure(portName, static_cast<int>(ClassifyOpenFailure(location, port_.error())),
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

bool QtSerialPort::DeviceOpen() const {
  return port_.isOpen();
}

size_t QtSerialPort::BytesToWrite() const {
  return static_cast<size_t>(port_.bytesToWrite());
}

size_t QtSerialPort::ReadAvailable(uint8_t* destination, size_t capacity) {
  if (!port_.isOpen()) return 0;
  capacity = std::min(capacity, kMaxRead);
  // QSerialPort collects arrivals from the event loop; ask the driver as
  // well, so that a read sees the bytes at once with or without an event
  // loop running. The zero timeout never waits.
  if (!lost_ && port_.bytesAvailable() < static_cast<qint64>(capacity)) {
    port_.waitForReadyRead(0);
    if (port_.error() == QSerialPort::TimeoutError) port_.clearError();
  }
  const qint64 got =
      port_.read(reinterpret_cast<char*>(destination), static_cast<qint64>(capacity));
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
  port_.write(reinterpret_cast<const char*>(bytes), static_cast<qint64>(length));
  // Hands over now what the driver takes without waiting.
  port_.flush();
  if (observer_) observer_->OnFrame(FrameDirection::Sent, bytes, length, at);
}

void QtSerialPort::Discard() {
  // The driver's receive queue and what QSerialPort took in already: closing
  // a device does not empty its queue.
  if (port_.isOpen() && !port_.clear(QSerialPort::Input)) port_.clearError();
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
  MarkLost();
}

#endif

PortFailure QtSerialPort::OpenFailure(const QString& portName, int kind,
                                      const QString& systemText) const {
  return DescribeOpenFailure(texts_ ? *texts_ : BuiltInTexts(), portName,
                             static_cast<OpenFailureKind>(kind), systemText);
}

void QtSerialPort::MarkLost() {
  // The device went away (adapter pulled, the other end of a pty closed).
  // It would go on failing every read, many thousand times a second, so the
  // port counts as closed at once and is closed as soon as this report is
  // over; the page's retry rules then see an inverter that does not answer.
#ifdef Q_OS_UNIX
  if (hangUpWatch_) hangUpWatch_->setEnabled(false);
  if (writeWatch_) writeWatch_->setEnabled(false);
#endif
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
