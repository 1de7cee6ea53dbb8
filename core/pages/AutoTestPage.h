#pragma once
// Page 4: runs the inverter's protection self-test and keeps its report.
// Identifies the inverter, appends the report header, tells the inverter to
// start, then follows the status block and appends one block per finished step.
// A step that this run saw begin and never saw finish, or skipped over, gets a
// block that says its result was not read, and the outcome says the report is
// incomplete: a record that reads whole must be whole.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "pages/AutoTestRun.h"
#include "pages/AutoTestStatus.h"
#include "shell/Clock.h"
#include "shell/PageHandler.h"

namespace pel {

class AutoTestPage : public PageHandler {
 public:
  // Value controls of the page.
  static constexpr int kSerialNumber = 1007;
  static constexpr int kModelCode = 1009;
  static constexpr int kFwVersion = 1011;
  static constexpr int kTestState = 1013;
  static constexpr int kTestStep = 1015;
  static constexpr int kLimitValue = 1017;
  static constexpr int kRealTest = 1019;
  static constexpr int kTripValue = 1021;

  void OnPoll(PageContext& ctx) override;
  void OnStopped(PageContext& ctx) override;
  void OnLayout(PageContext& ctx) override;
  // Button 1002, shown once a run has ended with a verdict: the certificate
  // as a PDF file where the user chooses.
  void OnPageButton(PageContext& ctx) override;
  // The certificate of the last run as a PDF file at `path`; false, with the
  // user told why, when it cannot be written.
  bool SaveCertificate(PageContext& ctx, const std::string& path);

  // Steps of the page.
  static constexpr uint8_t kAwaitIdentity = 2;
  static constexpr uint8_t kAwaitStatus = 3;
  static constexpr uint8_t kPassed = 5;
  static constexpr uint8_t kFailed = 6;
  static constexpr uint8_t kStartFailed = 7;

  // Told of every step block appended to the report, in the order written.
  using StepRecord = AutoTestStep;
  std::function<void(const StepRecord&)> onStepRecorded;

  // What the last run found, for its certificate.
  using RunRecord = AutoTestRun;
  const RunRecord& LastRun() const { return run_; }

  const std::string& ReportPath() const { return reportPath_; }

 private:
  void ResetRunData();
  void ShowCertificateButton(PageContext& ctx);
  bool BeginRun(PageContext& ctx);
  void OnStatusAnswer(PageContext& ctx);
  void RecordStep(PageContext& ctx);
  void RecordNotRead(PageContext& ctx, uint8_t step);
  void CloseRecord(PageContext& ctx);
  void RecordNotReadUpTo(PageContext& ctx, uint8_t last);
  void Keep(PageContext& ctx, const StepRecord& record, const std::string& block);
  bool Append(PageContext& ctx, const std::string& text, size_t consequence);
  void Finish(PageContext& ctx, int titleIndex);

  RunRecord run_;
  std::string reportPath_;
  uint8_t testingAnswers_ = 0;
  // 255 until this run has sent the start command, then the last step appended.
  uint8_t lastStepWritten_ = 255;
  TestStatus status_;
  StepValueTexts values_;
  std::string verdict_;
  bool recordingLost_ = false;
  // The highest step a status answer has named since the start command.
  uint8_t highestSeen_ = 0;
  bool passed_ = false;
  bool closed_ = false;  // the run's end has been recorded
};

}  // namespace pel
