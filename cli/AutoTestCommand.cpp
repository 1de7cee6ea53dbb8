// pellator-cli autotest: the Auto Test page. Identifies the inverter, starts
// its protection self-test, prints each step as the report records it and
// ends with the page's verdict. The report is the window's, beside the
// program or, installed, in the documents folder's Pellator/. With --pdf FILE
// the run's certificate is written as the window's "Save as PDF" writes it.

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "CliSession.h"
#include "Commands.h"
#include "PdfPage.h"
#include "pages/AutoTestCertificate.h"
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

// The certificate of the run that has just ended; false, said on the error
// stream, when there is none or the file cannot be written.
bool WriteCertificate(const Texts& texts, const AutoTestRun& run, const std::string& path) {
  if (!HasCertificate(run)) {
    std::fprintf(stderr, "autotest: no certificate: the run ended without a verdict\n");
    return false;
  }
  std::string reason;
  const std::unique_ptr<Surface> page = MakePdfPage(path, reason);
  if (page && DrawAutoTestCertificate(*page, texts, run)) return true;
  std::fprintf(stderr, "autotest: the certificate %s cannot be written%s%s\n", path.c_str(),
               reason.empty() ? "" : ": ", reason.c_str());
  return false;
}

}  // namespace

int RunAutoTest(CliOptions& options) {
  const std::optional<std::string> pdf = TakeValue(options.args, "--pdf");
  if (pdf && pdf->empty()) {
    std::fprintf(stderr, "autotest: --pdf needs a file name\n");
    return exitcode::kUsage;
  }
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
  auto shown = [&] {
    const std::vector<PageValue> values = session.Values();
    return ValueShownBy(values, kTestStep) + "\n" + ValueShownBy(values, kTestState);
  };
  while (dlg.cycle.PollStep != 0) {
    const std::string before = shown();
    if (session.RunUntil([&] { return dlg.cycle.PollStep == 0 || shown() != before; })) continue;
    dlg.StopPolling();
    if (session.Interrupted())
      std::fprintf(stderr, "Interrupted; the report keeps what was written.\n");
    else
      std::fprintf(stderr, "The self-test made no progress within %.0f s.\n",
                   session.options().timeoutSeconds);
    session.PrintPairs(session.Pairs(), ValueShownBy(session.Values(), kTestState));
    return exitcode::kFailed;
  }

  const std::string verdict = ValueShownBy(session.Values(), kTestState);
  session.PrintPairs(session.Pairs(), verdict);
  if (!page->ReportPath().empty() && !options.json)
    std::printf("Report: %s\n", page->ReportPath().c_str());
  const bool certified = !pdf || WriteCertificate(dlg.texts, page->LastRun(), *pdf);
  if (pdf && certified && !options.json) std::printf("Certificate: %s\n", pdf->c_str());
  if (!certified) return exitcode::kFailed;
  const PageOutcome& outcome = page->Outcome();
  // The page has said why (the steps not read, or the file that failed);
  // a record that is not whole is no success, whatever the verdict.
  if (outcome.state == PageOutcome::State::Done && !outcome.recordIncomplete) return exitcode::kOk;
  if (!options.json) std::fprintf(stderr, "%s\n", verdict.c_str());
  return exitcode::kFailed;
}

}  // namespace pel::cli
