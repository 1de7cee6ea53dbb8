#pragma once
// What the core asks of the TCP link to the remote peer. The adapters (Qt,
// the in-memory pair of the tests) implement it. Nothing here waits: a
// connect reports its outcome later, and every notification reaches the
// core's handlers on the user-interface thread, in order with the ticks.

#include <cstddef>
#include <cstdint>
#include <string>

namespace pel {

// The core's handlers of the socket's notifications.
class LinkEvents {
 public:
  virtual ~LinkEvents() = default;
  // Bytes have arrived on the connection.
  virtual void OnLinkReceive() = 0;
  // A connection waits on the listening port, to be accepted or refused.
  virtual void OnLinkAccept() = 0;
  // The peer closed the connection (never called for our own Close).
  virtual void OnLinkClose() = 0;
  // The outcome of Connect: joined, or not reached within the adapter's time.
  virtual void OnLinkConnected(bool ok) = 0;
};

class LinkSocket {
 public:
  // One read takes at most this much: a message must fit one read.
  static constexpr size_t kMaxRead = 150;

  virtual ~LinkSocket() = default;

  virtual void SetEvents(LinkEvents* events) = 0;
  // Listens on `port` on every local address with a backlog of 5; false when
  // the port cannot be bound. A listener listening already is closed first.
  virtual bool Listen(uint16_t port) = 0;
  // Starts to connect to a dotted IPv4 address or a host name; the outcome
  // comes through OnLinkConnected. An earlier connection is closed first.
  virtual void Connect(const std::string& host, uint16_t port) = 0;
  // The waiting connection becomes the connection (one left over is released).
  virtual bool Accept() = 0;
  // Takes the waiting connection and closes it at once.
  virtual void Refuse() = 0;
  virtual bool Connected() const = 0;
  // Queues the bytes for the peer; goes nowhere without a connection.
  virtual void Send(const uint8_t* bytes, size_t length) = 0;
  // Copies at most `capacity` (never more than kMaxRead) of the bytes that
  // have arrived and returns their number; never waits.
  virtual size_t Read(uint8_t* destination, size_t capacity) = 0;
  // Closes the connection (or the connect under way); the listener stays.
  virtual void Close() = 0;
  // The peer's address of the connection ("" when unknown), by which the
  // service side counts wrong service codes.
  virtual std::string PeerAddress() const { return ""; }
};

}  // namespace pel
