#pragma once
// A pseudo-terminal standing in for a serial line: the test holds the master
// end, the adapter opens the slave by its path. The slave is made raw (a new
// pty swallows 0x03 and rewrites CR/LF) and one slave descriptor stays open,
// since reading the master with no slave open gives EIO.

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace pel::test {

class Pty {
 public:
  Pty() {
    char name[256] = {};
    if (::openpty(&master_, &slave_, name, nullptr, nullptr) != 0) return;
    termios tio{};
    ::tcgetattr(slave_, &tio);
    ::cfmakeraw(&tio);
    ::tcsetattr(slave_, TCSANOW, &tio);
    path_ = name;
  }
  ~Pty() {
    CloseMaster();
    if (slave_ >= 0) ::close(slave_);
  }
  Pty(const Pty&) = delete;
  Pty& operator=(const Pty&) = delete;

  bool ok() const { return !path_.empty(); }
  const std::string& path() const { return path_; }
  // The test's own descriptor of the adapter's end, to look at its settings.
  int slave() const { return slave_; }

  // The inverter's side: bytes onto the line.
  void Send(const std::vector<uint8_t>& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
      if (n <= 0) return;
      done += static_cast<size_t>(n);
    }
  }
  // Bytes the adapter sent, waiting up to `ms` for `want` of them. With
  // `runEventLoop` the Qt event loop goes on meanwhile (ticks, notifiers).
  std::vector<uint8_t> Receive(size_t want, int ms = 2000, bool runEventLoop = false) {
    std::vector<uint8_t> got;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (got.size() < want && std::chrono::steady_clock::now() < end) {
      if (runEventLoop) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
      pollfd p{master_, POLLIN, 0};
      if (::poll(&p, 1, runEventLoop ? 5 : 20) <= 0) continue;
      uint8_t buf[512];
      const ssize_t n = ::read(master_, buf, sizeof buf);
      if (n <= 0) break;
      got.insert(got.end(), buf, buf + n);
    }
    return got;
  }
  // What the adapter has sent so far, without waiting.
  size_t ReadNow(uint8_t* dest, size_t capacity) {
    pollfd p{master_, POLLIN, 0};
    if (::poll(&p, 1, 0) <= 0 || !(p.revents & POLLIN)) return 0;
    const ssize_t n = ::read(master_, dest, capacity);
    return n > 0 ? static_cast<size_t>(n) : 0;
  }
  // Bytes waiting on the slave side for the adapter to read.
  int Queued() const {
    int n = 0;
    ::ioctl(slave_, FIONREAD, &n);
    return n;
  }
  // Waits until the line discipline holds `n` bytes for the reader.
  bool WaitQueued(int n, int ms = 2000) const {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (Queued() < n) {
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  // The other end goes away, as when the simulator ends.
  void CloseMaster() {
    if (master_ >= 0) ::close(master_);
    master_ = -1;
  }
  void CloseSlave() {
    if (slave_ >= 0) ::close(slave_);
    slave_ = -1;
  }

 private:
  int master_ = -1;
  int slave_ = -1;
  std::string path_;
};

}  // namespace pel::test
