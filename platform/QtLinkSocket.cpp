#include "QtLinkSocket.h"

#include <QHostAddress>
#include <algorithm>

namespace pel {

QtLinkSocket::QtLinkSocket(int connectTimeoutMs, QObject* parent) : QObject(parent) {
  connectTimer_.setSingleShot(true);
  connectTimer_.setInterval(connectTimeoutMs);
  connect(&connectTimer_, &QTimer::timeout, this, &QtLinkSocket::OnConnectFailed);
  connect(&server_, &QTcpServer::pendingConnectionAvailable, this, [this] {
    if (events_) events_->OnLinkAccept();
  });
}

QtLinkSocket::~QtLinkSocket() {
  events_ = nullptr;
  Release();
}

bool QtLinkSocket::Listen(uint16_t port) {
  if (server_.isListening()) server_.close();
  server_.setListenBacklogSize(5);
  if (server_.listen(QHostAddress::Any, port)) return true;
  server_.close();
  return false;
}

void QtLinkSocket::Connect(const std::string& host, uint16_t port) {
  Release();
  auto* socket = new QTcpSocket(this);
  Adopt(socket);
  connecting_ = true;
  connect(socket, &QTcpSocket::connected, this, [this] {
    if (!connecting_) return;
    connecting_ = false;
    connectTimer_.stop();
    if (events_) events_->OnLinkConnected(true);
  });
  connect(socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError) {
    if (connecting_) OnConnectFailed();
  });
  connectTimer_.start();
  socket->connectToHost(QString::fromStdString(host), port);
}

void QtLinkSocket::OnConnectFailed() {
  if (!connecting_) return;
  connecting_ = false;
  connectTimer_.stop();
  Release();
  if (events_) events_->OnLinkConnected(false);
}

bool QtLinkSocket::Accept() {
  QTcpSocket* socket = server_.nextPendingConnection();
  if (!socket) return false;
  Release();  // the closed connection before it
  socket->setParent(this);
  Adopt(socket);
  // Bytes that came with the connection have signalled before we listened.
  if (socket->bytesAvailable() > 0) DeliverArrival();
  return true;
}

void QtLinkSocket::Refuse() {
  if (QTcpSocket* socket = server_.nextPendingConnection()) {
    socket->abort();
    socket->deleteLater();
  }
}

void QtLinkSocket::Adopt(QTcpSocket* socket) {
  connection_ = socket;
  // Small packets go out at once instead of waiting to be merged with the
  // next one: one read is one message at the peer.
  socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
  connect(socket, &QTcpSocket::readyRead, this, &QtLinkSocket::OnReadyRead);
  connect(socket, &QTcpSocket::disconnected, this, &QtLinkSocket::OnDisconnected);
}

void QtLinkSocket::Release() {
  connecting_ = false;
  connectTimer_.stop();
  if (!connection_) return;
  QTcpSocket* socket = connection_;
  connection_ = nullptr;
  socket->disconnect(this);
  socket->abort();
  socket->deleteLater();
}

std::string QtLinkSocket::PeerAddress() const {
  if (!connection_) return {};
  // A desk listening on every address sees IPv4 peers as ::ffff:a.b.c.d.
  const QHostAddress peer = connection_->peerAddress();
  bool ipv4 = false;
  const quint32 v4 = peer.toIPv4Address(&ipv4);
  return (ipv4 ? QHostAddress(v4) : peer).toString().toStdString();
}

bool QtLinkSocket::Connected() const {
  return connection_ && !connecting_ && connection_->state() == QAbstractSocket::ConnectedState;
}

void QtLinkSocket::Send(const uint8_t* bytes, size_t length) {
  if (!Connected() || length == 0) return;
  connection_->write(reinterpret_cast<const char*>(bytes), static_cast<qint64>(length));
  connection_->flush();
}

size_t QtLinkSocket::Read(uint8_t* destination, size_t capacity) {
  if (!connection_) return 0;
  capacity = std::min(capacity, kMaxRead);
  const qint64 got =
      connection_->read(reinterpret_cast<char*>(destination), static_cast<qint64>(capacity));
  return got > 0 ? static_cast<size_t>(got) : 0;
}

void QtLinkSocket::Close() {
  Release();
}

void QtLinkSocket::OnReadyRead() {
  DeliverArrival();
}

void QtLinkSocket::DeliverArrival() {
  if (!connection_ || !events_) return;
  events_->OnLinkReceive();
  // Qt signals new bytes only once: what a read of at most kMaxRead left
  // behind is handed over again on the next turn of the event loop.
  if (connection_ && connection_->bytesAvailable() > 0 && !arrivalQueued_) {
    arrivalQueued_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
          arrivalQueued_ = false;
          DeliverArrival();
        },
        Qt::QueuedConnection);
  }
}

void QtLinkSocket::OnDisconnected() {
  if (!connection_) return;
  // What arrived before the close is still the peer's to say.
  for (int i = 0; i < 64 && connection_ && connection_->bytesAvailable() > 0 && events_; ++i)
    events_->OnLinkReceive();
  Release();
  if (events_) events_->OnLinkClose();
}

}  // namespace pel
