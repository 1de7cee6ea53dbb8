/*
 * Runs one command on several ports by starting this same program once per port and reading each
 * child's output through two pipes. RunBatch checks the options, reads what the units share
 * (firmware file, serial list, output folder), builds one argument list per unit and hands it all
 * to a Batch, whose Spawn, Run and Finish are called once each, in that order. Run is a
 * single-threaded poll loop: ReadFrom cuts bytes into lines, OnLine turns lines into fields of a
 * Unit, Reap closes the unit, and Draw or Say shows it. Finish names the output files, appends the
 * log and prints the summary.
 */
#include "BatchRun.h"

#ifdef _WIN32
#include <QCoreApplication>
#else
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>

#include "CliSession.h"
#include "JsonLite.h"
#include "TerminalText.h"
#include "app/BatchLog.h"
#include "app/SerialList.h"
#include "firmware/FwImage.h"
#include "firmware/ReadFwFile.h"
#include "pages/AutoTestPage.h"
#include "pages/DeviceInfoPage.h"
#include "pages/ProductSetPage.h"
#include "shell/ConfigFile.h"
#include "shell/FileLocations.h"

#ifndef _WIN32
extern char** environ;
#endif

namespace pel::cli {
namespace {

namespace fs = std::filesystem;
using SteadyClock = std::chrono::steady_clock;

// Where each command's unit shows its serial number and model code, as the
// page's value controls (a snapshot names its serial number itself).
struct IdentitySource {
  std::string_view command;
  int serialId;
  int modelId;
};
// Serves two lookups: Summarise finds the value ids here, and RunsOnManyPorts accepts exactly the
// commands listed. An id of 0 means that the pairs are not searched for that field; flash and
// snapshot still need their rows, or they would be refused as single-port commands.
constexpr IdentitySource kIdentity[] = {
    {"info", DeviceInfoPage::kSerialNumber, DeviceInfoPage::kModelCode},
    {"autotest", AutoTestPage::kSerialNumber, AutoTestPage::kModelCode},
    {"productset", ProductSetPage::kRealNo, ProductSetPage::kRealModule},
    {"flash", 0, 0},
    {"snapshot", 0, 0},
};

// The processes of a batch are POSIX ones (posix_spawn, poll, waitpid); on
// Windows a batch is refused below until it has a runner of its own.
#ifndef _WIN32
// The global options that take a value: what follows them is not the command.
constexpr std::string_view kValueOptions[] = {"--port",    "--addr",  "--period",
                                              "--timeout", "--trace", "--log"};

// Ctrl+C and SIGTERM reach this process alone (each unit runs in a process
// group of its own); the handler only wakes the loop, which passes them on.
int signalPipe[2] = {-1, -1};
// The pipe only tells that something came, this tells how often: two signals taken before the loop
// wakes still count as two. Run compares it with signalsPassed_.
std::atomic<int> signalsTaken{0};

// Only steps that are allowed in a signal handler. The count goes up before the byte is written,
// so a loop woken by the byte already sees the signal. The pipe does not block: if it is full the
// byte is dropped, and the count still holds.
void OnSignal(int) {
  ++signalsTaken;
  const char byte = 1;
  [[maybe_unused]] const ssize_t n = write(signalPipe[1], &byte, 1);
}

// Local time with its offset from UTC. Finish takes it once, so the rows of one batch all carry
// the same time.
std::string NowIso8601() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[40];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S%z", &local);
  std::string s = text;  // +0100 -> +01:00
  if (s.size() > 2) s.insert(s.size() - 2, ":");
  return s;
}

// A serial number as a file name: what a file system would take otherwise
// (a separator, a control byte) becomes '_'.
std::string FileNameOf(const std::string& text) {
  std::string out;
  for (const char c : text) {
    // Plain char may be signed: without the cast a UTF-8 byte such as 0xC3 would be negative, fall
    // below 0x20 and turn into '_'.
    const auto u = static_cast<unsigned char>(c);
    out += (u < 0x20 || c == '/' || c == '\\' || c == ':' || u == 0x7F) ? '_' : c;
  }
  // None of these three can stand as a file name of its own, so the caller gets a plain, non-empty
  // name whatever the unit reported.
  if (out.empty() || out == "." || out == "..") out = "unit";
  return out;
}

// One port's state from planning to summary: RunBatch fills port, codes and outFile, Spawn the
// process fields, OnLine what the child tells, Summarise the last group. A descriptor of -1 is
// closed, and a pid of -1 means that no process was started. `ended` is set once the process has
// been waited for, or when it could not be started.
struct Unit {
  std::string port;
  UnitCodes codes;      // productset --from: what this unit gets
  std::string outFile;  // autotest --pdf, snapshot --out: the unit's file until it is named
  pid_t pid = -1;
  int outFd = -1, errFd = -1;
  std::string outPending, errPending;
  // What the unit has told so far.
  std::string phase;
  // A total of 0 means that no usable progress has come yet; the divisions by it are guarded by
  // that test.
  uint32_t done = 0, total = 0;
  int saidTenth = -1;
  std::string message;             // its last line that was not progress
  std::vector<std::string> said;   // every such line on its error stream
  std::optional<JsonValue> final;  // its last JSON object (the result)
  std::vector<std::string> steps;  // autotest: each step's outcome
  std::vector<std::string> stepJson;
  SteadyClock::time_point start, end;
  bool ended = false;
  int exitCode = -1;
  // Set by OnLine and Reap, cleared by Draw, so that a quiet batch is not repainted. It starts as
  // true to get the unit onto the first picture.
  bool changed = true;
  // The result as summed up.
  std::string serial, model, result;
  bool ok = false;
};

// Splits from the right, so the phase may itself hold blanks: "Write block 5/10 50%" gives the
// phase "Write block", done 5 and total 10. The unit is touched only after the whole line has been
// accepted, so any other line leaves the last progress as it was.
bool ParseProgress(const std::string& line, Unit& u) {
  // "PHASE DONE/TOTAL PERCENT%", as a unit's progress reads on a pipe.
  const size_t pct = line.rfind(' ');
  if (pct == std::string::npos || line.empty() || line.back() != '%') return false;
  // If the only blank is the first character, pct - 1 wraps to npos and the search finds that same
  // blank again; the scan of the counts then refuses the line.
  const size_t counts = line.rfind(' ', pct - 1);
  if (counts == std::string::npos) return false;
  unsigned done = 0, total = 0;
  char tail = 0;
  // The %c must catch the blank after the total, which refuses text such as "5/10x 50%". Fewer
  // than three conversions means that a count is missing.
  if (std::sscanf(line.c_str() + counts + 1, "%u/%u%c", &done, &total, &tail) != 3 || tail != ' ')
    return false;
  u.phase = line.substr(0, counts);
  u.done = done;
  u.total = total;
  return true;
}

// What a unit said when it failed without a result of its own (a port that
// would not open): its first two lines, the failure and its reason.
std::string FailureOf(const std::vector<std::string>& said, const std::string& last) {
  // Lines from the error stream come first. `last` may stem from standard output, a failed start
  // or a death by signal, and it counts only when the error stream held no message.
  if (said.empty()) return last;
  auto trimmed = [](std::string s) {
    const size_t a = s.find_first_not_of(' ');
    s = a == std::string::npos ? std::string() : s.substr(a);
    if (s.rfind("Error: ", 0) == 0) s = s.substr(7);
    return s;
  };
  // For example "Error: cannot open" followed by "  no such device" becomes "cannot open: no such
  // device".
  std::string out = trimmed(said[0]);
  if (said.size() > 1) out += ": " + trimmed(said[1]);
  return out;
}

// The first characters of `line` that fit in `columns` (UTF-8 kept whole).
std::string FitToColumns(const std::string& line, size_t columns) {
  size_t shown = 0, i = 0;
  while (i < line.size() && shown < columns) {
    // One step takes a first byte and then its continuation bytes (10xxxxxx), so the cut never
    // falls inside a character. Each code point counts as one column: a two-byte "é" is one step.
    ++i;
    while (i < line.size() && (static_cast<unsigned char>(line[i]) & 0xC0) == 0x80) ++i;
    ++shown;
  }
  return line.substr(0, i);
}

// Owns the units and the read ends of their pipes for one batch. The options are held by
// reference, so they must outlive the object.
class Batch {
 public:
  Batch(const CliOptions& options, std::vector<Unit> units, bool follow)
      : options_(options),
        units_(std::move(units)),
        terminal_(isatty(STDOUT_FILENO) == 1),
        follow_(follow) {}

  bool Spawn(const std::string& program, const std::vector<std::vector<std::string>>& argvs);
  void Run();
  int Finish(const std::string& firmware, const std::string& checksum, const std::string& logPath,
             const std::string& outDir, const std::string& outSuffix);

 private:
  void ReadFrom(Unit& u, int& fd, std::string& pending, bool isOut);
  void OnLine(Unit& u, const std::string& line, bool isOut);
  void Reap(Unit& u);
  void Draw(bool force);
  void Say(const Unit& u, const std::string& text);
  void Summarise(Unit& u);
  bool AppendLog(const std::string& path, const std::string& rows);

  const CliOptions& options_;
  std::vector<Unit> units_;
  // Standard output is a terminal: Draw paints bars and Say is silent; otherwise it is the other
  // way round. With --json neither of them prints.
  bool terminal_;
  bool follow_;  // info --follow: each refresh is told as it comes
  // How many lines the last Draw left above the cursor, which is how far the next one moves up.
  // Zero makes it start below whatever is on the screen.
  size_t drawnLines_ = 0;
  SteadyClock::time_point lastDraw_{};
  // How many of the signals counted by the handler have been sent on to the units; Run alone
  // changes it.
  int signalsPassed_ = 0;
};

// Starts all units before any output is read. argvs needs one entry per unit, in the order of
// units_. A unit whose process cannot be started is marked as ended and the others go on; false is
// returned only when a pipe cannot be made.
bool Batch::Spawn(const std::string& program, const std::vector<std::vector<std::string>>& argvs) {
  for (size_t i = 0; i < units_.size(); ++i) {
    Unit& u = units_[i];
    int out[2], err[2];
    // Close-on-exec keeps these ends out of units started later: a write end copied into another
    // child would hold the pipe open, and its end would not be seen until that child ended too.
    // The copies that dup2 makes for the child do not carry the flag.
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // A unit in a process group of its own would be stopped if it read from the terminal; from
    // /dev/null it gets end of file instead.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK);
    posix_spawnattr_setpgroup(&attr, 0);
    // The signal mask survives exec. An empty one makes sure that the SIGINT sent by Run is
    // delivered, even if this process was itself started with signals blocked.
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attr, &none);
    std::vector<char*> args;
    // posix_spawn asks for non-const pointers but leaves the text alone; the strings stay with
    // `program` and `argvs`, which outlive the call.
    args.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : argvs[i]) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    u.start = SteadyClock::now();
    // `environ` also carries the progress setting that RunBatch puts there before this call.
    const int rc = posix_spawn(&u.pid, program.c_str(), &actions, &attr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    // This process has to drop its own write ends: as long as it held one, read would never report
    // the end of the stream and the unit would never be reaped.
    close(out[1]);
    close(err[1]);
    u.outFd = out[0];
    u.errFd = err[0];
    // posix_spawn returns the error number itself. With both descriptors at -1 and `ended` set,
    // Run does not poll this unit and Reap does not wait for a process that never existed;
    // Summarise later turns the message into the result.
    if (rc != 0) {
      close(u.outFd);
      close(u.errFd);
      u.outFd = u.errFd = -1;
      u.pid = -1;
      u.ended = true;
      u.exitCode = exitcode::kUsage;
      u.end = SteadyClock::now();
      u.message = std::string("cannot start the unit's process: ") + std::strerror(rc);
    }
  }
  return true;
}

void Batch::Say(const Unit& u, const std::string& text) {
  if (terminal_ || options_.json) return;
  std::printf("[%s] %s\n", u.port.c_str(), EscapedForTerminal(text).c_str());
  // Output to a pipe or file is fully buffered, so without the flush a reader would see nothing
  // until the buffer filled up.
  std::fflush(stdout);
}

// Sorts one line, already without its newline. On the error stream it is progress or a message. On
// standard output an object with a "step" member is one self-test step, and any other object
// replaces `final`, so the last one wins; text that is no object becomes the message.
void Batch::OnLine(Unit& u, const std::string& line, bool isOut) {
  u.changed = true;
  if (!isOut) {
    if (ParseProgress(line, u)) {
      // Plain output keeps a line per tenth of the way, as a single run's does.
      const int tenth = u.total ? static_cast<int>(uint64_t{u.done} * 10 / u.total) : -1;
      if (tenth != u.saidTenth) Say(u, line);
      u.saidTenth = tenth;
      return;
    }
    if (line.empty()) return;
    u.message = line;
    u.said.push_back(line);
    Say(u, line);
    return;
  }
  auto value = ParseJson(line);
  if (!value || value->kind != JsonValue::Kind::Object) {
    if (!line.empty()) u.message = line;
    return;
  }
  if (const JsonValue* step = value->Member("step")) {
    // A self-test step as the report records it.
    const JsonValue* title = value->Member("title");
    const JsonValue* result = value->Member("result");
    const std::string text =
        step->text + " " + (title ? title->string : "") + ": " + (result ? result->string : "");
    // Each step is kept twice: the text goes into the log row, the line as it came into the JSON
    // that Finish prints.
    u.steps.push_back(text);
    u.stepJson.push_back(line);
    u.message = text;
    Say(u, text);
    return;
  }
  u.final = std::move(*value);
  if (options_.json && follow_ && u.final->Member("pairs")) {
    // info --follow: every refresh as it comes, named by its port.
    Summarise(u);
    // substr(1) drops the opening brace of the unit's object, so its members follow port and
    // serial inside one object and its own closing brace ends it: {"pairs":[]} becomes
    // {"port":...,"serial":...,"pairs":[]}.
    std::printf("{\"port\":%s,\"serial\":%s,%s\n", JsonString(u.port).c_str(),
                JsonString(u.serial).c_str(), line.substr(1).c_str());
    std::fflush(stdout);
  }
}

// Does a single read per call: the pipes block, so after poll has reported data a second read
// could stall the loop for all the other units. `fd` and `pending` are the unit's own members,
// passed by reference, so closing here is what Run and Reap see.
void Batch::ReadFrom(Unit& u, int& fd, std::string& pending, bool isOut) {
  char buffer[4096];
  const ssize_t n = read(fd, buffer, sizeof buffer);
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
  // End of stream or a read error. A last line that lacks its newline is still delivered, and fd =
  // -1 then takes the stream out of the poll list.
  if (n <= 0) {
    if (!pending.empty()) OnLine(u, pending, isOut);
    pending.clear();
    close(fd);
    fd = -1;
    return;
  }
  pending.append(buffer, static_cast<size_t>(n));
  size_t from = 0, nl;
  while ((nl = pending.find('\n', from)) != std::string::npos) {
    std::string line = pending.substr(from, nl - from);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    OnLine(u, line, isOut);
    from = nl + 1;
  }
  // Removes the finished lines in one go and keeps the start of the next: after "ab\ncd" the line
  // "ab" has been handled and "cd" waits for the next read.
  pending.erase(0, from);
  // A unit that never ends a line would grow this without end.
  if (pending.size() > 1 << 20) pending.clear();
}

// Run calls this for each unit on every turn; the first test lets it act once, after both streams
// have ended. By then all output has been handled, so the summary made here is complete.
void Batch::Reap(Unit& u) {
  if (u.ended || u.outFd >= 0 || u.errFd >= 0) return;
  int status = 0;
  // The handlers are installed without SA_RESTART, so a signal can interrupt the wait. Without the
  // retry `status` would stay 0 and read as a successful exit.
  while (waitpid(u.pid, &status, 0) < 0 && errno == EINTR) {
  }
  u.ended = true;
  u.end = SteadyClock::now();
  u.changed = true;
  if (WIFEXITED(status)) {
    u.exitCode = WEXITSTATUS(status);
  } else {
    // A process killed by a signal has no exit status of its own, so it is given the one for
    // failure.
    u.exitCode = exitcode::kFailed;
    if (WIFSIGNALED(status))
      u.message = std::string("the unit's process ended on signal ") + strsignal(WTERMSIG(status));
  }
  Summarise(u);
  Say(u, (u.ok ? "done: " : "failed: ") + u.result);
}

// Runs more than once per unit: at each followed JSON refresh, in Reap and again in Finish. It
// derives its fields from what is stored, so repeating it is harmless, and `ok` stays false until
// the unit has ended.
void Batch::Summarise(Unit& u) {
  for (const IdentitySource& id : kIdentity) {
    if (id.command != options_.command || !u.final) continue;
    if (const JsonValue* s = u.final->Member("serial"); s && s->kind == JsonValue::Kind::String)
      u.serial = s->string;
    const JsonValue* pairs = u.final->Member("pairs");
    for (const JsonValue& p : pairs ? pairs->items : std::vector<JsonValue>{}) {
      const JsonValue* pid = p.Member("id");
      const JsonValue* value = p.Member("value");
      if (!pid || !value) continue;
      // Ids are compared as decimal text. A match here replaces a serial number taken from the
      // object's top level.
      if (id.serialId && pid->text == std::to_string(id.serialId)) u.serial = value->string;
      if (id.modelId && pid->text == std::to_string(id.modelId)) u.model = value->string;
    }
  }
  // What the unit reported comes first; the codes it was meant to get fill in only what is still
  // empty, so a unit that failed early can still be told by its serial number.
  if (u.serial.empty()) u.serial = u.codes.serial;
  if (u.model.empty()) u.model = u.codes.model;
  const JsonValue* status = u.final ? u.final->Member("status") : nullptr;
  // Success rests on the exit status alone; the "status" text of the final object only words the
  // result.
  u.ok = u.ended && u.exitCode == exitcode::kOk;
  if (status && status->kind == JsonValue::Kind::String && !status->string.empty())
    u.result = status->string;
  else if (u.ok)
    u.result = "ok";
  else
    u.result = FailureOf(u.said, u.message);
  // A unit that failed without a word still gets a result, such as "exit status 1".
  if (u.result.empty() && u.ended) u.result = "exit status " + std::to_string(u.exitCode);
}

// Repaints all bars, at most every 200 ms and only after a change, unless forced. The elapsed time
// is part of the picture, so between changes it stands still too.
void Batch::Draw(bool force) {
  if (!terminal_ || options_.json) return;
  const auto now = SteadyClock::now();
  const bool any =
      std::any_of(units_.begin(), units_.end(), [](const Unit& u) { return u.changed; });
  if (!force && (!any || now - lastDraw_ < std::chrono::milliseconds(200))) return;
  lastDraw_ = now;
  size_t width = 4;
  for (const Unit& u : units_) width = std::max(width, u.port.size());
  winsize size{};
  // One column stays free, because filling the last one can make a terminal wrap; 79 serves when
  // the size cannot be read.
  const size_t columns =
      ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 ? size.ws_col - 1u : 79u;
  std::string out;
  // Moves the cursor up to the first bar; each line is then cleared before it is written anew.
  if (drawnLines_) out += "\033[" + std::to_string(drawnLines_) + "A";
  for (Unit& u : units_) {
    u.changed = false;
    constexpr int kBar = 24;
    // Both values round down: 6 of 16 gives 6 * 24 / 16 = 9 marks of 24 and 600 / 16 = 37 percent.
    const int filled = u.total ? static_cast<int>(uint64_t{u.done} * kBar / u.total) : 0;
    const int percent = u.total ? static_cast<int>(uint64_t{u.done} * 100 / u.total) : 0;
    const double seconds = std::chrono::duration<double>((u.ended ? u.end : now) - u.start).count();
    // An ended unit shows its result. A running one shows its last message until a total is known,
    // and from then on its phase.
    std::string state;
    if (u.ended)
      state = (u.ok ? "done  " : "FAILED ") + u.result;
    else
      state = !u.message.empty() && u.total == 0 ? u.message : u.phase;
    char head[64];
    std::snprintf(head, sizeof head, "] %3d%% %5.0f s ", percent, seconds);
    const std::string line = u.port + std::string(width - u.port.size(), ' ') + " [" +
                             std::string(static_cast<size_t>(filled), '#') +
                             std::string(static_cast<size_t>(kBar - filled), '.') + head +
                             EscapedForTerminal(state);
    // A line that wrapped would no longer be where the next redraw goes.
    out += "\r\033[K" + FitToColumns(line, columns) + "\n";
  }
  drawnLines_ = units_.size();
  std::fputs(out.c_str(), stdout);
  std::fflush(stdout);
}

// Turns until all streams are closed. The lists are rebuilt each time because descriptors close on
// the way. fds and owners run in parallel, except that the signal pipe is added last and has no
// owner.
void Batch::Run() {
  for (;;) {
    std::vector<pollfd> fds;
    std::vector<std::pair<Unit*, bool>> owners;
    for (Unit& u : units_) {
      if (u.outFd >= 0) {
        fds.push_back({u.outFd, POLLIN, 0});
        owners.emplace_back(&u, true);
      }
      if (u.errFd >= 0) {
        fds.push_back({u.errFd, POLLIN, 0});
        owners.emplace_back(&u, false);
      }
    }
    if (fds.empty()) break;
    fds.push_back({signalPipe[0], POLLIN, 0});
    // The timeout wakes the loop even when no unit writes, so a change that Draw held back is
    // still painted. An interrupted poll is no error: revents are still 0, nothing is read, and
    // the signal count is looked at below.
    const int n = poll(fds.data(), fds.size(), 200);
    if (n < 0 && errno != EINTR) break;
    for (size_t i = 0; i + 1 < fds.size(); ++i) {
      // POLLHUP has to count as well: it may be all that poll reports for a unit that has ended,
      // and the read it leads to finds the end of the stream.
      if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      Unit& u = *owners[i].first;
      if (owners[i].second)
        ReadFrom(u, u.outFd, u.outPending, true);
      else
        ReadFrom(u, u.errFd, u.errPending, false);
    }
    if (fds.back().revents & POLLIN) {
      // The pipe does not block, so this ends once it is empty. The number of bytes is of no
      // interest, since signalsTaken holds the count.
      char drain[16];
      while (read(signalPipe[0], drain, sizeof drain) > 0) {
      }
    }
    // Each Ctrl+C is passed on once to every unit still running: the first
    // stops each the way a single run stops, a second ends them at once.
    while (signalsPassed_ < signalsTaken) {
      ++signalsPassed_;
      if (signalsPassed_ == 1) {
        if (terminal_ && !options_.json) Draw(true);
        std::fprintf(stderr, "Stopping every unit…\n");
        // The note has moved the cursor, so the old count would send the next redraw to the wrong
        // line; from 0 the bars are painted afresh below it.
        drawnLines_ = 0;
      }
      // An ended unit has been waited for, and its pid may by now belong to another process, so it
      // is left out. SIGTERM is passed on as SIGINT too.
      for (const Unit& u : units_)
        if (!u.ended && u.pid > 0) kill(u.pid, SIGINT);
    }
    for (Unit& u : units_) Reap(u);
    Draw(false);
  }
  for (Unit& u : units_) Reap(u);
  // Forced, so that the final state appears even within 200 ms of the last redraw.
  Draw(true);
}

bool Batch::AppendLog(const std::string& path, const std::string& rows) {
  // Stations may share one log: a lock for the header decision, one write
  // of every row, appended.
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool ok = flock(fd, LOCK_EX) == 0;
  struct stat st {};
  ok = ok && fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  // The size was read under the lock, so two stations starting a new log cannot both find it empty
  // and write the header twice.
  const std::string text = (ok && st.st_size == 0 ? BatchLogHeader() : "") + rows;
  size_t written = 0;
  // write may take only part of the text, so the loop goes on from where it stopped; an
  // interrupted call is repeated.
  while (ok && written < text.size()) {
    const ssize_t n = write(fd, text.data() + written, text.size() - written);
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) written += static_cast<size_t>(n);
  }
  // Success is reported only after the rows have been handed to the disk. Closing the descriptor
  // then releases the lock.
  ok = ok && fsync(fd) == 0;
  close(fd);
  return ok;
}

int Batch::Finish(const std::string& firmware, const std::string& checksum,
                  const std::string& logPath, const std::string& outDir,
                  const std::string& outSuffix) {
  bool allOk = true;
  std::string rows;
  const std::string time = NowIso8601();
  for (Unit& u : units_) {
    // The order matters: the summary supplies the serial number for the file name, and the
    // renaming may turn a success into a failure, which the log row and the report must both show.
    Summarise(u);
    // The unit's certificate or snapshot, named by its serial number.
    if (!u.outFile.empty()) {
      std::error_code ec;
      // Without a serial number the port names the file: /dev/ttyUSB0 with the suffix ".pdf" gives
      // ttyUSB0.pdf in outDir.
      const fs::path named =
          fs::path(outDir) /
          (FileNameOf(u.serial.empty() ? fs::path(u.port).filename().string() : u.serial) +
           outSuffix);
      if (fs::exists(u.outFile, ec)) {
        fs::rename(u.outFile, named, ec);
        if (ec) {
          // The file stays under its provisional name, and outFile still points to it in the
          // report.
          u.ok = false;
          u.result = named.string() + " cannot be written: " + ec.message();
        } else {
          u.outFile = named.string();
        }
      } else {
        // The unit wrote no file; an empty name keeps it out of the table and the JSON.
        u.outFile.clear();
      }
    }
    allOk = allOk && u.ok;
    BatchUnitRecord record;
    record.time = time;
    record.port = u.port;
    record.command = options_.command;
    record.serial = u.serial;
    record.model = u.model;
    record.firmware = firmware;
    record.checksum = checksum;
    record.outcome = u.ok ? "ok" : "failed";
    record.result = u.result;
    record.steps = u.steps;
    record.seconds = std::chrono::duration<double>(u.end - u.start).count();
    rows += BatchLogRow(record);
  }
  const bool logged = AppendLog(logPath, rows);
  if (!logged) {
    std::fprintf(stderr, "pellator-cli: the batch log %s cannot be written: %s\n", logPath.c_str(),
                 std::strerror(errno));
    // A lost log fails the batch as a whole, while each unit keeps its own outcome in the report.
    allOk = false;
  }

  if (options_.json) {
    for (const Unit& u : units_) {
      std::string out = "{\"port\":" + JsonString(u.port) + ",\"serial\":" + JsonString(u.serial) +
                        ",\"model\":" + JsonString(u.model) +
                        ",\"status\":" + JsonString(u.ok ? "ok" : "failed") +
                        ",\"result\":" + JsonString(u.result) +
                        ",\"exit\":" + std::to_string(u.exitCode);
      char seconds[32];
      std::snprintf(seconds, sizeof seconds, "%.1f",
                    std::chrono::duration<double>(u.end - u.start).count());
      out += std::string(",\"seconds\":") + seconds;
      if (!u.outFile.empty()) out += ",\"file\":" + JsonString(u.outFile);
      if (!u.stepJson.empty()) {
        out += ",\"steps\":[";
        // Each entry is an object as the unit printed it, so joining them with commas gives a
        // valid array.
        for (size_t i = 0; i < u.stepJson.size(); ++i) out += (i ? "," : "") + u.stepJson[i];
        out += "]";
      }
      // The command's own fields, as a single run prints them.
      if (u.final)
        for (const auto& [name, value] : u.final->members)
          if (name != "status" && name != "serial")
            out += "," + JsonString(name) + ":" + value.text;
      std::printf("%s}\n", out.c_str());
    }
  } else {
    // The starting widths are the lengths of the headings "port" and "serial"; longer entries
    // widen the column.
    size_t portWidth = 4, serialWidth = 6;
    for (const Unit& u : units_) {
      portWidth = std::max(portWidth, u.port.size());
      serialWidth = std::max(serialWidth, u.serial.size());
    }
    std::printf("\n%-*s  %-*s  %-8s  %7s  %s\n", static_cast<int>(portWidth), "port",
                static_cast<int>(serialWidth), "serial", "outcome", "time", "result");
    for (const Unit& u : units_) {
      std::printf("%-*s  %-*s  %-8s  %6.1fs  %s\n", static_cast<int>(portWidth), u.port.c_str(),
                  static_cast<int>(serialWidth), EscapedForTerminal(u.serial).c_str(),
                  u.ok ? "ok" : "FAILED", std::chrono::duration<double>(u.end - u.start).count(),
                  EscapedForTerminal(u.result).c_str());
      if (!u.outFile.empty())
        std::printf("%*s  %s\n", static_cast<int>(portWidth), "", u.outFile.c_str());
    }
    const size_t failed = static_cast<size_t>(
        std::count_if(units_.begin(), units_.end(), [](const Unit& u) { return !u.ok; }));
    std::printf("%zu of %zu units succeeded; log: %s\n", units_.size() - failed, units_.size(),
                logPath.c_str());
  }
  std::fflush(stdout);
  return allOk ? exitcode::kOk : exitcode::kFailed;
}

// A list is a small text file: anything else (a folder, a FIFO, a device
// that never ends) is refused before it is read.
bool ReadSmallRegularFile(const std::string& path, std::string& text, std::string& error) {
  constexpr off_t kMaxBytes = 4 << 20;
  // O_NONBLOCK lets the open of a FIFO without a writer return at once. The checks use the open
  // descriptor, so the file that was checked is the one that is read.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  struct stat st {};
  if (fd < 0 || fstat(fd, &st) != 0) {
    error = path + ": " + std::strerror(errno);
    if (fd >= 0) close(fd);
    return false;
  }
  if (!S_ISREG(st.st_mode) || st.st_size > kMaxBytes) {
    error = path + (S_ISREG(st.st_mode) ? ": larger than 4 MiB" : ": not a regular file");
    close(fd);
    return false;
  }
  text.resize(static_cast<size_t>(st.st_size));
  size_t got = 0;
  while (got < text.size()) {
    const ssize_t n = read(fd, text.data() + got, text.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  close(fd);
  // If the file became shorter while it was read, this cuts off the zero bytes that resize had put
  // in.
  text.resize(got);
  return true;
}

// The ports' codes from the list: the list locked for the whole choice (a
// second station waits), and a list of free rows written back before any
// unit is programmed.
bool ClaimCodes(const std::string& path, const std::vector<std::string>& ports,
                std::vector<UnitCodes>& codes, std::string& error) {
  // The lock sits on a file of its own beside the list, so it keeps its meaning even if the list
  // is replaced by a new file.
  const std::string lockPath = path + ".lock";
  const int lock = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (lock < 0 || flock(lock, LOCK_EX) != 0) {
    error = lockPath + ": " + std::strerror(errno);
    if (lock >= 0) close(lock);
    return false;
  }
  // A scope guard: closing the descriptor releases the lock on each of the returns below, after
  // the new list has been written.
  std::unique_ptr<int, void (*)(int*)> unlock(new int(lock), [](int* fd) {
    close(*fd);
    delete fd;
  });
  std::string text;
  if (!ReadSmallRegularFile(path, text, error)) return false;
  auto list = ParseSerialList(text, error);
  if (!list) {
    error = path + ": " + error;
    return false;
  }
  if (!AssignUnitCodes(*list, ports, NowIso8601(), codes, error)) {
    error = path + ": " + error;
    return false;
  }
  // Only a NextFree list is written back; with another layout the file stays as it is. If writing
  // fails, the whole claim fails and no unit is started with codes that the file does not show as
  // taken.
  if (list->layout != SerialListLayout::NextFree) return true;
  std::string failure;
  if (!ReplaceFile(path, SerialListText(*list), &failure)) {
    error = failure;
    return false;
  }
  return true;
}

#endif

}  // namespace

std::string ConfiguredPort() {
#ifdef _WIN32
  const FileLocations where = LocateFiles(QCoreApplication::applicationDirPath().toStdString());
#else
  const FileLocations where = LocateFiles(fs::canonical("/proc/self/exe").parent_path().string());
#endif
  Settings settings;
  // A configuration that cannot be read is no error here: whatever was filled in so far is
  // dropped, and the default port name is returned.
  if (!ReadConfigFile(ConfigFilePath(where.configDir), settings, nullptr)) settings = Settings{};
  return settings.ComName;
}

bool RunsOnManyPorts(const std::string& command) {
  return std::any_of(std::begin(kIdentity), std::end(kIdentity),
                     [&](const IdentitySource& s) { return s.command == command; });
}

int RunBatch(const std::vector<std::string>& argv, const CliOptions& options,
             const std::vector<std::string>& ports) {
  const std::string& command = options.command;
  auto usage = [&](const std::string& why) {
    std::fprintf(stderr, "pellator-cli: %s\n", why.c_str());
    return exitcode::kUsage;
  };
  if (!RunsOnManyPorts(command))
    return usage(command +
                 " runs on one port; several ports take flash, autotest, productset, "
                 "snapshot and info");
  if (options.tracePath && *options.tracePath == "-")
    return usage("--trace - is for one port; give a file name, each port gets its own");
#ifdef _WIN32
  (void)argv;
  (void)ports;
  return usage(
      "several ports at once, a serial number list and --log are not yet made for "
      "Windows; run the command on one --port at a time");
#else

  // The global options every unit gets, without the ports, the batch's own
  // options and --json (every unit reports in JSON to this process).
  std::vector<std::string> globals;
  // Walks over the options before the command and steps over the values with them, so that no
  // value is taken for the command: "--port A --json --addr 5 info" leaves "--addr" and "5".
  size_t i = 0;
  for (; i < argv.size() && argv[i].rfind("--", 0) == 0; ++i) {
    const std::string& a = argv[i];
    const bool takesValue =
        std::find(std::begin(kValueOptions), std::end(kValueOptions), a) != std::end(kValueOptions);
    if (a == "--port" || a == "--log" || a == "--trace") {
      ++i;
      continue;
    }
    if (a == "--json") continue;
    globals.push_back(a);
    if (takesValue && i + 1 < argv.size()) globals.push_back(argv[++i]);
  }
  // A copy, because TakeValue removes from it what this process handles itself; the rest goes to
  // each unit unchanged.
  std::vector<std::string> args = options.args;

  const FileLocations where = LocateFiles(fs::canonical("/proc/self/exe").parent_path().string());
  // The position of a port in `ports` is also its position in units, codes and argvs, so the order
  // has to stay the same throughout.
  std::vector<Unit> units(ports.size());
  for (size_t u = 0; u < ports.size(); ++u) units[u].port = ports[u];

  std::string firmware, checksum, outDir, outSuffix;
  if (command == "flash") {
    if (args.size() != 1 || args[0].rfind("--", 0) == 0)
      return usage("flash: give one firmware file (.mot, .hex or .bin)");
    // Loaded to find a bad file early and to get the checksum for the log; the units are given the
    // file's name, not this image.
    auto fw = std::make_unique<FwImage>();
    FwFileFailure why;
    if (!ReadFwFile(args[0], *fw, why)) {
      // As a single run would end, but before any unit is started.
      std::fprintf(stderr, "flash: %s: %s; no unit was started\n", args[0].c_str(),
                   DescribeFwFileFailure(why).c_str());
      return exitcode::kFailed;
    }
    firmware = args[0];
    char sum[8];
    std::snprintf(sum, sizeof sum, "0x%02X", static_cast<unsigned>(fw->FwChecksum));
    checksum = sum;
  } else if (command == "productset") {
    // Both options are taken out of args and come back through each unit's codes when its command
    // line is built, so no unit gets one twice.
    const std::optional<std::string> from = TakeValue(args, "--from");
    std::optional<std::string> serial = TakeValue(args, "--serial");
    std::optional<std::string> model = TakeValue(args, "--model");
    if (from && serial) return usage("productset: --from and --serial exclude each other");
    if (serial) return usage("productset: one serial number for several units; use --from LIST");
    if (from) {
      std::vector<UnitCodes> codes;
      std::string error;
      if (!ClaimCodes(*from, ports, codes, error)) return usage("productset: " + error);
      for (size_t u = 0; u < units.size(); ++u) {
        units[u].codes = codes[u];
        // A model code from the list wins; --model serves the units whose row has none.
        if (model && units[u].codes.model.empty()) units[u].codes.model = *model;
      }
    } else if (model) {
      for (Unit& u : units) u.codes.model = *model;
    }
    if (!args.empty()) return usage("productset: unexpected argument " + args[0]);
  } else if (command == "autotest" || command == "snapshot") {
    const char* option = command == "autotest" ? "--pdf" : "--out";
    if (auto dir = TakeValue(args, option)) {
      std::error_code ec;
      if (!fs::is_directory(*dir, ec))
        return usage(command + ": " + option + " " + *dir +
                     ": with several ports this is a folder, and it does not exist");
      outDir = *dir;
      outSuffix = command == "autotest" ? ".pdf" : ".json";
      // The serial number is not known before the unit has reported, so the file gets a
      // provisional name by position, "unit-1-of-batch.pdf" for the first; Finish renames it.
      for (size_t u = 0; u < units.size(); ++u)
        units[u].outFile =
            (fs::path(outDir) / ("unit-" + std::to_string(u + 1) + "-of-batch" + outSuffix))
                .string();
    }
  }

  std::vector<std::vector<std::string>> argvs;
  for (size_t u = 0; u < units.size(); ++u) {
    // Global options go first, since ParseCliOptions looks for them only before the command. A
    // trace name "t.log" on /dev/ttyUSB0 becomes "t.log.ttyUSB0", so the units do not write into
    // one file.
    std::vector<std::string> a = {"--port", units[u].port, "--json"};
    a.insert(a.end(), globals.begin(), globals.end());
    if (options.tracePath)
      a.insert(a.end(), {"--trace", *options.tracePath + "." +
                                        FileNameOf(fs::path(units[u].port).filename().string())});
    a.push_back(command);
    a.insert(a.end(), args.begin(), args.end());
    if (!units[u].codes.serial.empty()) a.insert(a.end(), {"--serial", units[u].codes.serial});
    if (!units[u].codes.model.empty()) a.insert(a.end(), {"--model", units[u].codes.model});
    if (!units[u].outFile.empty())
      a.insert(a.end(), {command == "autotest" ? "--pdf" : "--out", units[u].outFile});
    argvs.push_back(std::move(a));
  }

  std::string logPath = options.logPath.value_or("");
  if (logPath.empty()) {
    // A folder that cannot be made is not reported here; opening the log in it fails later, and
    // Finish reports that.
    if (!where.besideProgram) MakeFolder(where.documentsDir);
    logPath = (fs::path(where.documentsDir) / "Batch log.csv").string();
  }

  // The pipe must exist before the handlers are installed, because OnSignal writes to it. Both
  // ends are non-blocking, for the handler's write and for the draining loop in Run.
  if (pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return usage("cannot make a pipe");
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  // A Ctrl+C while the batch was being prepared: no unit is started.
  if (InterruptRequested()) {
    std::fprintf(stderr, "Interrupted; no unit was started.\n");
    return exitcode::kFailed;
  }
  // The units' progress at every step, for this process's bars.
  setenv("PELLATOR_PROGRESS_STEP", "1", 1);

  const bool follow =
      command == "info" && std::find(args.begin(), args.end(), "--follow") != args.end();
  // `units` is moved away here, so argvs, which is built from it, has to be complete by now.
  Batch batch(options, std::move(units), follow);
  if (!batch.Spawn(fs::canonical("/proc/self/exe").string(), argvs))
    return usage(std::string("cannot start the units: ") + std::strerror(errno));
  batch.Run();
  return batch.Finish(firmware, checksum, logPath, outDir, outSuffix);
#endif
}

}  // namespace pel::cli
