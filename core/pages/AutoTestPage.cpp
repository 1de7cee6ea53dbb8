#include "pages/AutoTestPage.h"

#include <algorithm>
#include <memory>

#include "link/ModbusCodec.h"
#include "link/ModbusFunction.h"
#include "pages/AutoTestCertificate.h"
#include "pages/AutoTestReport.h"
#include "pages/ProductCodes.h"
#include "text/ToolTexts.h"

namespace pel {
namespace {
// Texts of sTitleString this unit shows.
constexpr size_t kErrorCaption = 60;        // "Error"
constexpr size_t kTestingText = 65;         // "Testing..."
constexpr size_t kWaitingToStartText = 66;  // "Waiting to start"

constexpr int kPageButton = 1002;
constexpr const char* kPdfFilter = "PDF (*.pdf)";
constexpr uint16_t kIdentityBlock = 45;
constexpr uint8_t kTestingAnswersCap = 100;
constexpr uint32_t kNotTestingLimit = 20;
constexpr uint32_t kFailureLimit = 30;
constexpr int kCommunicationFaultTitle = 67;
constexpr int kAllPassedTitle = 68;
// A passed test has run every step of the grid code.
constexpr uint8_t kStepCount = 8;

// Characters of registers from `first` on, high byte first, `count` of them, as read.
std::string RawText(const FrameBuf& f, int first, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    const uint16_t r = AnswerRegister(f, first + i / 2);
    text += static_cast<char>(i % 2 == 0 ? r >> 8 : r & 0xFF);
  }
  return text;
}

std::string UpToNul(const std::string& s) {
  return s.substr(0, s.find('\0'));
}

void SendStatusRead(PageContext& ctx) {
  BuildRequest(ctx.frame, ctx.SlaveAddress(), fn::kReadInput, kTestStatusRegister,
               kTestStatusCount);
}

}  // namespace

void AutoTestPage::ResetRunData() {
  testingAnswers_ = 0;
  lastStepWritten_ = 255;
  status_ = TestStatus{};
  values_ = StepValueTexts{};
  verdict_.clear();
  recordingLost_ = false;
  highestSeen_ = 0;
  passed_ = false;
  closed_ = false;
  run_ = RunRecord{};
}

bool AutoTestPage::Append(PageContext& ctx, const std::string& text, size_t consequence) {
  std::string reason;
  if (AppendToReport(ctx.texts, reportPath_, text, reason, ctx.files())) return true;
  const ToolTextArray& tool = ctx.texts.sToolText;
  ctx.ui().ShowMessage({tool[tooltext::kReportNotWritten] + "\n" + reportPath_,
                        ctx.texts.sTitleString[kErrorCaption], MessageIcon::Error,
                        reason + "\n" + tool[consequence]});
  return false;
}

// Identity read: show it, note the start and open the report with its header.
bool AutoTestPage::BeginRun(PageContext& ctx) {
  const FrameBuf& f = ctx.frame;
  ResetRunData();
  run_.serial = UpToNul(RawText(f, 23, 10));
  run_.fw = AutoTestFwText(RawText(f, 9, 5));
  run_.model = DeviceModelText(AnswerRegister(f, 28), AnswerRegister(f, 29));
  ctx.ShowValue(kSerialNumber, run_.serial);
  ctx.ShowValue(kModelCode, run_.model);
  ctx.ShowValue(kFwVersion, run_.fw);
  run_.start = ctx.clock().Now();
  reportPath_ = ReportFilePath(ctx.texts, ctx.programDir, run_.serial);
  run_.identified = true;
  return Append(ctx, ReportHeader(ctx.texts, run_.serial, run_.fw, run_.start),
                tooltext::kReportNotStarted);
}

// Keeps the step for the run's record and appends its block to the report.
void AutoTestPage::Keep(PageContext& ctx, const StepRecord& record, const std::string& block) {
  run_.steps.push_back(record);
  if (recordingLost_) return;
  if (!Append(ctx, block, tooltext::kReportNotRecorded)) {
    recordingLost_ = true;  // a report with a gap would mislead: record nothing more
    return;
  }
  if (onStepRecorded) onStepRecorded(record);
}

void AutoTestPage::RecordStep(PageContext& ctx) {
  RecordNotReadUpTo(ctx, static_cast<uint8_t>(status_.step - 1));
  lastStepWritten_ = status_.step;
  const std::string title = StepTitle(ctx.texts, status_.step);
  Keep(ctx, {status_.step, title, values_, verdict_, true},
       ReportStepBlock(ctx.texts, title, values_.limit, values_.trip, verdict_));
}

// A step whose result this run did not read: the step in progress keeps the
// limit it showed, a step skipped over has nothing but its name.
void AutoTestPage::RecordNotRead(PageContext& ctx, uint8_t step) {
  StepValueTexts values;
  if (status_.step == step) values = {values_.limit, values_.test, ""};
  const std::string title = StepTitle(ctx.texts, step);
  Keep(ctx, {step, title, values, "", false},
       ReportStepBlock(ctx.texts, title, values.limit, "",
                       ctx.texts.sToolText[tooltext::kReportStepNotRead]));
}

// Every step after the last one written up to `last` was not read. Of the
// numbers above the grid code's steps only one the inverter named counts: a
// step number that a bad answer made up must not fill the report.
void AutoTestPage::RecordNotReadUpTo(PageContext& ctx, uint8_t last) {
  if (lastStepWritten_ == 255) return;  // no start command: this run records no steps
  while (lastStepWritten_ < last) {
    ++lastStepWritten_;
    if (lastStepWritten_ <= kStepCount || lastStepWritten_ == highestSeen_)
      RecordNotRead(ctx, lastStepWritten_);
  }
}

// However the run ended, the report gets the steps it saw begin and never saw
// end; a passed test has run them all. The verdict stays the inverter's, the
// outcome says the report is incomplete.
void AutoTestPage::OnStopped(PageContext& ctx) {
  CloseRecord(ctx);
  ShowCertificateButton(ctx);
}

void AutoTestPage::CloseRecord(PageContext& ctx) {
  if (closed_ || lastStepWritten_ == 255) return;
  closed_ = true;
  RecordNotReadUpTo(ctx, passed_ ? std::max(highestSeen_, kStepCount) : highestSeen_);
  std::string notRead;
  for (const StepRecord& r : run_.steps)
    if (!r.read) notRead += (notRead.empty() ? "" : ", ") + r.title;
  if (!recordingLost_ && notRead.empty()) return;
  MarkRecordIncomplete();
  run_.reportIncomplete = true;
  // A lost report has been told already, with its file and reason.
  if (recordingLost_) return;
  ctx.ui().ShowMessage({ctx.texts.sToolText[tooltext::kReportIncomplete] + "\n" + reportPath_,
                        ctx.texts.sTitleString[kErrorCaption], MessageIcon::Warning,
                        ctx.texts.sToolText[tooltext::kReportStepNotRead] + ": " + notRead});
}

void AutoTestPage::OnStatusAnswer(PageContext& ctx) {
  PollCycle& cycle = ctx.cycle;
  const Texts& t = ctx.texts;
  const uint8_t state = ctx.frame.RxBuf()[3];
  // The inverter's step data count only once it has said it is testing.
  if (testingAnswers_ > 0) status_ = DecodeTestStatus(ctx.frame.RxBuf());

  if (state == kTestStateTesting) {
    if (testingAnswers_ < kTestingAnswersCap) ++testingAnswers_;
    cycle.RetryCount = 0;
    ctx.ShowValue(kTestState, t.sTitleString[kTestingText]);
  } else {
    ctx.ShowValue(kTestState, t.sTitleString[kWaitingToStartText]);
    if (++cycle.RetryCount > kNotTestingLimit) cycle.PollStep = kStartFailed;
  }

  if (status_.step != 0) {
    values_ = FormatStepValues(status_);
    ctx.ShowValue(kLimitValue, values_.limit);
    ctx.ShowValue(kRealTest, values_.test);
    ctx.ShowValue(kTripValue, values_.trip);
    ctx.ShowValue(kTestStep, StepCaption(t, status_));

    if (lastStepWritten_ != 255) highestSeen_ = std::max(highestSeen_, status_.step);
    if (status_.result == test_result::kAllPassed) {
      passed_ = true;
      cycle.PollStep = kPassed;
    } else if (status_.result == test_result::kTestOk) {
      verdict_ = t.sTestState[5];
    } else if (status_.result == test_result::kTestStop ||
               status_.result == test_result::kTestFail) {
      verdict_ = t.sTestState[6];
      cycle.PollStep = kFailed;
    }
    // 255 (no start command sent by this run) is above every step.
    if (StepFinished(status_.result) && status_.step > lastStepWritten_) RecordStep(ctx);
  }

  if (lastStepWritten_ == 255 && testingAnswers_ == 0) {
    BuildRequest(ctx.frame, ctx.SlaveAddress(), fn::kWriteSingle, kTestStartRegister, 1);
    lastStepWritten_ = 0;
    run_.started = true;
  } else {
    SendStatusRead(ctx);
  }
}

void AutoTestPage::Finish(PageContext& ctx, int titleIndex) {
  const std::string& text = ctx.texts.sTitleString[static_cast<size_t>(titleIndex)];
  ctx.ShowValue(kTestState, text);
  run_.verdict = text;
  run_.testEnded = titleIndex != kCommunicationFaultTitle;
  Report(titleIndex == kAllPassedTitle, 0, text);
  ctx.StopPolling();
  ctx.frame.TxLen = 0;
}

// The window's table hides button 1002 on this page; the page shows it, as
// "Save as PDF", only while there is a run with a certificate.
void AutoTestPage::ShowCertificateButton(PageContext& ctx) {
  ctx.SetText(kPageButton, ctx.texts.sToolText[tooltext::kSaveAsPdf]);
  ctx.SetVisible(kPageButton, ctx.cycle.PollStep == 0 && HasCertificate(run_));
}

void AutoTestPage::OnLayout(PageContext& ctx) {
  PageHandler::OnLayout(ctx);
  ShowCertificateButton(ctx);
}

void AutoTestPage::OnPageButton(PageContext& ctx) {
  if (ctx.cycle.PollStep != 0 || !HasCertificate(run_)) return;
  std::string path;
  if (!ctx.ui().AskSaveFile(kPdfFilter, path) || path.empty()) return;
  const bool pdfName = path.size() >= 4 && (path.ends_with(".pdf") || path.ends_with(".PDF"));
  if (!pdfName) path += ".pdf";
  SaveCertificate(ctx, path);
}

bool AutoTestPage::SaveCertificate(PageContext& ctx, const std::string& path) {
  std::string reason;
  const std::unique_ptr<Surface> page = ctx.ui().PdfPage(path, reason);
  if (page && DrawAutoTestCertificate(*page, ctx.texts, run_)) return true;
  // A file the desktop refused or could not finish is no certificate.
  ctx.ui().ShowMessage({path, ctx.texts.sTitleString[kErrorCaption], MessageIcon::Error, reason});
  return false;
}

void AutoTestPage::OnPoll(PageContext& ctx) {
  PollCycle& cycle = ctx.cycle;
  switch (cycle.PollStep) {
    case 1:  // read the identity
      ResetRunData();
      ShowCertificateButton(ctx);
      BuildRequest(ctx.frame, ctx.SlaveAddress(), fn::kReadHolding, 0, kIdentityBlock);
      cycle.PollStep = kAwaitIdentity;
      cycle.RetryCount = 0;
      break;
    case kAwaitIdentity:  // identity, report header, first status read
      if (!CheckAnswer(ctx.frame)) {
        ++cycle.RetryCount;
        break;
      }
      if (!BeginRun(ctx)) {
        // No self-test may run unrecorded: stop before the start command.
        Report(false, 0, ctx.Text(kTestState));
        ctx.StopPolling();
        ctx.frame.TxLen = 0;
        return;
      }
      SendStatusRead(ctx);
      cycle.PollStep = kAwaitStatus;
      cycle.RetryCount = 0;
      break;
    case kAwaitStatus:  // status answer; start command or next status read
      if (!CheckAnswer(ctx.frame)) {
        ++cycle.RetryCount;
        SendStatusRead(ctx);
        break;
      }
      OnStatusAnswer(ctx);
      break;
    case kPassed:
      Finish(ctx, kAllPassedTitle);
      return;
    case kFailed:
      Finish(ctx, 69);
      return;
    case kStartFailed:
      Finish(ctx, 70);
      return;
    default:
      return;
  }
  if (cycle.RetryCount > kFailureLimit) Finish(ctx, kCommunicationFaultTitle);
}

}  // namespace pel
