// pellator-cli autotest: the Auto Test page. Identifies the inverter, starts
// its protection self-test, prints each step as the report records it and
// ends with the page's verdict. The report is the window's, beside the
// program or, installed, in the documents folder's Pellator/.

#include <cstdio>
#include <string>

#include "CliSession.h"
#include "Commands.h"
#include "pages/AutoTestPage.h"
#include "text/ToolTexts.h"

namespace pel::cli {
namespace {

constexpr int kTestState = AutoTestPage::kTestState;
constexpr int kTestStep = AutoTestPage::kTestStep;

std::string Trimmed(const std::string& s) {
  const size_t first = s.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : s.substr(first);
}

}  // namespace

int RunAutoTest(CliOptions& options) {
  if (!options.args.empty()) {
    std::fprintf(stderr, "autotest: unexpected argument %s\n", options.args[0].c_str());
    return exitcode::kUsage;
  }
  CliSession session(options);
  if (!session.locations().besideProgram && !MakeFolder(session.locations().documentsDir))
    std::fprintf(stderr, "autotest: cannot make the folder %s for the report\n",
                 session.locations().documentsDir.c_str());
  session.ShowPage(page::kAutoTest);
  MainDlg& dlg = session.dlg();
  auto* page = static_cast<AutoTestPage*>(dlg.Page(page::kAutoTest));
  const std::string& notRead = dlg.texts.sToolText[tooltext::kReportStepNotRead];
  page->onStepRecorded = [&](const AutoTestPage::StepRecord& r) {
    if (!r.read) {
      if (options.json)
        std::printf("{\"step\":%d,\"title\":%s,\"result\":%s}\n", r.step,
                    JsonString(r.title).c_str(), JsonString(notRead).c_str());
      else
        std::printf("%d %s: %s\n", r.step, r.title.c_str(), notRead.c_str());
    } else if (options.json) {
      std::printf("{\"step\":%d,\"title\":%s,\"limit\":%s,\"test\":%s,\"trip\":%s,\"result\":%s}\n",
                  r.step, JsonString(r.title).c_str(), JsonString(r.values.limit).c_str(),
                  JsonString(r.values.test).c_str(), JsonString(r.values.trip).c_str(),
                  JsonString(Trimmed(r.verdict)).c_str());
    } else {
      std::printf("%d %s: limit %s, trip %s,%s\n", r.step, r.title.c_str(), r.values.limit.c_str(),
                  r.values.trip.c_str(), r.verdict.c_str());
    }
    std::fflush(stdout);
  };
  if (!session.Start()) return exitcode::kUsage;

  // A self-test takes as long as the inverter needs, and the page ends a
  // silent inverter or a test that never starts by itself; so the time-out
  // counts only the time in which neither the step nor the state shown moves on.
  auto shown = [&] { return dlg.dlg.Text(kTestStep) + "\n" + dlg.dlg.Text(kTestState); };
  while (dlg.run.PollStep != 0) {
    const std::string before = shown();
    if (session.RunUntil([&] { return dlg.run.PollStep == 0 || shown() != before; })) continue;
    dlg.StopPolling();
    if (session.Interrupted())
      std::fprintf(stderr, "Interrupted; the report keeps what was written.\n");
    else
      std::fprintf(stderr, "The self-test made no progress within %.0f s.\n",
                   session.options().timeoutSeconds);
    session.PrintPairs(session.Pairs(), dlg.dlg.Text(kTestState));
    return exitcode::kFailed;
  }

  const std::string verdict = dlg.dlg.Text(kTestState);
  session.PrintPairs(session.Pairs(), verdict);
  if (!page->ReportPath().empty() && !options.json)
    std::printf("Report: %s\n", page->ReportPath().c_str());
  const PageOutcome& outcome = page->Outcome();
  // The page has said why (the steps not read, or the file that failed);
  // a record that is not whole is no success, whatever the verdict.
  if (outcome.state == PageOutcome::State::Done && !outcome.recordIncomplete) return exitcode::kOk;
  if (!options.json) std::fprintf(stderr, "%s\n", verdict.c_str());
  return exitcode::kFailed;
}

}  // namespace pel::cli
