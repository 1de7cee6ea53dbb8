#include "QtTcpPort.h"

#include <QEventLoop>
#include <algorithm>

#include "link/TcpPortName.h"

#ifdef Q_OS_UNIX
#include <sys/socket.h>

#include <cerrno>
#include <cstring>
#endif

namespace pel {

QtTcpPort::QtTcpPort(int connectTimeoutMs, QObject* parent)
    : QObject(parent), connectTimeoutMs_(connectTimeoutMs) {
  connectTimer_.setSingleShot(true);
  connect(&connectTimer_, &QTimer::timeout, this, [this] {
    if (state_ == State::Connecting) Fail(TcpFailureKind::TimedOut, {});
  });
  connect(&socket_, &QTcpSocket::connected, this, &QtTcpPort::OnConnected);
  connect(&socket_, &QTcpSocket::errorOccurred, this, &QtTcpPort::OnError);
  connect(&socket_, &QTcpSocket::disconnected, this, &QtTcpPort::OnDisconnected);
}

QtTcpPort::~QtTcpPort() {
  // No signal of the socket may reach a half-destroyed port.
  socket_.disconnect(this);
  socket_.abort();
}

PortOpenResult QtTcpPort::Open(const std::string& name, PortFailure& failure) {
  Close();
  const std::optional<TcpAddress> address = ParseTcpPortName(name);
  if (!address) {
    failure = DescribeTcpFailure(texts_ ? *texts_ : BuiltInTexts(), TcpFailureKind::BadName,
                                 QString::fromStdString(name), {}, 0, {});
    return PortOpenResult::OpenFailed;
  }
  host_ = QString::fromStdString(address->host);
  const bool v6 = host_.contains(u':');
  where_ = (v6 ? "[" + host_ + "]" : host_) + ":" + QString::number(address->port);
  failure_ = {};
  state_ = State::Connecting;
  connectTimer_.start(connectTimeoutMs_);
  socket_.connectToHost(host_, address->port);
  return PortOpenResult::Ok;
}

bool QtTcpPort::IsOpen() const {
  return state_ == State::Connecting || state_ == State::Connected;
}

bool QtTcpPort::Failed(PortFailure& failure) const {
  if (state_ != State::Failed) return false;
  failure = failure_;
  return true;
}

bool QtTcpPort::WaitConnected() {
  if (state_ != State::Connecting) return Connected();
  QEventLoop loop;
  connect(this, &QtTcpPort::connectEnded, &loop, &QEventLoop::quit);
  loop.exec();
  return Connected();
}

void QtTcpPort::OnConnected() {
  if (state_ != State::Connecting) return;
  connectTimer_.stop();
  // A request is a few bytes: it leaves at once, not when the next one comes.
  socket_.setSocketOption(QAbstractSocket::LowDelayOption, 1);
  state_ = State::Connected;
  emit connectEnded();
}

void QtTcpPort::OnError(QAbstractSocket::SocketError error) {
  if (state_ != State::Connecting && state_ != State::Connected) return;
  Fail(ClassifyTcpFailure(error, state_ == State::Connected), socket_.errorString());
}

void QtTcpPort::OnDisconnected() {
  if (state_ == State::Connected) Fail(TcpFailureKind::Lost, {});
}

void QtTcpPort::Fail(TcpFailureKind kind, const QString& systemText) {
  connectTimer_.stop();
  state_ = State::Failed;
  failure_ = DescribeTcpFailure(texts_ ? *texts_ : BuiltInTexts(), kind, where_, host_,
                                (connectTimeoutMs_ + 999) / 1000, systemText);
  // Aborted later: this may run inside one of the socket's own signals.
  QMetaObject::invokeMethod(
      this,
      [this] {
        if (state_ == State::Failed) socket_.abort();
      },
      Qt::QueuedConnection);
  emit connectEnded();
}

size_t QtTcpPort::ReadAvailable(uint8_t* destination, size_t capacity) {
  if (state_ != State::Connected) return 0;
  capacity = std::min(capacity, kMaxRead);
  qint64 got = std::max<qint64>(
      0, socket_.read(reinterpret_cast<char*>(destination), static_cast<qint64>(capacity)));
#ifdef Q_OS_UNIX
  // What the system holds that the event loop has not collected yet, so that
  // a read sees every byte that has arrived, with or without an event loop.
  if (static_cast<size_t>(got) < capacity && socket_.socketDescriptor() >= 0) {
    ssize_t n = 0;
    do {
      n = ::recv(static_cast<int>(socket_.socketDescriptor()), destination + got,
                 capacity - static_cast<size_t>(got), MSG_DONTWAIT);
    } while (n < 0 && errno == EINTR);
    if (n > 0) {
      got += n;
    } else if (n == 0) {
      // The server closed its end: the line is gone.
      Fail(TcpFailureKind::Lost, {});
    } else if (errno != EAGAIN && errno != EWOULDBLOCK) {
      Fail(TcpFailureKind::Lost, QString::fromLocal8Bit(std::strerror(errno)));
    }
  }
#endif
  if (got <= 0) return 0;
  if (observer_)
    observer_->OnFrame(FrameDirection::Received, destination, static_cast<size_t>(got),
                       FrameObserver::Clock::now());
  return static_cast<size_t>(got);
}

void QtTcpPort::Write(const uint8_t* bytes, size_t length) {
  // While the connection is being made there is no line yet: the page's
  // retry sends again, as it does when a request goes unanswered.
  if (state_ != State::Connected || length == 0) return;
  const FrameObserver::Clock::time_point at = FrameObserver::Clock::now();
  socket_.write(reinterpret_cast<const char*>(bytes), static_cast<qint64>(length));
  // Hands the bytes to the system now; the rest, if any, goes from the loop.
  socket_.flush();
  if (observer_) observer_->OnFrame(FrameDirection::Sent, bytes, length, at);
}

void QtTcpPort::Close() {
  connectTimer_.stop();
  state_ = State::Closed;
  failure_ = {};
  socket_.abort();
}

}  // namespace pel
