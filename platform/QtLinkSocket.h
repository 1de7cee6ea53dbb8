#pragma once
// The remote link's socket on QTcpServer and QTcpSocket. Qt delivers its
// signals on the thread that owns this object, the user-interface thread;
// they are handed to the core's handlers there.

#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include "remote/LinkSocket.h"

namespace pel {

class QtLinkSocket : public QObject, public LinkSocket {
  Q_OBJECT

 public:
  // A connect that has not succeeded within `connectTimeoutMs` fails.
  explicit QtLinkSocket(int connectTimeoutMs = 10000, QObject* parent = nullptr);
  ~QtLinkSocket() override;

  void SetEvents(LinkEvents* events) override { events_ = events; }
  bool Listen(uint16_t port) override;
  void Connect(const std::string& host, uint16_t port) override;
  bool Accept() override;
  void Refuse() override;
  bool Connected() const override;
  void Send(const uint8_t* bytes, size_t length) override;
  size_t Read(uint8_t* destination, size_t capacity) override;
  void Close() override;
  std::string PeerAddress() const override;

  const QTcpServer& Server() const { return server_; }

 private:
  void Adopt(QTcpSocket* socket);
  void Release();
  void OnReadyRead();
  void OnDisconnected();
  void OnConnectFailed();
  void DeliverArrival();

  QTcpServer server_;
  QPointer<QTcpSocket> connection_;  // accepted, or ours to the service side
  QTimer connectTimer_;
  bool connecting_ = false;
  bool arrivalQueued_ = false;
  LinkEvents* events_ = nullptr;
};

}  // namespace pel
