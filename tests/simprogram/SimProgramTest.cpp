// pellator-sim run as the user runs it: the device on its first line, a raw
// pty, the options, a clean end on SIGTERM.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
namespace fs = std::filesystem;

// A running pellator-sim with its stdout and stderr.
class SimProcess {
 public:
  explicit SimProcess(std::vector<std::string> args) {
    int out[2], err[2];
    if (pipe(out) != 0 || pipe(err) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(out[1], 1);
      dup2(err[1], 2);
      close(out[0]);
      close(err[0]);
      std::vector<char*> argv;
      static std::string program = std::string(PELLATOR_BIN_DIR) + "/pellator-sim";
      argv.push_back(program.data());
      for (std::string& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(program.c_str(), argv.data());
      _exit(127);
    }
    close(out[1]);
    close(err[1]);
    out_ = out[0];
    err_ = err[0];
  }
  ~SimProcess() {
    if (pid_ > 0 && status_ < 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) close(out_);
    if (err_ >= 0) close(err_);
  }

  // The first line of stdout, waiting at most five seconds.
  std::string FirstLine() {
    std::string line;
    char c;
    while (Readable(out_, 5000) && read(out_, &c, 1) == 1 && c != '\n') line += c;
    return line;
  }
  // Waits for the exit (at most five seconds) and returns its status.
  int Wait() {
    for (int i = 0; i < 500 && status_ < 0; ++i) {
      int s = 0;
      if (waitpid(pid_, &s, WNOHANG) == pid_) {
        status_ = WIFEXITED(s) ? WEXITSTATUS(s) : 128 + WTERMSIG(s);
      } else {
        poll(nullptr, 0, 10);
      }
    }
    return status_;
  }
  std::string Stderr() {
    std::string text;
    char buf[512];
    ssize_t n;
    while (Readable(err_, 100) && (n = read(err_, buf, sizeof buf)) > 0) text.append(buf, n);
    return text;
  }
  void Signal(int sig) { kill(pid_, sig); }
  // User and system CPU time the process has used so far, in seconds.
  double CpuSeconds() const {
    std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The command name in brackets may hold blanks: count fields after it.
    std::istringstream rest(text.substr(text.rfind(')') + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i) {
      if (i == 14) utime = std::stoull(field);
      if (i == 15) stime = std::stoull(field);
    }
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
  }

  static bool Readable(int fd, int ms) {
    pollfd p{fd, POLLIN, 0};
    return poll(&p, 1, ms) > 0;
  }

 private:
  pid_t pid_ = -1;
  int out_ = -1, err_ = -1;
  int status_ = -1;
};

// Opens the device as the tool does (raw, 9600 8N1) and reads answers.
class Tool {
 public:
  explicit Tool(const std::string& device) {
    fd_ = open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd_ < 0) return;
    termios t{};
    tcgetattr(fd_, &t);
    cfmakeraw(&t);
    cfsetspeed(&t, B9600);
    tcsetattr(fd_, TCSANOW, &t);
  }
  // A client of pellator-sim --tcp: "tcp://127.0.0.1:PORT" as its first line says.
  static Tool Connect(const std::string& address) {
    const size_t colon = address.rfind(':');
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(std::stoi(address.substr(colon + 1))));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    Tool tool;
    tool.fd_ = socket(AF_INET, SOCK_STREAM, 0);
    if (connect(tool.fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
      close(tool.fd_);
      tool.fd_ = -1;
    }
    return tool;
  }
  Tool(Tool&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  ~Tool() {
    if (fd_ >= 0) close(fd_);
  }
  bool IsOpen() const { return fd_ >= 0; }
  int fd() const { return fd_; }

  // Writes the request and collects `expect` bytes or what came in the
  // time-out; the time until the answer was whole goes to `ms`.
  Bytes Ask(const Bytes& request, size_t expect, double* ms = nullptr, int timeoutMs = 2000) {
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(write(fd_, request.data(), request.size()), static_cast<ssize_t>(request.size()));
    Bytes got;
    while (got.size() < expect &&
           std::chrono::steady_clock::now() - start < std::chrono::milliseconds(timeoutMs)) {
      if (!SimProcess::Readable(fd_, 50)) continue;
      uint8_t buf[256];
      const ssize_t n = read(fd_, buf, sizeof buf);
      if (n > 0) got.insert(got.end(), buf, buf + n);
    }
    if (ms)
      *ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
    return got;
  }

 private:
  Tool() = default;
  int fd_ = -1;
};

fs::path TempDir() {
  char name[] = "/tmp/pellator-sim-test-XXXXXX";
  const char* dir = mkdtemp(name);
  return dir ? fs::path(dir) : fs::path();
}

TEST(SimProgram, ServesOnItsPtyAndLinkThenEndsCleanly) {
  const fs::path dir = TempDir();
  const fs::path link = dir / "inverter";
  SimProcess sim({"--link", link.string(), "--addr", "3"});
  const std::string device = sim.FirstLine();
  ASSERT_EQ(device.rfind("/dev/pts/", 0), 0u) << device;
  ASSERT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(fs::read_symlink(link), device);

  Tool tool(link.string());
  ASSERT_TRUE(tool.IsOpen());
  // Read holding 30 (the address setting) at address 3: 0x03 bytes and all,
  // the pty passes them untouched.
  EXPECT_EQ(tool.Ask({0x03, 0x03, 0x00, 0x1E, 0x00, 0x01, 0xE5, 0xEE}, 7),
            (Bytes{0x03, 0x03, 0x02, 0x00, 0x03, 0x81, 0x85}));
  EXPECT_TRUE(tool.Ask({0x01, 0x03, 0x00, 0x1E, 0x00, 0x01, 0xE4, 0x0C}, 1, nullptr, 300).empty())
      << "address 1 is not ours";

  sim.Signal(SIGTERM);
  EXPECT_EQ(sim.Wait(), 0);
  EXPECT_FALSE(fs::exists(fs::symlink_status(link))) << "the link goes with the simulator";
  fs::remove_all(dir);
}

TEST(SimProgram, ServesTcpToOneClientAtATimeAndTheNextAfterAClose) {
  SimProcess sim({"--tcp", "127.0.0.1:0", "--addr", "3,9"});
  const std::string address = sim.FirstLine();
  ASSERT_EQ(address.rfind("tcp://127.0.0.1:", 0), 0u) << address;
  // Read holding 30 (each unit's address setting) at 3 and at 9: the bytes of
  // the wire, CRC and all.
  const Bytes at3 = {0x03, 0x03, 0x00, 0x1E, 0x00, 0x01, 0xE5, 0xEE};
  const Bytes at9 = {0x09, 0x03, 0x00, 0x1E, 0x00, 0x01, 0xE5, 0x44};
  auto first = std::make_unique<Tool>(Tool::Connect(address));
  ASSERT_TRUE(first->IsOpen());
  EXPECT_EQ(first->Ask(at3, 7), (Bytes{0x03, 0x03, 0x02, 0x00, 0x03, 0x81, 0x85}));
  EXPECT_EQ(first->Ask(at9, 7), (Bytes{0x09, 0x03, 0x02, 0x00, 0x09, 0x99, 0x83}));

  Tool second = Tool::Connect(address);
  ASSERT_TRUE(second.IsOpen()) << "the second waits in the backlog";
  EXPECT_TRUE(second.Ask(at3, 1, nullptr, 300).empty()) << "served while the first holds the line";
  first.reset();
  // Its request waited; once the first has gone it is heard.
  Bytes got;
  for (int i = 0; i < 40 && got.size() < 7; ++i) {
    if (!SimProcess::Readable(second.fd(), 50)) continue;
    uint8_t buf[64];
    const ssize_t n = read(second.fd(), buf, sizeof buf);
    if (n > 0) got.insert(got.end(), buf, buf + n);
  }
  EXPECT_EQ(got, (Bytes{0x03, 0x03, 0x02, 0x00, 0x03, 0x81, 0x85}));
  sim.Signal(SIGTERM);
  EXPECT_EQ(sim.Wait(), 0);
}

TEST(SimProgram, EchoesEveryRequestBeforeItsAnswer) {
  SimProcess sim({"--echo", "--baud", "9600"});
  Tool tool(sim.FirstLine());
  const Bytes request = {0x01, 0x03, 0x00, 0x1E, 0x00, 0x01, 0xE4, 0x0C};
  Bytes expected = request;
  for (uint8_t b : Bytes{0x01, 0x03, 0x02, 0x00, 0x01, 0x79, 0x84}) expected.push_back(b);
  EXPECT_EQ(tool.Ask(request, expected.size()), expected);
  sim.Signal(SIGTERM);
  EXPECT_EQ(sim.Wait(), 0);
}

TEST(SimProgram, SurvivesTheToolClosingAndReopening) {
  SimProcess sim({});
  const std::string device = sim.FirstLine();
  const Bytes request = {0x01, 0x03, 0x00, 0x00, 0x00, 0x2D, 0x85, 0xD7};
  for (int round = 0; round < 3; ++round) {
    Tool tool(device);
    ASSERT_TRUE(tool.IsOpen());
    EXPECT_EQ(tool.Ask(request, 95).size(), 95u) << round;
  }
  sim.Signal(SIGINT);
  EXPECT_EQ(sim.Wait(), 0);
}

TEST(SimProgram, PacesAnswersAtTheBaudRate) {
  SimProcess sim({"--baud", "9600"});
  Tool tool(sim.FirstLine());
  double ms = 0;
  ASSERT_EQ(tool.Ask({0x01, 0x03, 0x00, 0x00, 0x00, 0x2D, 0x85, 0xD7}, 95, &ms).size(), 95u);
  // 8 request and 95 answer bytes of 10 bits at 9600 baud.
  EXPECT_GE(ms, 103 * 10 / 9.6 - 1);
}

// A tool that stops reading while answers are paced out fills the pty; the
// simulator must then sleep until the line drains, hand over what the tool
// reads in order, and still stop on Ctrl+C.
TEST(SimProgram, WaitsWithoutSpinningWhileTheToolDoesNotRead) {
  SimProcess sim({"--baud", "4000000"});
  Tool tool(sim.FirstLine());
  ASSERT_TRUE(tool.IsOpen());
  // Holding 0..124, 255 answer bytes; far more answers than the pty holds.
  const Bytes request = {0x01, 0x03, 0x00, 0x00, 0x00, 0x7D, 0x85, 0xEB};
  constexpr size_t kRequests = 1200;
  Bytes burst;
  for (size_t i = 0; i < kRequests; ++i) burst.insert(burst.end(), request.begin(), request.end());
  size_t sent = 0;
  for (int i = 0; i < 200 && sent < burst.size(); ++i) {
    const ssize_t n = write(tool.fd(), burst.data() + sent, burst.size() - sent);
    if (n > 0)
      sent += static_cast<size_t>(n);
    else
      poll(nullptr, 0, 5);
  }
  ASSERT_EQ(sent, burst.size());
  poll(nullptr, 0, 1500);  // all answers are due by now; most wait for the tool

  const double cpuBefore = sim.CpuSeconds();
  const auto wallBefore = std::chrono::steady_clock::now();
  poll(nullptr, 0, 2000);
  const double cpu = sim.CpuSeconds() - cpuBefore;
  const double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
  EXPECT_LT(cpu, 0.2 * wall) << "CPU " << cpu << " s in " << wall << " s";

  // What the tool reads now comes whole and in order: answer after answer.
  Bytes got;
  uint8_t buf[4096];
  while (got.size() < 64 * 255 && SimProcess::Readable(tool.fd(), 500)) {
    const ssize_t n = read(tool.fd(), buf, sizeof buf);
    if (n > 0) got.insert(got.end(), buf, buf + n);
  }
  ASSERT_GE(got.size(), 2u * 255);
  EXPECT_EQ(got[0], 0x01);
  EXPECT_EQ(got[2], 250);
  for (size_t i = 255; i < got.size(); ++i) ASSERT_EQ(got[i], got[i % 255]) << i;

  sim.Signal(SIGINT);
  EXPECT_EQ(sim.Wait(), 0);
}

TEST(SimProgram, LoadsARegisterFile) {
  const fs::path dir = TempDir();
  std::ofstream(dir / "regs.txt") << "# a test\nholding 30 = 0x1234\n";
  std::ofstream(dir / "bad.txt") << "holding 30 = banana\n";
  {
    SimProcess sim({"--registers", (dir / "regs.txt").string()});
    Tool tool(sim.FirstLine());
    EXPECT_EQ(tool.Ask({0x01, 0x03, 0x00, 0x1E, 0x00, 0x01, 0xE4, 0x0C}, 7),
              (Bytes{0x01, 0x03, 0x02, 0x12, 0x34, 0xB5, 0x33}));
  }
  SimProcess bad({"--registers", (dir / "bad.txt").string()});
  EXPECT_EQ(bad.Wait(), 2);
  EXPECT_NE(bad.Stderr().find("bad.txt: line 1: expected a number"), std::string::npos);
  // A device that never ends and a directory: refused at once.
  for (const std::string& path : {std::string("/dev/zero"), dir.string()}) {
    SimProcess refused({"--registers", path});
    EXPECT_EQ(refused.Wait(), 2) << path;
    EXPECT_NE(refused.Stderr().find(path + ": is"), std::string::npos) << path;
  }
  fs::remove_all(dir);
}

TEST(SimProgram, PlaysTheChosenGridCodeModelAndFirmware) {
  SimProcess sim({"--grid-code", "cei", "--model-code", "101", "--firmware-tag", "CS17"});
  Tool tool(sim.FirstLine());
  // Holding 99 (reactive-power mode): the CEI unit runs its user curve.
  EXPECT_EQ(tool.Ask({0x01, 0x03, 0x00, 0x63, 0x00, 0x01, 0x74, 0x14}, 7),
            (Bytes{0x01, 0x03, 0x02, 0x00, 0x03, 0xF8, 0x45}));
  // Holding 43: model code 101.
  EXPECT_EQ(tool.Ask({0x01, 0x03, 0x00, 0x2B, 0x00, 0x01, 0xF4, 0x02}, 7),
            (Bytes{0x01, 0x03, 0x02, 0x00, 0x65, 0x78, 0x6F}));
  EXPECT_NE(sim.Stderr().find("CEI 0-21"), std::string::npos);
}

TEST(SimProgram, RefusesBadOptions) {
  const std::vector<std::string> bad[] = {
      {"--addr", "0"},
      {"--addr", "256"},
      {"--baud", "fast"},
      {"--fault", "drop=2"},
      {"--seed"},
      {"--frobnicate"},
      {"--grid-code", "ch"},
      {"--model-code", "65536"},
      {"--firmware-tag", "CS1"},
  };
  for (const auto& args : bad) {
    SimProcess sim(args);
    EXPECT_EQ(sim.Wait(), 2) << args[0];
    EXPECT_NE(sim.Stderr().find("Usage: pellator-sim"), std::string::npos) << args[0];
  }
  SimProcess help({"--help"});
  EXPECT_EQ(help.FirstLine().rfind("Usage: pellator-sim", 0), 0u);
  EXPECT_EQ(help.Wait(), 0);
  SimProcess version({"--version"});
  // The version the build found in the repository, as the package carries it.
  std::ifstream versionFile(PELLATOR_VERSION_FILE);
  std::string built;
  std::getline(versionFile, built);
  ASSERT_FALSE(built.empty());
  EXPECT_EQ(version.FirstLine(), "pellator-sim " + built);
  EXPECT_EQ(version.Wait(), 0);
}

}  // namespace
