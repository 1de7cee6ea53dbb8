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
#include "TerminalText.h"
#include "pages/FwUpdatePage.h"
#include "text/ToolTexts.h"
#include "ui/MainWindowTemplate.h"

namespace pel::cli {

namespace {

bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() &&
         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// A question's statement without its closing question ("Stop anyway?"): the
// text up to the end of the sentence before it.
std::string StatementOf(const std::string& question) {
  if (!EndsWith(question, "?") && !EndsWith(question, "\xEF\xBC\x9F")) return question;
  for (size_t i = question.size() - 1; i-- > 0;) {
    if (question[i] == '.') return question.substr(0, i + 1);
    if (question.compare(i, 3, "\xE3\x80\x82") == 0) return question.substr(0, i + 3);
  }
  return question;
}

}  // namespace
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
  static_cast<const FwUpdatePage*>(dlg.Page(page::kFwUpdate))->EnterFile(dlg.Context(), file);
  if (!session.Start()) return exitcode::kUsage;

  const auto* handler = static_cast<const FwUpdatePage*>(dlg.Page(page::kFwUpdate));
  ProgressLine progress(options.json ? stderr : stdout);
  using Clock = std::chrono::steady_clock;
  std::string phase;
  auto phaseStart = Clock::now();
  uint8_t lastStep = dlg.cycle.PollStep;
  std::string lastStepText;
  auto changed = [&] {
    const std::vector<PageValue> values = session.Values();
    const std::string state = ValueShownBy(values, kOpState);
    if (state != phase) {
      phase = state;
      phaseStart = Clock::now();
    }
    if (dlg.cycle.PollStep != 0) {
      const FwProgress& p = handler->Progress();
      const double seconds = std::chrono::duration<double>(Clock::now() - phaseStart).count();
      progress.Show(phase.empty() ? "Loading" : phase, p.done, p.total, seconds);
    }
    const std::string stepText = ValueShownBy(values, kOpStep);
    const bool moved = dlg.cycle.PollStep != lastStep || stepText != lastStepText;
    lastStep = dlg.cycle.PollStep;
    lastStepText = stepText;
    return moved || dlg.cycle.PollStep == 0;
  };

  // Only the user stops a transfer: the loader's own limits end a run that
  // gets no answers, and a long quiet spell is only said.
  const double quietLimit = std::max(options.timeoutSeconds, kLongestQuietStepSeconds);
  auto lastMove = Clock::now();
  bool quietSaid = false;
  while (dlg.cycle.PollStep != 0) {
    if (session.RunUntil(changed)) {
      lastMove = Clock::now();
      quietSaid = false;
      continue;
    }
    if (session.Interrupted()) {
      progress.Finish();
      // Ctrl+C is the user's own answer: nothing is asked, the warning is said.
      std::fprintf(stderr, "%s\n",
                   StatementOf(dlg.texts.sToolText[tooltext::kStopFirmwareUpdate]).c_str());
      dlg.StopPolling();  // Cancel: the loader is told nothing
      std::fprintf(stderr, "Cancelled.\n");
      return exitcode::kFailed;
    }
    if (!quietSaid && std::chrono::duration<double>(Clock::now() - lastMove).count() > quietLimit) {
      progress.Finish();
      std::fprintf(
          stderr, "The transfer has made no progress for %.0f s; still waiting (Ctrl+C cancels).\n",
          quietLimit);
      quietSaid = true;
    }
  }
  progress.Finish();

  const std::string result = ValueShownBy(session.Values(), kOpState);
  const bool ok = session.Outcome().state == PageOutcome::State::Done;
  // What the inverter may now hold, and what to do.
  if (session.PortFailed() && !options.json)
    std::fprintf(stderr, "%s\n", dlg.dlg.Text(kOpStep).c_str());
  if (options.json) {
    session.PrintPairs(session.Pairs(), result);
  } else if (ok) {
    std::printf("%s\n", result.c_str());
  } else {
    // The page says why beside its result ("line 2: truncated record" under
    // "Read FW File Fail"): the result alone would not say what to mend.
    const std::string why = ValueShownBy(session.Values(), kOpStep);
    if (why.empty() || why == result)
      std::fprintf(stderr, "%s\n", EscapedForTerminal(result).c_str());
    else
      std::fprintf(stderr, "%s: %s\n", EscapedForTerminal(result).c_str(),
                   EscapedForTerminal(why).c_str());
  }
  std::fflush(stdout);
  return ok ? exitcode::kOk : exitcode::kFailed;
}

}  // namespace pel::cli
