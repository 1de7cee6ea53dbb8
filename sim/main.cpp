// pellator-sim: an inverter on a pseudo-terminal, or on a TCP socket as a
// serial device server carries it. The first line on stdout is what to open
// (the tool's port field); a --link gives a pty a stable name.

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "BuildVersion.h"
#include "FirmwareLoaders.h"
#include "MultiDropLine.h"
#include "RegisterFile.h"
#include "SimOptions.h"
#include "Simulator.h"

namespace {

volatile sig_atomic_t gStop = 0;
void OnSignal(int) {
  gStop = 1;
}

uint64_t MonotonicMs(std::chrono::steady_clock::time_point start) {
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::steady_clock::now() - start)
                                   .count());
}

// Where the tool's bytes come from and go to: the master of a pty, or the
// one client of a listening TCP socket (-1 while none is connected).
struct ToolEnd {
  int master = -1;  // pty
  int slave = -1;   // pty: kept open so that the master never reads EIO
  int listener = -1;
  int client = -1;
  bool tcp() const { return listener >= 0; }
  int fd() const { return tcp() ? client : master; }
};

// A pty made raw before anyone opens it: a new one starts in line mode with
// echo, which would swallow 0x03 and rewrite CR/LF. The first line names it.
bool OpenPty(ToolEnd& end, std::string& name) {
  if (openpty(&end.master, &end.slave, nullptr, nullptr, nullptr) != 0) {
    std::fprintf(stderr, "pellator-sim: no pseudo-terminal: %s\n", std::strerror(errno));
    return false;
  }
  termios raw{};
  if (tcgetattr(end.master, &raw) == 0) {
    cfmakeraw(&raw);
    tcsetattr(end.master, TCSANOW, &raw);
  }
  fcntl(end.master, F_SETFL, fcntl(end.master, F_GETFL) | O_NONBLOCK);
  name = ptsname(end.master);
  return true;
}

// A listening socket at HOST:PORT; the first line is tcp://HOST:PORT with
// the port actually bound, so that port 0 lets the system choose one.
bool Listen(const pel::sim::ProgramOptions& program, ToolEnd& end, std::string& name) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
  addrinfo* found = nullptr;
  const std::string service = std::to_string(program.tcpPort);
  if (const int e = getaddrinfo(program.tcpHost.c_str(), service.c_str(), &hints, &found)) {
    std::fprintf(stderr, "pellator-sim: %s: %s\n", program.tcpHost.c_str(), gai_strerror(e));
    return false;
  }
  std::string why = "no address";
  for (const addrinfo* a = found; a && end.listener < 0; a = a->ai_next) {
    const int fd = socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) continue;
    const int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (bind(fd, a->ai_addr, a->ai_addrlen) == 0 && listen(fd, 1) == 0) {
      end.listener = fd;
    } else {
      why = std::strerror(errno);
      close(fd);
    }
  }
  freeaddrinfo(found);
  if (end.listener < 0) {
    std::fprintf(stderr, "pellator-sim: cannot listen on %s:%u: %s\n", program.tcpHost.c_str(),
                 static_cast<unsigned>(program.tcpPort), why.c_str());
    return false;
  }
  sockaddr_storage bound{};
  socklen_t length = sizeof bound;
  getsockname(end.listener, reinterpret_cast<sockaddr*>(&bound), &length);
  char host[NI_MAXHOST] = "", port[NI_MAXSERV] = "";
  getnameinfo(reinterpret_cast<sockaddr*>(&bound), length, host, sizeof host, port, sizeof port,
              NI_NUMERICHOST | NI_NUMERICSERV);
  const bool v6 = bound.ss_family == AF_INET6;
  name = std::string("tcp://") + (v6 ? "[" : "") + host + (v6 ? "]" : "") + ":" + port;
  return true;
}

// Serves the simulated inverters on a new pseudo-terminal or TCP socket
// until a signal ends it; the exit status.
int Run(const pel::sim::ProgramOptions& program) {
  const pel::sim::SimulatorOptions& options = program.sim;
  const std::string& firmwareOut = program.firmwareOut;
  std::string error;
  pel::sim::MultiDropLine line(options, program.addresses, program.echo);
  for (size_t u = 0; u < line.Units(); ++u) {
    pel::sim::Simulator& sim = line.Unit(u);
    sim.loaders().onComplete = [&firmwareOut](const pel::sim::ProgrammedImage& image) {
      std::fprintf(stderr, "pellator-sim: %s firmware update complete, %u bytes\n",
                   pel::sim::LoaderName(image.kind), static_cast<unsigned>(image.size));
      if (firmwareOut.empty()) return;
      std::string why;
      if (!pel::sim::WriteProgrammedImage(image, firmwareOut, why))
        std::fprintf(stderr, "pellator-sim: %s\n", why.c_str());
    };
    if (!program.registersPath.empty()) {
      pel::sim::RegisterFile file;
      if (!pel::sim::LoadRegisterFile(program.registersPath, file, error) ||
          !pel::sim::ApplyRegisterFile(file, sim.inverter(), sim.live(), error)) {
        std::fprintf(stderr, "pellator-sim: %s\n", error.c_str());
        return 2;
      }
    }
    sim.productSet().SetLocked(program.identityLocked);
    sim.selfTest().options.failStep = program.failStep;
    sim.selfTest().options.neverStart = program.neverStart;
  }
  if (program.verbose)
    line.SetLog([](const std::string& text) { std::fprintf(stderr, "%s\n", text.c_str()); });

  ToolEnd end;
  std::string device;
  if (!(program.tcp ? Listen(program, end, device) : OpenPty(end, device))) return 2;

  bool linked = false;
  const std::string& linkPath = program.linkPath;
  if (!linkPath.empty()) {
    struct stat st {};
    if (lstat(linkPath.c_str(), &st) == 0) {
      if (!S_ISLNK(st.st_mode)) {
        std::fprintf(stderr, "pellator-sim: %s exists and is not a link\n", linkPath.c_str());
        return 2;
      }
      unlink(linkPath.c_str());  // left over from an earlier run
    }
    if (symlink(device.c_str(), linkPath.c_str()) != 0) {
      std::fprintf(stderr, "pellator-sim: cannot link %s: %s\n", linkPath.c_str(),
                   std::strerror(errno));
      return 2;
    }
    linked = true;
  }

  std::printf("%s\n", device.c_str());
  std::fflush(stdout);
  const std::string pacing =
      options.baud ? "paced at " + std::to_string(options.baud) + " baud" : "unpaced";
  std::string addresses;
  for (const uint8_t a : program.addresses)
    addresses += (addresses.empty() ? "" : ",") + std::to_string(a);
  std::fprintf(stderr,
               "pellator-sim: %s at address %s on %s%s%s, %s%s, faults: %s (seed %u), grid "
               "registers %s, %s\n",
               line.Units() == 1 ? "inverter" : "inverters", addresses.c_str(), device.c_str(),
               linked ? " = " : "", linkPath.c_str(), pacing.c_str(),
               program.echo ? ", echoing" : "", options.faults.Describe().c_str(), options.seed,
               options.grid.unlockCode.empty() ? "open" : "locked",
               pel::sim::GridCodeName(options.form.code));
  const std::string loaderFaults = options.loaders.faults.Describe();
  if (loaderFaults != "none")
    std::fprintf(stderr, "pellator-sim: loader faults: %s\n", loaderFaults.c_str());

  // The signals are let through only while waiting in ppoll, so a stop request
  // can never slip in between the check and the wait.
  struct sigaction sa {};
  sa.sa_handler = OnSignal;
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGHUP, &sa, nullptr);
  signal(SIGPIPE, SIG_IGN);  // a client gone mid-write is told by the write
  sigset_t blocked, waitMask;
  sigemptyset(&blocked);
  sigaddset(&blocked, SIGINT);
  sigaddset(&blocked, SIGTERM);
  sigaddset(&blocked, SIGHUP);
  sigprocmask(SIG_BLOCK, &blocked, &waitMask);

  const auto start = std::chrono::steady_clock::now();
  std::vector<uint8_t> toWrite;  // answer bytes the tool's end has not taken yet
  uint8_t buffer[4096];
  int status = 0;
  // A client that went away: what it would have read is gone, and the next
  // one starts on a quiet line, as a port that is opened again does.
  auto dropClient = [&](const char* why) {
    std::fprintf(stderr, "pellator-sim: client %s\n", why);
    close(end.client);
    end.client = -1;
    toWrite.clear();
    line.DiscardPending(MonotonicMs(start));
  };
  uint64_t droppedTold = 0;    // bytes of the tool's dropped and already said
  uint64_t droppedToldAt = 0;  // when that was said
  int splitWaitMs = 0;         // the wait for a split's first part to be read
  while (!gStop) {
    uint64_t now = MonotonicMs(start);
    // A full receive queue is said, at most once a second while it lasts.
    if (line.DroppedFromTool() > droppedTold && (droppedTold == 0 || now - droppedToldAt >= 1000)) {
      std::fprintf(stderr,
                   "pellator-sim: the receive queue is full (%zu bytes waiting for the line); "
                   "%llu bytes from the tool dropped so far\n",
                   pel::sim::LineResponder::kMaxQueuedFromTool,
                   static_cast<unsigned long long>(line.DroppedFromTool()));
      droppedTold = line.DroppedFromTool();
      droppedToldAt = now;
    }
    // The line's own events (arrivals, protocol timers) run even while the
    // tool's end is full and no answer byte can be handed over.
    line.AdvanceTo(now);
    const int fd = end.fd();
    if (fd < 0) {
      // Nobody listens: what the inverters send meanwhile is lost.
      while (line.ToTool(buffer, sizeof buffer, now) > 0) {
      }
    } else {
      // A split answer: the rest waits until the tool has taken the first
      // part (a pty's queue toward the tool, a socket's unsent bytes).
      int waitingTool = 0;
      const bool held = line.HeldAtSplit();
      if (held)
        ioctl(end.tcp() ? end.client : end.slave, end.tcp() ? TIOCOUTQ : FIONREAD, &waitingTool);
      if (toWrite.empty() && (!held || waitingTool == 0)) {
        const size_t n = line.ToTool(buffer, sizeof buffer, now);
        toWrite.insert(toWrite.end(), buffer, buffer + n);
      }
      if (!toWrite.empty()) {
        const ssize_t w = end.tcp() ? send(fd, toWrite.data(), toWrite.size(), MSG_NOSIGNAL)
                                    : write(fd, toWrite.data(), toWrite.size());
        if (w > 0) {
          toWrite.erase(toWrite.begin(), toWrite.begin() + w);
        } else if (w < 0 && errno != EAGAIN && errno != EINTR) {
          if (end.tcp()) {
            dropClient("lost while answering");
            continue;
          }
          std::fprintf(stderr, "pellator-sim: write: %s\n", std::strerror(errno));
          status = 1;
          break;
        }
      }
    }

    // With bytes the tool's end did not take, the wait is for it to drain
    // (POLLOUT): answer bytes falling due meanwhile would have nowhere to go.
    const uint64_t next = line.NextEventMs(toWrite.empty());
    int timeoutMs = 1000;
    if (next != pel::sim::LineProtocol::kNoTick)
      timeoutMs = next <= now ? 0 : static_cast<int>(std::min<uint64_t>(next - now, 1000));
    // Whether the tool has read a split's first part can only be asked, not
    // waited for: asked soon, then less and less often (up to every 64 ms, a
    // fraction of any poll period), so a tool that does not read is not
    // polled for hundreds of times a second.
    if (line.HeldAtSplit() && toWrite.empty()) {
      splitWaitMs = splitWaitMs == 0 ? 2 : std::min(splitWaitMs * 2, 64);
      timeoutMs = std::min(timeoutMs, splitWaitMs);
    } else {
      splitWaitMs = 0;
    }
    // One client at a time: the next waits in the backlog until this one closes.
    pollfd fds[1]{};
    if (end.fd() >= 0)
      fds[0] = {end.fd(), static_cast<short>(POLLIN | (toWrite.empty() ? 0 : POLLOUT)), 0};
    else
      fds[0] = {end.listener, POLLIN, 0};
    const timespec ts{timeoutMs / 1000, (timeoutMs % 1000) * 1'000'000L};
    const int ready = ppoll(fds, 1, &ts, &waitMask);
    if (ready < 0) {
      if (errno == EINTR) continue;
      std::fprintf(stderr, "pellator-sim: poll: %s\n", std::strerror(errno));
      status = 1;
      break;
    }
    if (ready == 0) continue;
    const short revents = fds[0].revents;
    if (end.tcp() && end.client < 0) {
      const int client = accept4(end.listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
      if (client >= 0) {
        const int on = 1;
        setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        end.client = client;
        line.DiscardPending(MonotonicMs(start));
        std::fprintf(stderr, "pellator-sim: client connected\n");
      }
      continue;
    }
    if ((revents & (POLLERR | POLLHUP | POLLNVAL)) && !(revents & POLLIN)) {
      if (end.tcp()) {
        dropClient("closed");
        continue;
      }
      // Cannot happen while our slave descriptor is open; never spin on it.
      std::fprintf(stderr, "pellator-sim: the pseudo-terminal failed\n");
      status = 1;
      break;
    }
    if (revents & POLLIN) {
      const ssize_t n = read(end.fd(), buffer, sizeof buffer);
      now = MonotonicMs(start);
      if (n > 0) {
        line.FromTool(buffer, static_cast<size_t>(n), now);
      } else if (end.tcp() && (n == 0 || (errno != EAGAIN && errno != EINTR))) {
        dropClient("closed");
      } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
        std::fprintf(stderr, "pellator-sim: read: %s\n", std::strerror(errno));
        status = 1;
        break;
      }
    }
  }

  if (linked) unlink(linkPath.c_str());
  for (const int fd : {end.client, end.listener, end.slave, end.master})
    if (fd >= 0) close(fd);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  const pel::sim::ParsedArgs parsed = pel::sim::ParseSimArgs(args);
  switch (parsed.outcome) {
    case pel::sim::ParsedArgs::Outcome::Help:
      std::fputs(pel::sim::kSimUsage, stdout);
      return 0;
    case pel::sim::ParsedArgs::Outcome::Version:
      std::printf("pellator-sim %s\n", std::string(pel::VersionString).c_str());
      return 0;
    case pel::sim::ParsedArgs::Outcome::UsageError:
      std::fprintf(stderr, "pellator-sim: %s\n%s", parsed.error.c_str(), pel::sim::kSimUsage);
      return 2;
    case pel::sim::ParsedArgs::Outcome::Run:
      break;
  }
  return Run(parsed.options);
}
