// pellator-cli flash FILE: the FW Update page with FILE typed into its path
// field and Update pressed, until the transfer ends. Exit status 0 when the
// transfer reports success; 1 with the page's result text otherwise.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "CliSession.h"
#include "Commands.h"
#include "ProgressLine.h"
#include "pages/FwUpdatePage.h"
#include "ui/MainWindowTemplate.h"

namespace pel::cli {
namespace {

constexpr int kOpState = FwUpdatePage::kOpState;
constexpr int kOpStep = FwUpdatePage::kOpStep;
// Every step of the transfer has its own limit; the longest keeps its texts
// still for about half a minute. Only a run stuck for longer than this (and
// the --timeout, if longer) is given up here.
constexpr double kLongestQuietStepSeconds = 60;

}  // namespace

int RunFlash(CliOptions& options) {
  if (options.args.size() != 1 || options.args[0].starts_with("--")) {
    std::fprintf(stderr, "flash: give one firmware file (.mot, .hex or .bin)\n");
    return exitcode::kUsage;
  }
  const std::string file = options.args[0];
  CliSession session(options);
  MainDlg& dlg = session.dlg();
  session.ShowPage(page::kFwUpdate);
  dlg.dlg.SetText(id::kValueText, file);
  if (!session.Start()) return exitcode::kUsage;

  const auto* handler = static_cast<const FwUpdatePage*>(dlg.Page(page::kFwUpdate));
  ProgressLine progress(options.json ? stderr : stdout);
  using Clock = std::chrono::steady_clock;
  std::string phase;
  auto phaseStart = Clock::now();
  uint8_t lastStep = dlg.run.PollStep;
  std::string lastStepText;
  auto changed = [&] {
    const std::string state = dlg.dlg.Text(kOpState);
    if (state != phase) {
      phase = state;
      phaseStart = Clock::now();
    }
    if (dlg.run.PollStep != 0) {
      const FwProgress& p = handler->Progress();
      const double seconds = std::chrono::duration<double>(Clock::now() - phaseStart).count();
      progress.Show(phase.empty() ? "Loading" : phase, p.done, p.total, seconds);
    }
    const bool moved = dlg.run.PollStep != lastStep || dlg.dlg.Text(kOpStep) != lastStepText;
    lastStep = dlg.run.PollStep;
    lastStepText = dlg.dlg.Text(kOpStep);
    return moved || dlg.run.PollStep == 0;
  };

  const double quietLimit = std::max(options.timeoutSeconds, kLongestQuietStepSeconds);
  auto lastMove = Clock::now();
  while (dlg.run.PollStep != 0) {
    if (session.RunUntil(changed)) {
      lastMove = Clock::now();
      continue;
    }
    if (session.Interrupted()) {
      progress.Finish();
      dlg.OnStartStop();  // Cancel: the loader is told nothing
      std::fprintf(stderr, "Cancelled.\n");
      return exitcode::kFailed;
    }
    if (std::chrono::duration<double>(Clock::now() - lastMove).count() > quietLimit) {
      progress.Finish();
      dlg.OnStartStop();
      std::fprintf(stderr, "The transfer made no progress for %.0f s.\n", quietLimit);
      return exitcode::kFailed;
    }
  }
  progress.Finish();

  const std::string result = dlg.dlg.Text(kOpState);
  const bool ok = session.Outcome().state == PageOutcome::State::Done;
  if (options.json) {
    session.PrintPairs(session.Pairs(), result);
  } else if (ok) {
    std::printf("%s\n", result.c_str());
  } else {
    std::fprintf(stderr, "%s\n", result.c_str());
  }
  std::fflush(stdout);
  return ok ? exitcode::kOk : exitcode::kFailed;
}

}  // namespace pel::cli
