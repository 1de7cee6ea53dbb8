// pellator-cli productset: the Product Set page. Writes the serial number
// and the model code given (either may be left out) and reads both back.

#include <cstdio>
#include <string>

#include "CliSession.h"
#include "Commands.h"
#include "pages/ProductSetPage.h"
#include "ui/MainWindowTemplate.h"

namespace pel::cli {
namespace {
constexpr int kSetState = ProductSetPage::kSetState;
}  // namespace

int RunProductSet(CliOptions& options) {
  const std::string serial = TakeValue(options.args, "--serial").value_or("");
  const std::string model = TakeValue(options.args, "--model").value_or("");
  if (!options.args.empty()) {
    std::fprintf(stderr, "productset: unexpected argument %s\n", options.args[0].c_str());
    return exitcode::kUsage;
  }
  CliSession session(options);
  session.ShowPage(page::kProductSet);  // entering the page clears both entries
  MainDlg& dlg = session.dlg();
  static_cast<const ProductSetPage*>(dlg.Page(page::kProductSet))
      ->Enter(dlg.Context(), {serial, model});
  if (!session.Start()) return exitcode::kUsage;

  const bool ended = session.RunUntil([&] { return dlg.cycle.PollStep == 0; });
  if (!ended) {
    dlg.StopPolling();
    if (session.Interrupted())
      std::fprintf(stderr, "Interrupted.\n");
    else
      std::fprintf(stderr, "The operation did not end within %.0f s.\n",
                   session.options().timeoutSeconds);
  }
  const std::string status = ValueShownBy(session.Values(), kSetState);
  session.PrintPairs(session.Pairs(), status);
  if (ended && session.Outcome().state == PageOutcome::State::Done) return exitcode::kOk;
  if (!options.json && ended) std::fprintf(stderr, "%s\n", status.c_str());
  return exitcode::kFailed;
}

}  // namespace pel::cli
