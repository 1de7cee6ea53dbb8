/*
 * Runs a page's operation from Start until its poll step returns to 0, then prints its pairs and
 * result text and turns the outcome into an exit status.
 */
#include "OperationReport.h"

#include <cstdio>

namespace pel::cli {

namespace {
constexpr int kResultLabel = 1013;  // "Set Result:" and "Step:"
}  // namespace

void PrintReport(const CliSession& session, const std::vector<Pair>& pairs,
                 const std::string& result) {
  if (session.options().json) {
    session.PrintPairs(pairs, result);
    return;
  }
  // A pair lacking a caption or a value prints the other half alone, without a stray space.
  for (const Pair& p : pairs) {
    if (p.caption.empty())
      std::printf("%s\n", p.value.c_str());
    else if (p.value.empty())
      std::printf("%s\n", p.caption.c_str());
    else
      std::printf("%s %s\n", p.caption.c_str(), p.value.c_str());
  }
  std::printf("%s\n", result.c_str());
  std::fflush(stdout);
}

int RunOperation(CliSession& session, const std::function<std::vector<Pair>()>& pairs) {
  MainDlg& dlg = session.dlg();
  if (!session.Start()) return exitcode::kUsage;
  auto ended = [&dlg] { return dlg.cycle.PollStep == 0; };
  // The page gives up by itself after its repeats; only the user cuts it short.
  while (!session.RunUntil(ended)) {
    // RunUntil can also return false without an interruption; the loop then simply waits again.
    if (session.Interrupted()) {
      std::fprintf(stderr, "pellator-cli: interrupted; registers written so far stay as written\n");
      return exitcode::kFailed;
    }
  }
  // The pairs are fetched only now, so they show the page as the operation left it.
  PrintReport(session, pairs(), dlg.dlg.Text(kResultLabel));
  return session.Outcome().state == PageOutcome::State::Done ? exitcode::kOk : exitcode::kFailed;
}

int UsageError(const char* command, const std::string& why) {
  std::fprintf(stderr, "%s: %s\n", command, why.c_str());
  return exitcode::kUsage;
}

}  // namespace pel::cli
