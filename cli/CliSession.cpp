#include "CliSession.h"

#include "TerminalText.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

#include <QCoreApplication>
#include <QEventLoop>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>

#include "CliSettings.h"
#include "TraceFile.h"
#include "app/InstallPages.h"
#include "shell/ConfigFile.h"
#include "shell/FileLocations.h"
#include "text/LanguageFile.h"
#include "text/Utf8Path.h"
#include "ui/MainWindowTemplate.h"

namespace pel::cli {
namespace {

std::atomic<bool> interrupted{false};
#ifdef _WIN32
// Ctrl+C, Ctrl+Break and closing the console window come on a thread of
// their own; the loop below looks at the flag at least every tenth of a
// second, so a period of a minute is not waited out.
BOOL WINAPI OnConsoleEvent(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT) return FALSE;
  // A second request ends the program whatever it is doing.
  if (interrupted.exchange(true)) ExitProcess(130);
  return TRUE;
}
#else
// The signal handler's wake-up of the event loop: a byte into a pipe whose
// read end the loop watches, so a period of a minute is not waited out.
int wakePipe[2] = {-1, -1};

void OnInterrupt(int) {
  // A second request ends the program whatever it is doing.
  if (interrupted.exchange(true)) _exit(130);
  if (wakePipe[1] >= 0) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = write(wakePipe[1], &byte, 1);
  }
}
#endif

}  // namespace

bool InterruptRequested() {
  return interrupted;
}

#ifdef _WIN32
void InstallInterruptHandlers() {
  static const bool installed = SetConsoleCtrlHandler(OnConsoleEvent, TRUE);  // once per process
  (void)installed;
}
#else
void InstallInterruptHandlers() {
  if (wakePipe[0] >= 0) return;  // once per process
  if (pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) wakePipe[0] = wakePipe[1] = -1;
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a read that waits for the terminal (the unlock prompt)
  // returns at once instead of going on waiting.
  action.sa_flags = 0;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}
#endif

CliSession::CliSession(const CliOptions& options) : options_(options), texts_(BuiltInTexts()) {
  line_ = std::make_unique<LinePort>();
  line_->UseTexts(&texts_);  // its failures speak the configured language
  // The trace shows the line as it is, an adapter's echo included.
  line_->SetFrameObserver(&instruments_);
  AttachTrace(instruments_);
  // No monitor window here: the frames are kept only for a trace.
  instruments_.SetPaused(true);
  port_ = std::make_unique<EchoTakingPort>(*line_);
  port_->SetEchoExpected(options.echo);
  // Beside the program, or for an installed program the user's folders: the
  // core's folder is where the pages write their documents (the self-test
  // report), as the window's is.
  locations_ = CliFileLocations();
  dlg_ = std::make_unique<MainDlg>(texts_, fwImage_.get(), locations_.documentsDir,
                                   MainDlg::Host{*port_, ui_, clock_});
  dlg_->UseLocations(locations_);
  dlg_->SetPollWatch(&instruments_);
  InstallPages(*dlg_);
  ticker_ = std::make_unique<PollTicker>(dlg_->cycle, [this] {
    if (ownRunTick_) {
      ownRunTick_();
    } else {
      dlg_->OnPollMessage();
      if (afterTick_) afterTick_();
    }
    if (untilTick_) untilTick_();
  });

  // The configuration file gives the defaults; the command line overrides
  // them. The CLI never rewrites the file.
  Settings settings = ReadCliSettings(locations_);
  if (options.port) settings.ComName = *options.port;
  if (options.addr) settings.InvAddr = *options.addr;
  if (options.periodMs) settings.SciTime = *options.periodMs;
  LoadCliLanguage(texts_, locations_, settings.LanguageId);
  // The port remedies name the window's port field and Start button; here
  // the port is an option and a command runs again by being given again.
  const auto& tool = texts_.sToolText;
  const std::string again = "then run the command again.";
  auto onTerminal = [&again](const std::string& remedy) {
    const std::string press = "then press Start again.";
    const size_t at = remedy.rfind(press);
    return at == std::string::npos ? remedy : remedy.substr(0, at) + again;
  };
  ui_.remedies = {
      {tool[tooltext::kTcpRefusedRemedy], onTerminal(tool[tooltext::kTcpRefusedRemedy])},
      {tool[tooltext::kTcpUnreachableRemedy], onTerminal(tool[tooltext::kTcpUnreachableRemedy])},
      {tool[tooltext::kTcpLostRemedy], onTerminal(tool[tooltext::kTcpLostRemedy])},
      {tool[tooltext::kPortMissingRemedy],
       "Check the cable and the USB adapter; pellator-cli ports lists the serial ports, --port "
       "NAME "
       "chooses one."},
      {tool[tooltext::kPortNotSerialRemedy],
       "Give the serial device of the adapter (for example --port /dev/ttyUSB0); pellator-cli "
       "ports "
       "lists them."},
      {tool[tooltext::kPortDirectoryRemedy],
       "Give the serial device itself with --port (for example /dev/ttyUSB0), not the folder it "
       "lies in."},
      {tool[tooltext::kPortInUseRemedy],
       "Close the other program that holds the port, then run the command again."},
  };
  dlg_->settings = settings;
  dlg_->ShowFields();
  dlg_->ApplyLanguage();

  InstallInterruptHandlers();
}

CliSession::~CliSession() {
  if (dlg_) dlg_->StopPolling();
  ticker_.reset();
  if (options_.stats) std::fprintf(stderr, "%s\n", FormatRunCounts(instruments_.Counts()).c_str());
}

void CliSession::ShowPage(uint8_t p) {
  for (size_t tab = 0; tab < dlg_->dlg.At(id::kTabs).items.size(); ++tab) {
    if (dlg_->PageOfTab[tab] != p) continue;
    dlg_->dlg.SetSelection(id::kTabs, static_cast<int>(tab));
    dlg_->OnTabChange();
    return;
  }
  dlg_->LayoutPageOf(p);
}

bool CliSession::Start() {
  const size_t before = ui_.messages.size();
  dlg_->OnStartStop();
  if (dlg_->cycle.PollStep == 0 || ui_.messages.size() != before) return false;
  // A device server's connect runs on; here nothing else is to be done
  // meanwhile, so the run waits for it (within its bound) and a refused
  // connection is told before the first request, not as a silent inverter.
  if (!line_->WaitReady()) {
    dlg_->OnPollMessage();  // the cycle ends the run and says why
    return dlg_->cycle.PollStep != 0;
  }
  return true;
}

bool CliSession::PortFailed() const {
  return dlg_->RunEndedByPortFailure() || ownRunPortFailed_;
}

const PageOutcome& CliSession::Outcome() {
  static const PageOutcome kNoPage;
  const PageHandler* page = dlg_->Page(dlg_->run.CurrentPage);
  return page ? page->Outcome() : kNoPage;
}

bool CliSession::Interrupted() const {
  return interrupted;
}

bool CliSession::OpenPortOnly() {
  if (!dlg_->OpenPort(dlg_->settings.ComName)) return false;
  if (line_->WaitReady()) return true;
  PortFailure failure;
  if (port_->Failed(failure))
    ui_.ShowMessage({failure.reason, texts_.sTitleString[60], MessageIcon::Error, failure.remedy});
  port_->Close();
  return false;
}

namespace {

// Ends a waiting event loop when Ctrl+C (or a termination request) comes:
// the signal handler writes to a pipe that a notifier watches; Windows has
// no such pipe, and the loop looks at the flag ten times a second instead.
class InterruptWake {
 public:
  explicit InterruptWake(QEventLoop& loop) {
#ifdef _WIN32
    QObject::connect(&wake_, &QTimer::timeout, &loop, [&loop] {
      if (interrupted) loop.quit();
    });
    wake_.start(100);
#else
    wake_.setEnabled(wakePipe[0] >= 0);
    QObject::connect(&wake_, &QSocketNotifier::activated, &loop, &QEventLoop::quit);
#endif
  }

 private:
#ifdef _WIN32
  QTimer wake_;
#else
  QSocketNotifier wake_{wakePipe[0], QSocketNotifier::Read};
#endif
};

}  // namespace

bool CliSession::Sleep(uint32_t ms) {
  if (interrupted) return false;
  // The event loop runs meanwhile, so that the serial adapter keeps
  // collecting what arrives.
  QEventLoop loop;
  QTimer::singleShot(std::max<uint32_t>(ms, 1), Qt::PreciseTimer, &loop, &QEventLoop::quit);
  const InterruptWake wake(loop);
  loop.exec();
  return !interrupted;
}

bool CliSession::RunUntil(const std::function<bool()>& done) {
  if (interrupted) return false;
  // Nothing moves without a run: no tick would come to ask `done` again.
  if (!dlg_->cycle.Running()) return done();
  bool ended = false;
  QEventLoop loop;
  untilTick_ = [&] {
    if (done()) {
      ended = true;
      loop.quit();
    } else if (PortFailed() || !dlg_->cycle.Running()) {
      loop.quit();
    }
  };
  RunLoop(loop);
  untilTick_ = nullptr;
  return ended && !interrupted;
}

bool CliSession::RunCycle(PollCycle& cycle, const std::function<void()>& tick) {
  if (interrupted) return false;
  if (!cycle.Running()) return true;
  // A device server's connect first, within its bound; one refused is told
  // at the first tick.
  line_->WaitReady();
  QEventLoop loop;
  bool portFailed = false;
  auto step = [&] {
    tick();
    if (const PortFailure* failure = cycle.Failure()) {
      const PortFailure why = *failure;
      cycle.Stop();
      ownRunPortFailed_ = true;
      portFailed = true;
      ui_.ShowMessage({why.reason, texts_.sTitleString[60], MessageIcon::Error, why.remedy});
      loop.quit();
      return;
    }
    if (!cycle.Running()) loop.quit();
  };
  if (&cycle == &dlg_->cycle) {
    // The session's own ticker paces the run in place of the page's ticks.
    ownRunTick_ = step;
    RunLoop(loop);
    ownRunTick_ = nullptr;
  } else {
    PollTicker ticker(cycle, step);
    ticker.FollowRun();  // the run began before its ticker
    RunLoop(loop);
  }
  return !portFailed && !interrupted && !cycle.Running();
}

void CliSession::RunLoop(QEventLoop& loop) const {
  QTimer deadline;
  deadline.setSingleShot(true);
  QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
  deadline.start(static_cast<int>(std::min(options_.timeoutSeconds * 1000.0, 2e9)));
  const InterruptWake wake(loop);
  // The serial adapter collects what arrives while the loop runs; the
  // ticker hands over the ticks.
  loop.exec();
}

std::vector<PageValue> CliSession::Values() const {
  const PageHandler* page = dlg_->Page(dlg_->run.CurrentPage);
  return page ? page->Values(dlg_->Context()) : std::vector<PageValue>{};
}

std::vector<Pair> CliSession::Pairs() const {
  std::vector<Pair> pairs;
  for (PageValue& v : Values())
    if (!v.name.empty()) pairs.push_back({v.id, std::move(v.name), std::move(v.text)});
  return pairs;
}

void CliSession::PrintPairs(const std::vector<Pair>& pairs, const std::string& status) const {
  if (!options_.json) {
    // Values are the inverter's bytes; control bytes reach no terminal.
    for (const Pair& p : pairs)
      std::printf("%s %s\n", EscapedForTerminal(p.caption).c_str(),
                  EscapedForTerminal(p.value).c_str());
    std::fflush(stdout);
    return;
  }
  std::string out =
      "{\"page\":" + JsonString(texts_.sButtonVew[2][dlg_->run.CurrentPage]) + ",\"pairs\":[";
  for (size_t i = 0; i < pairs.size(); ++i) {
    if (i) out += ",";
    out += "{\"id\":" + std::to_string(pairs[i].id) +
           ",\"caption\":" + JsonString(pairs[i].caption) +
           ",\"value\":" + JsonString(pairs[i].value) + "}";
  }
  out += "],\"status\":" + JsonString(status) +
         ",\"counters\":" + RunCountsJson(instruments_.Counts()) + "}";
  std::printf("%s\n", out.c_str());
  std::fflush(stdout);
}

}  // namespace pel::cli
