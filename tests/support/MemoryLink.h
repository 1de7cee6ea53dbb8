#pragma once
// Sockets of the remote link joined in memory. Notifications are queued and
// delivered by Pump(), in order, as the user-interface thread would: a test
// decides when the peer gets to run. Bytes form a stream as on TCP, so two
// sends before a pump arrive as one read.

#include <algorithm>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "remote/LinkSocket.h"

namespace pel::test {

class MemorySocket;

class MemoryNet {
 public:
  void Post(std::function<void()> f) { queue_.push_back(std::move(f)); }
  // Delivers every notification, including those the deliveries cause.
  void Pump() {
    for (int guard = 0; !queue_.empty() && guard < 100000; ++guard) {
      auto f = std::move(queue_.front());
      queue_.pop_front();
      f();
    }
  }
  std::map<uint16_t, MemorySocket*> listeners;

 private:
  std::deque<std::function<void()>> queue_;
};

// One connection: a byte stream each way.
struct MemoryPipe {
  std::deque<uint8_t> toServer, toClient;
  MemorySocket* server = nullptr;
  MemorySocket* client = nullptr;
  bool closed = false;
};

class MemorySocket : public LinkSocket {
 public:
  explicit MemorySocket(MemoryNet& net) : net_(net) {}
  ~MemorySocket() override {
    if (listening_) net_.listeners.erase(port_);
  }

  void SetEvents(LinkEvents* events) override { events_ = events; }

  bool Listen(uint16_t port) override {
    if (listening_) net_.listeners.erase(port_);
    listening_ = false;
    if (net_.listeners.count(port)) return false;  // taken by another copy
    net_.listeners[port] = this;
    listening_ = true;
    port_ = port;
    return true;
  }

  void Connect(const std::string& host, uint16_t port) override {
    Close();
    hosts.push_back(host);
    auto it = net_.listeners.find(port);
    if (host != "127.0.0.1" || it == net_.listeners.end()) {
      net_.Post([this] { Deliver([](LinkEvents& e) { e.OnLinkConnected(false); }); });
      return;
    }
    pipe_ = std::make_shared<MemoryPipe>();
    pipe_->client = this;
    MemorySocket* listener = it->second;
    listener->waiting_.push_back(pipe_);
    net_.Post([this] { Deliver([](LinkEvents& e) { e.OnLinkConnected(true); }); });
    net_.Post([listener] { listener->Deliver([](LinkEvents& e) { e.OnLinkAccept(); }); });
  }

  bool Accept() override {
    if (waiting_.empty()) return false;
    Close();
    pipe_ = waiting_.front();
    waiting_.pop_front();
    pipe_->server = this;
    if (!pipe_->toServer.empty()) PostArrival(this);
    if (pipe_->closed) PostClose(this);
    return true;
  }

  void Refuse() override {
    if (waiting_.empty()) return;
    auto pipe = waiting_.front();
    waiting_.pop_front();
    ++refused;
    pipe->closed = true;
    if (pipe->client) PostClose(pipe->client);
  }

  bool Connected() const override { return pipe_ && !pipe_->closed; }

  void Send(const uint8_t* bytes, size_t length) override {
    sent.emplace_back(bytes, bytes + length);
    if (!Connected()) return;
    if (dropSends > 0) {
      --dropSends;
      return;
    }
    const bool server = pipe_->server == this;
    auto& stream = server ? pipe_->toClient : pipe_->toServer;
    stream.insert(stream.end(), bytes, bytes + length);
    if (MemorySocket* peer = server ? pipe_->client : pipe_->server) PostArrival(peer);
  }

  size_t Read(uint8_t* destination, size_t capacity) override {
    if (!pipe_) return 0;
    auto& stream = pipe_->server == this ? pipe_->toServer : pipe_->toClient;
    const size_t n = std::min({capacity, kMaxRead, stream.size()});
    std::copy_n(stream.begin(), n, destination);
    stream.erase(stream.begin(), stream.begin() + static_cast<long>(n));
    return n;
  }

  void Close() override {
    if (!pipe_) return;
    auto pipe = std::move(pipe_);
    if (pipe->closed) return;
    pipe->closed = true;
    MemorySocket* peer = pipe->server == this ? pipe->client : pipe->server;
    if (peer) PostClose(peer);
  }

  std::string PeerAddress() const override {
    if (!pipe_) return "";
    const MemorySocket* peer = pipe_->server == this ? pipe_->client : pipe_->server;
    return peer ? peer->address : "";
  }

  std::string address = "192.0.2.1";       // this end's address, as its peer sees it
  std::vector<std::vector<uint8_t>> sent;  // every send, connected or not
  std::vector<std::string> hosts;          // every connect's host
  int dropSends = 0;                       // the next sends are lost on the way
  int refused = 0;

 private:
  template <class F>
  void Deliver(F f) {
    if (events_) f(*events_);
  }
  static void PostArrival(MemorySocket* to) {
    to->net_.Post([to] { to->Deliver([](LinkEvents& e) { e.OnLinkReceive(); }); });
  }
  static void PostClose(MemorySocket* to) {
    to->net_.Post([to] {
      if (!to->pipe_ || !to->pipe_->closed) return;  // closed and reopened since
      to->pipe_.reset();
      to->Deliver([](LinkEvents& e) { e.OnLinkClose(); });
    });
  }

  MemoryNet& net_;
  LinkEvents* events_ = nullptr;
  std::shared_ptr<MemoryPipe> pipe_;
  std::deque<std::shared_ptr<MemoryPipe>> waiting_;
  bool listening_ = false;
  uint16_t port_ = 0;
};

}  // namespace pel::test
