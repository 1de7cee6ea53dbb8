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
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "FaultPlan.h"
#include "FirmwareLoaders.h"
#include "RegisterFile.h"
#include "Simulator.h"

namespace {

constexpr const char* kUsage =
    "Usage: pellator-sim [OPTIONS]\n"
    "An inverter on a pseudo-terminal: Modbus RTU slave with the registers of a running unit.\n"
    "Prints the device path as its first line; runs until interrupted.\n"
    "\n"
    "  --link PATH       also make PATH a symbolic link to the device (removed at exit)\n"
    "  --addr N          Modbus slave address, 1..255 (default 1)\n"
    "  --baud N          pace bytes in both directions as the wire would at N baud\n"
    "                    (10 bits a byte); without it answers go out at once\n"
    "  --registers FILE  set registers from FILE over the factory values:\n"
    "                      holding 23 text = \"AB12345678\"\n"
    "                      input 3 = 3500        input 5 s32 = -1000\n"
    "                      holding 44 = 0x0200   live off      # comment\n"
    "  --fault PLAN      faults on the answers, e.g.\n"
    "                      drop=0.1,corrupt=0.05,split=0.2,delay=300,silence-after=20\n"
    "                    (also delay-rate=P, silence-for=MS)\n"
    "  --seed N          seed of the faults and of the live values (default 1)\n"
    "  --unlock-code C   the six characters that unlock the grid registers\n"
    "                    (default: the code a new unit ships with, as the tool's)\n"
    "  --no-lock         grid registers open without the unlock, as on older units\n"
    "  --modbus-version V  Modbus protocol version, e.g. 2.14 (default 3.15); below 2.15\n"
    "                    the serial number and model code take the service frames only\n"
    "  --identity-locked acknowledge serial number and model code writes, but keep both\n"
    "  --selftest-fail N the self-test's step N (1..8) trips too late and fails\n"
    "  --selftest-never-start  take the self-test's start command, but never begin\n"
    "  --firmware-out FILE  write the image each completed firmware update programmed\n"
    "                    (erased bytes 0xFF) to FILE\n"
    "  --loader-fault PLAN  faults of the firmware loaders, e.g. erase-silent,lose-ack=3\n"
    "                    (also erase-refused, refuse-block=N, split-acks, trailing-byte,\n"
    "                    ignore=start|header|block|next|ready|end|sum)\n"
    "  --erase-ms N      how long the loaders take to erase the flash (default 2500)\n"
    "  --verbose         log every frame on stderr\n"
    "  --help            this text\n";

volatile sig_atomic_t gStop = 0;
void OnSignal(int) {
  gStop = 1;
}

bool ReadNumber(std::string_view text, uint32_t& out) {
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && ptr == text.data() + text.size();
}

int UsageError(const std::string& why) {
  std::fprintf(stderr, "pellator-sim: %s\n%s", why.c_str(), kUsage);
  return 2;
}

uint64_t MonotonicMs(std::chrono::steady_clock::time_point start) {
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::steady_clock::now() - start)
                                   .count());
}

}  // namespace

int main(int argc, char** argv) {
  std::string linkPath, registersPath, faultSpec, firmwareOut, loaderFaultSpec;
  uint32_t address = 1, baud = 0, seed = 1, eraseMs = pel::sim::LoaderOptions{}.eraseMs;
  bool verbose = false;
  std::string unlockCode = pel::kDefaultUnlockCode;
  uint32_t modbusVersion = 0, failStep = 0;
  bool identityLocked = false, neverStart = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) return false;
      out = argv[++i];
      return true;
    };
    std::string v;
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (arg == "--verbose" || arg == "-v") {
      verbose = true;
    } else if (arg == "--link") {
      if (!value(linkPath) || linkPath.empty()) return UsageError("--link needs a path");
    } else if (arg == "--registers") {
      if (!value(registersPath)) return UsageError("--registers needs a file");
    } else if (arg == "--fault") {
      if (!value(faultSpec)) return UsageError("--fault needs a plan");
    } else if (arg == "--addr") {
      if (!value(v) || !ReadNumber(v, address) || address < 1 || address > 255)
        return UsageError("--addr needs a number 1..255");
    } else if (arg == "--baud") {
      if (!value(v) || !ReadNumber(v, baud) || baud < 50 || baud > 4'000'000)
        return UsageError("--baud needs a rate such as 9600");
    } else if (arg == "--unlock-code") {
      if (!value(unlockCode) || !pel::UnlockCode::Acceptable(unlockCode))
        return UsageError("--unlock-code needs six printable ASCII characters");
    } else if (arg == "--no-lock") {
      unlockCode.clear();
    } else if (arg == "--modbus-version") {
      // "2.14" or "214"; stored as hundredths, as register 73 holds it.
      const bool ok = value(v);
      const size_t dot = v.find('.');
      uint32_t whole = 0, part = 0;
      if (!ok || (dot == std::string::npos ? !ReadNumber(v, modbusVersion)
                                           : v.size() - dot != 3 || !ReadNumber(v.substr(0, dot), whole) ||
                                                 !ReadNumber(v.substr(dot + 1), part)))
        return UsageError("--modbus-version needs a version such as 2.14");
      if (dot != std::string::npos) modbusVersion = whole * 100 + part;
      if (modbusVersion > 0xFFFF) return UsageError("--modbus-version is too large");
    } else if (arg == "--identity-locked") {
      identityLocked = true;
    } else if (arg == "--selftest-fail") {
      if (!value(v) || !ReadNumber(v, failStep) || failStep < 1 || failStep > 8)
        return UsageError("--selftest-fail needs a step 1..8");
    } else if (arg == "--selftest-never-start") {
      neverStart = true;
    } else if (arg == "--firmware-out") {
      if (!value(firmwareOut) || firmwareOut.empty())
        return UsageError("--firmware-out needs a file");
    } else if (arg == "--loader-fault") {
      if (!value(loaderFaultSpec)) return UsageError("--loader-fault needs a plan");
    } else if (arg == "--erase-ms") {
      if (!value(v) || !ReadNumber(v, eraseMs)) return UsageError("--erase-ms needs a number");
    } else if (arg == "--seed") {
      if (!value(v) || !ReadNumber(v, seed)) return UsageError("--seed needs a number");
    } else {
      return UsageError("unknown option " + std::string(arg));
    }
  }

  pel::sim::SimulatorOptions options;
  options.address = static_cast<uint8_t>(address);
  options.baud = baud;
  options.seed = seed;
  options.grid.unlockCode = unlockCode;
  std::string error;
  const auto plan = pel::sim::FaultPlan::Parse(faultSpec, seed, &error);
  if (!plan) return UsageError("--fault: " + error);
  options.faults = *plan;
  const auto loaderFaults = pel::sim::LoaderFaults::Parse(loaderFaultSpec, &error);
  if (!loaderFaults) return UsageError("--loader-fault: " + error);
  options.loaders.faults = *loaderFaults;
  options.loaders.eraseMs = eraseMs;
  pel::sim::Simulator sim(options);
  sim.loaders().onComplete = [&firmwareOut](const pel::sim::ProgrammedImage& image) {
    std::fprintf(stderr, "pellator-sim: %s firmware update complete, %u bytes\n",
                 pel::sim::LoaderName(image.kind), static_cast<unsigned>(image.size));
    if (firmwareOut.empty()) return;
    std::string why;
    if (!pel::sim::WriteProgrammedImage(image, firmwareOut, why))
      std::fprintf(stderr, "pellator-sim: %s\n", why.c_str());
  };
  if (!registersPath.empty()) {
    pel::sim::RegisterFile file;
    if (!pel::sim::LoadRegisterFile(registersPath, file, error) ||
        !pel::sim::ApplyRegisterFile(file, sim.inverter(), sim.live(), error)) {
      std::fprintf(stderr, "pellator-sim: %s\n", error.c_str());
      return 2;
    }
  }
  if (modbusVersion != 0)
    sim.inverter().Set(pel::sim::Bank::Holding, 73, static_cast<uint16_t>(modbusVersion));
  sim.productSet().SetLocked(identityLocked);
  sim.selfTest().options.failStep = static_cast<uint8_t>(failStep);
  sim.selfTest().options.neverStart = neverStart;
  if (verbose)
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
  const std::string pacing = baud ? "paced at " + std::to_string(baud) + " baud" : "unpaced";
  std::fprintf(stderr,
               "pellator-sim: inverter at address %u on %s%s%s, %s, faults: %s (seed %u), grid "
               "registers %s\n",
               address, device.c_str(), linked ? " = " : "", linkPath.c_str(), pacing.c_str(),
               options.faults.Describe().c_str(), seed, unlockCode.empty() ? "open" : "locked");
  if (loaderFaults->Describe() != "none")
    std::fprintf(stderr, "pellator-sim: loader faults: %s\n", loaderFaults->Describe().c_str());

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
      if (w > 0) toWrite.erase(toWrite.begin(), toWrite.begin() + w);
    }

    const uint64_t next = line.NextEventMs();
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
