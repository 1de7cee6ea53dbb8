#pragma once
// The port of a serial device server: "tcp://HOST:PORT", one TCP connection
// that carries the bytes of the serial line unchanged, both ways. Nothing of
// Modbus TCP: the frames are the RTU frames with their CRC, as on the wire.
//
// Open only starts the connection and returns at once, so that the window
// never waits on a network: the port then counts as open and the poll cycle
// waits, its writes going nowhere until the connection stands (as on a line
// not yet joined), and a connect that has not succeeded within its bound
// fails. How it failed (refused, unknown host, unreachable, timed out, lost
// later) is told by Failed, in words with a remedy; the port is then closed.

#include <QObject>
#include <QString>
#include <QTcpSocket>
#include <QTimer>

#include "TcpFailureText.h"
#include "link/FrameObserver.h"
#include "link/SerialPort.h"
#include "text/Texts.h"

namespace pel {

class QtTcpPort : public QObject, public SerialPort {
  Q_OBJECT

 public:
  static constexpr int kConnectTimeoutMs = 5000;

  explicit QtTcpPort(int connectTimeoutMs = kConnectTimeoutMs, QObject* parent = nullptr);
  ~QtTcpPort() override;

  PortOpenResult Open(const std::string& name, PortFailure& failure) override;
  bool IsOpen() const override;
  size_t ReadAvailable(uint8_t* destination, size_t capacity) override;
  void Write(const uint8_t* bytes, size_t length) override;
  void Close() override;
  bool Failed(PortFailure& failure) const override;

  // The connection stands: bytes written now reach the server.
  bool Connected() const { return state_ == State::Connected; }
  // Runs the event loop until the connect has succeeded or failed, never
  // longer than its bound; for the command line, which has nothing else to
  // do meanwhile. True when connected.
  bool WaitConnected();

  void SetFrameObserver(FrameObserver* observer) { observer_ = observer; }
  void UseTexts(const Texts* texts) { texts_ = texts; }
  const QTcpSocket& Socket() const { return socket_; }

 signals:
  // The connect ended, either way; the connection ended after it stood.
  void connectEnded();

 private:
  enum class State { Closed, Connecting, Connected, Failed };

  void OnConnected();
  void OnError(QAbstractSocket::SocketError error);
  void OnDisconnected();
  void Fail(TcpFailureKind kind, const QString& systemText);

  QTcpSocket socket_;
  QTimer connectTimer_;
  int connectTimeoutMs_;
  State state_ = State::Closed;
  QString host_;
  QString where_;  // HOST:PORT, as the texts name it
  PortFailure failure_;
  FrameObserver* observer_ = nullptr;
  const Texts* texts_ = nullptr;
};

}  // namespace pel
