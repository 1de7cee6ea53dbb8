#include "pages/AutoTestPage.h"

#include "link/ModbusCodec.h"
#include "pages/AutoTestReport.h"
#include "pages/ProductCodes.h"

namespace pel {
namespace {

constexpr uint8_t kReadHolding = 3;
constexpr uint8_t kReadInput = 4;
constexpr uint8_t kWriteSingle = 6;
constexpr uint16_t kIdentityBlock = 45;
constexpr uint8_t kTestingAnswersCap = 100;
constexpr uint32_t kNotTestingLimit = 20;
constexpr uint32_t kFailureLimit = 30;
constexpr int kAllPassedTitle = 68;

// The report cannot be kept: the user has to know which file and why.
constexpr const char* kReportNotWritten = "The test report cannot be written:";
constexpr const char* kNotStarted = "The self-test has not been started.";
constexpr const char* kNotRecorded =
    "The self-test goes on in the inverter; its further steps are shown but not recorded.";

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
  BuildRequest(ctx.frame, ctx.SlaveAddress(), kReadInput, kTestStatusRegister, kTestStatusCount);
}

}  // namespace

void AutoTestPage::ResetRunData() {
  testingAnswers_ = 0;
  lastStepWritten_ = 255;
  status_ = TestStatus{};
  values_ = StepValueTexts{};
  verdict_.clear();
  recordingLost_ = false;
}

bool AutoTestPage::Append(PageContext& ctx, const std::string& text, const char* consequence) {
  std::string reason;
  if (AppendToReport(reportPath_, text, reason)) return true;
  ctx.ui().ShowMessage({std::string(kReportNotWritten) + "\n" + reportPath_,
                        ctx.texts.sTitleString[60], MessageIcon::Error,
                        reason + "\n" + consequence});
  return false;
}

// Identity read: show it, note the start and open the report with its header.
bool AutoTestPage::BeginRun(PageContext& ctx) {
  const FrameBuf& f = ctx.frame;
  ResetRunData();
  serial_ = UpToNul(RawText(f, 23, 10));
  fw_ = AutoTestFwText(RawText(f, 9, 5));
  ctx.ShowValue(kSerialNumber, serial_);
  ctx.ShowValue(kModelCode, DeviceModelText(AnswerRegister(f, 28), AnswerRegister(f, 29)));
  ctx.ShowValue(kFwVersion, fw_);
  start_ = ctx.clock().Now();
  reportPath_ = ReportFilePath(ctx.texts, ctx.programDir, serial_);
  return Append(ctx, ReportHeader(ctx.texts, serial_, fw_, start_), kNotStarted);
}

void AutoTestPage::RecordStep(PageContext& ctx) {
  lastStepWritten_ = status_.step;
  if (recordingLost_) return;
  const std::string title = StepTitle(ctx.texts, status_.step);
  if (!Append(ctx, ReportStepBlock(ctx.texts, title, values_.limit, values_.trip, verdict_),
              kNotRecorded)) {
    recordingLost_ = true;  // a report with a gap would mislead: record nothing more
    return;
  }
  if (onStepRecorded) onStepRecorded({status_.step, title, values_, verdict_});
}

void AutoTestPage::OnStatusAnswer(PageContext& ctx) {
  RunState& run = ctx.run;
  const Texts& t = ctx.texts;
  const uint8_t state = ctx.frame.RxBuf()[3];
  // The inverter's step data count only once it has said it is testing.
  if (testingAnswers_ > 0) status_ = DecodeTestStatus(ctx.frame.RxBuf());

  if (state == kTestStateTesting) {
    if (testingAnswers_ < kTestingAnswersCap) ++testingAnswers_;
    run.RetryCount = 0;
    ctx.ShowValue(kTestState, t.sTitleString[65]);
  } else {
    ctx.ShowValue(kTestState, t.sTitleString[66]);
    if (++run.RetryCount > kNotTestingLimit) run.PollStep = kStartFailed;
  }

  if (status_.step != 0) {
    values_ = FormatStepValues(status_);
    ctx.ShowValue(kLimitValue, values_.limit);
    ctx.ShowValue(kRealTest, values_.test);
    ctx.ShowValue(kTripValue, values_.trip);
    ctx.ShowValue(kTestStep, StepCaption(t, status_));

    if (status_.result == test_result::kAllPassed) {
      run.PollStep = kPassed;
    } else if (status_.result == test_result::kTestOk) {
      verdict_ = t.sTestState[5];
    } else if (status_.result == test_result::kTestStop ||
               status_.result == test_result::kTestFail) {
      verdict_ = t.sTestState[6];
      run.PollStep = kFailed;
    }
    // 255 (no start command sent by this run) is above every step.
    if (StepFinished(status_.result) && status_.step > lastStepWritten_) RecordStep(ctx);
  }

  if (lastStepWritten_ == 255 && testingAnswers_ == 0) {
    BuildRequest(ctx.frame, ctx.SlaveAddress(), kWriteSingle, kTestStartRegister, 1);
    lastStepWritten_ = 0;
  } else {
    SendStatusRead(ctx);
  }
}

void AutoTestPage::Finish(PageContext& ctx, int titleIndex) {
  const std::string& text = ctx.texts.sTitleString[static_cast<size_t>(titleIndex)];
  ctx.ShowValue(kTestState, text);
  Report(titleIndex == kAllPassedTitle, 0, text);
  ctx.StopPolling();
  ctx.frame.TxLen = 0;
}

void AutoTestPage::OnPoll(PageContext& ctx) {
  RunState& run = ctx.run;
  switch (run.PollStep) {
    case 1:  // read the identity
      ResetRunData();
      BuildRequest(ctx.frame, ctx.SlaveAddress(), kReadHolding, 0, kIdentityBlock);
      run.PollStep = kAwaitIdentity;
      run.RetryCount = 0;
      break;
    case kAwaitIdentity:  // identity, report header, first status read
      if (!CheckAnswer(ctx.frame)) {
        ++run.RetryCount;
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
      run.PollStep = kAwaitStatus;
      run.RetryCount = 0;
      break;
    case kAwaitStatus:  // status answer; start command or next status read
      if (!CheckAnswer(ctx.frame)) {
        ++run.RetryCount;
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
  if (run.RetryCount > kFailureLimit) Finish(ctx, 67);
}

}  // namespace pel
