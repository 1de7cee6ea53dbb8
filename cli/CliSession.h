#pragma once
// One headless run of a page: the main window's core with the real serial
// adapter, paced by the same ticker as the window's.

#include <QEventLoop>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CliOptions.h"
#include "ConsoleUi.h"
#include "LinePort.h"
#include "PollTicker.h"
#include "firmware/FwImage.h"
#include "link/EchoTakingPort.h"
#include "link/FrameBuf.h"
#include "link/LineInstruments.h"
#include "shell/Clock.h"
#include "shell/FileLocations.h"
#include "shell/MainDlg.h"
#include "text/JsonText.h"
#include "text/Texts.h"

namespace pel::cli {

namespace exitcode {
constexpr int kOk = 0;
constexpr int kFailed = 1;  // the inverter said no, or did not answer
constexpr int kUsage = 2;   // the command line or the port
}  // namespace exitcode

// One caption/value pair of a page's label grid.
struct Pair {
  int id;  // the value control
  std::string caption;
  std::string value;
};

class CliSession {
 public:
  explicit CliSession(const CliOptions& options);
  ~CliSession();

  MainDlg& dlg() { return *dlg_; }
  ConsoleUi& ui() { return ui_; }
  const CliOptions& options() const { return options_; }
  const FileLocations& locations() const { return locations_; }

  // Lays the page out as the window would (pages without a tab included).
  void ShowPage(uint8_t page);
  // Presses button 1001. False when the port could not be opened.
  bool Start();
  // Opens the configured port for a command that drives the line itself (the
  // scan): the window's failure messages, and a device server's connection
  // awaited within its bound. False when it cannot be used.
  bool OpenPortOnly();
  // Runs the event loop until `done` says so, the time-out passes, the user
  // interrupts or the run ends. True when `done` ended it. `done` is asked
  // after every tick, and once when no run is under way.
  bool RunUntil(const std::function<bool()>& done);
  // Called after every tick of the session's ticker, inside RunUntil or not
  // (a command that runs its own event loop).
  void SetAfterTick(std::function<void()> afterTick) { afterTick_ = std::move(afterTick); }
  // Ticks a run of the tool's own on `cycle` (no page's) until it ends, at
  // the period the cycle names before each tick. False when the time-out
  // passed or the user interrupted first.
  bool RunCycle(PollCycle& cycle, const std::function<void()>& tick);
  bool Interrupted() const;
  // The run ended because its port failed (a device server's connection
  // refused or lost); the reason has been shown.
  bool PortFailed() const;
  // The outcome of the shown page's last operation.
  const PageOutcome& Outcome();

  // What the current page shows, as the page gives it.
  std::vector<PageValue> Values() const;
  // Of those, the values with a caption, in the page's order.
  std::vector<Pair> Pairs() const;
  // The line's instruments: the trace and the run counters.
  const LineInstruments& instruments() const { return instruments_; }
  // Where a command that drives the line itself (the scan) reports its
  // requests and their verdicts, as the poll cycle reports its own.
  PollWatch& watch() { return instruments_; }
  // Prints pairs as "caption value" lines, or one JSON object with a status
  // and the run counters.
  void PrintPairs(const std::vector<Pair>& pairs, const std::string& status) const;

  // Sleeps `ms` with the event loop running (sooner on an interrupt); false
  // when interrupted.
  bool Sleep(uint32_t ms);

 private:
  CliOptions options_;
  FileLocations locations_;
  Texts texts_;
  std::unique_ptr<FwImage> fwImage_ = std::make_unique<FwImage>();
  ConsoleUi ui_;
  SystemClock clock_;
  LineInstruments instruments_;
  bool ownRunPortFailed_ = false;  // a run of RunCycle ended because its port failed
  std::unique_ptr<LinePort> line_;
  std::unique_ptr<EchoTakingPort> port_;
  std::unique_ptr<MainDlg> dlg_;
  // The event loop until `loop` quits, the time-out passes or the user
  // interrupts.
  void RunLoop(QEventLoop& loop) const;

  std::unique_ptr<PollTicker> ticker_;
  std::function<void()> afterTick_;
  std::function<void()> untilTick_;   // RunUntil's look after a tick
  std::function<void()> ownRunTick_;  // RunCycle's tick of a run of the tool's own
};

// Ctrl+C and SIGTERM end a command the way it ends a run, whenever they come:
// main installs the handlers before anything else, a session again (no-op).
void InstallInterruptHandlers();
// Whether Ctrl+C or SIGTERM has come since the handlers were installed.
bool InterruptRequested();

}  // namespace pel::cli
