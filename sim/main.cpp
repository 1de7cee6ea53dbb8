// pellator-sim: an inverter on a pseudo-terminal. The first line on stdout is
// the device to open (the tool's port field); a --link gives it a stable name.

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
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

// Serves one simulated inverter on a new pseudo-terminal until a signal
// ends it; the exit status.
int Run(const pel::sim::ProgramOptions& program) {
  const pel::sim::SimulatorOptions& options = program.sim;
  const std::string& firmwareOut = program.firmwareOut;
  std::string error;
  pel::sim::Simulator sim(options);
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
  if (program.verbose)
    sim.line().SetLog([](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); });

  // A new pty starts in line mode with echo, which would swallow 0x03 and
  // rewrite CR/LF: make it raw through the master before anyone opens it.
  // Our own slave descriptor stays open, so the master never reads EIO while
  // the tool has the port closed.
  int master = -1, slave = -1;
  if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) {
    std::fprintf(stderr, "pellator-sim: no pseudo-terminal: %s\n", std::strerror(errno));
    return 2;
  }
  termios raw{};
  if (tcgetattr(master, &raw) == 0) {
    cfmakeraw(&raw);
    tcsetattr(master, TCSANOW, &raw);
  }
  fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
  const std::string device = ptsname(master);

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
  std::fprintf(stderr,
               "pellator-sim: inverter at address %u on %s%s%s, %s, faults: %s (seed %u), grid "
               "registers %s, %s\n",
               options.address, device.c_str(), linked ? " = " : "", linkPath.c_str(),
               pacing.c_str(), options.faults.Describe().c_str(), options.seed,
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
  sigset_t blocked, waitMask;
  sigemptyset(&blocked);
  sigaddset(&blocked, SIGINT);
  sigaddset(&blocked, SIGTERM);
  sigaddset(&blocked, SIGHUP);
  sigprocmask(SIG_BLOCK, &blocked, &waitMask);

  const auto start = std::chrono::steady_clock::now();
  pel::sim::LineResponder& line = sim.line();
  std::vector<uint8_t> toWrite;  // answer bytes the pty has not taken yet
  uint8_t buffer[4096];
  int status = 0;
  while (!gStop) {
    uint64_t now = MonotonicMs(start);
    // The line's own events (arrivals, protocol timers) run even while the
    // pty is full and no answer byte can be handed over.
    line.AdvanceTo(now);
    // A split answer: the rest waits until the tool has read the first part.
    int waitingTool = 0;
    const bool held = line.HeldAtSplit();
    if (held) ioctl(slave, FIONREAD, &waitingTool);
    if (toWrite.empty() && (!held || waitingTool == 0)) {
      const size_t n = line.ToTool(buffer, sizeof buffer, now);
      toWrite.insert(toWrite.end(), buffer, buffer + n);
    }
    if (!toWrite.empty()) {
      const ssize_t w = write(master, toWrite.data(), toWrite.size());
      if (w > 0) {
        toWrite.erase(toWrite.begin(), toWrite.begin() + w);
      } else if (w < 0 && errno != EAGAIN && errno != EINTR) {
        std::fprintf(stderr, "pellator-sim: write: %s\n", std::strerror(errno));
        status = 1;
        break;
      }
    }

    // With bytes the pty did not take, the wait is for it to drain (POLLOUT):
    // answer bytes falling due meanwhile would have nowhere to go.
    const uint64_t next = line.NextEventMs(toWrite.empty());
    int timeoutMs = 1000;
    if (next != pel::sim::LineProtocol::kNoTick)
      timeoutMs = next <= now ? 0 : static_cast<int>(std::min<uint64_t>(next - now, 1000));
    if (line.HeldAtSplit() && toWrite.empty()) timeoutMs = std::min(timeoutMs, 2);
    pollfd fd{master, static_cast<short>(POLLIN | (toWrite.empty() ? 0 : POLLOUT)), 0};
    const timespec ts{timeoutMs / 1000, (timeoutMs % 1000) * 1'000'000L};
    const int ready = ppoll(&fd, 1, &ts, &waitMask);
    if (ready < 0) {
      if (errno == EINTR) continue;
      std::fprintf(stderr, "pellator-sim: poll: %s\n", std::strerror(errno));
      status = 1;
      break;
    }
    if (ready > 0 && (fd.revents & (POLLERR | POLLHUP | POLLNVAL)) && !(fd.revents & POLLIN)) {
      // Cannot happen while our slave descriptor is open; never spin on it.
      std::fprintf(stderr, "pellator-sim: the pseudo-terminal failed\n");
      status = 1;
      break;
    }
    if (ready > 0 && (fd.revents & POLLIN)) {
      const ssize_t n = read(master, buffer, sizeof buffer);
      now = MonotonicMs(start);
      if (n > 0) {
        line.FromTool(buffer, static_cast<size_t>(n), now);
      } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
        std::fprintf(stderr, "pellator-sim: read: %s\n", std::strerror(errno));
        status = 1;
        break;
      }
    }
  }

  if (linked) unlink(linkPath.c_str());
  close(slave);
  close(master);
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
