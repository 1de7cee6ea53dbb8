// pellator-cli readcmd: the Read CMD page, which the window gives no tab:
// the grid settings read back in two blocks.

#include <cstdio>

#include "CliSession.h"
#include "Commands.h"
#include "OperationReport.h"
#include "pages/ReadCmdPage.h"

namespace pel::cli {

int RunReadCmd(CliOptions& options) {
  if (!options.args.empty()) {
    std::fprintf(stderr, "readcmd: unexpected argument %s\n", options.args[0].c_str());
    return exitcode::kUsage;
  }
  CliSession session(options);
  MainDlg& dlg = session.dlg();
  session.ShowPage(page::kReadCmd);
  if (!session.Start()) return exitcode::kUsage;
  // This page repeats an unanswered read without limit: the time-out ends it.
  if (!session.RunUntil([&dlg] { return dlg.cycle.PollStep == 0; })) {
    if (session.Interrupted()) return exitcode::kFailed;
    std::fprintf(stderr, "The inverter did not answer within %.0f s.\n",
                 session.options().timeoutSeconds);
    return exitcode::kFailed;
  }
  std::vector<Pair> pairs = session.Pairs();
  // Then the curve points, which have no caption.
  for (const PageValue& v : session.Values())
    if (v.name.empty()) pairs.push_back({v.id, "", v.text});
  const PageOutcome& outcome = session.Outcome();
  PrintReport(session, pairs, outcome.text);
  return outcome.state == PageOutcome::State::Done ? exitcode::kOk : exitcode::kFailed;
}

}  // namespace pel::cli
