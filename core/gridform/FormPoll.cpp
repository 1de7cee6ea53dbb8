// The form's own polling: opening and closing its port, one tick of the
// read or write sequence, and the read sequence itself.

#include <algorithm>
#include <cstring>

#include "gridform/FormDecode.h"
#include "gridform/LayoutDlg.h"
#include "gridform/WritePreparation.h"
#include "link/ModbusCodec.h"
#include "link/ModbusFunction.h"
#include "text/FillIn.h"
#include "text/ToolTexts.h"

namespace pel {
namespace {
// Texts of sTitleString this unit shows.
constexpr size_t kOkText = 6;               // "OK"
constexpr size_t kFailText = 7;             // "Fail"
constexpr size_t kReadingText = 11;         // "Readding..."
constexpr size_t kComOpenFailText = 59;     // "COM Open Fail"
constexpr size_t kErrorCaption = 60;        // "Error"
constexpr size_t kComSettingFailText = 61;  // "COM Setting Fail!!"
constexpr size_t kComMaskFailText = 62;     // "COM Mask Set Failt"

constexpr uint16_t kBlock = 45;  // registers per read request
constexpr uint32_t kReadRetries = 5;
constexpr int kFirmwareTagByte = 51;  // registers 69 and 70 in the answer from 45

}  // namespace

void LayoutDlg::OnRead() {
  StartOrStop(formop::kRead);
}

void LayoutDlg::OnWrite() {
  StartOrStop(formop::kWrite);
}

void LayoutDlg::StartOrStop(uint8_t operation) {
  FormOperation = operation;
  if (PortOpen() || FormStep != 0) {
    const bool running = FormStep != 0;
    Stop();
    if (running) Finish(FormRun::Stopped, dlg.Text(formid::kStatus));
    return;
  }
  if (!OpenPort()) {
    FormOperation = formop::kNone;
    Finish(FormRun::PortFailed, dlg.Text(formid::kStatus));
    return;
  }
  cycle_.frame().TxLen = 0;
  cycle_.Start(kFormPollPeriodMs);
  RetryCount = 0;
  FormStep = 1;
  outcome_ = {FormRun::Running, operation, 0, {}};
}

bool LayoutDlg::OpenPort() {
  PortFailure failure;
  const PortOpenResult result = cycle_.OpenPort(ctx_.handover.FormPortName, failure);
  const Texts& t = ctx_.texts;
  if (result != PortOpenResult::Ok && ctx_.handover.MainWindowHoldsPort) {
    // The other program the port failure would blame is this one.
    failure.reason =
        FillIn(t.sToolText[tooltext::kPortHeldByMainWindow], {ctx_.handover.FormPortName});
    failure.remedy.clear();
  }
  std::string detail = failure.reason;
  if (!failure.remedy.empty()) detail += (detail.empty() ? "" : "\n") + failure.remedy;
  switch (result) {
    case PortOpenResult::Ok:
      return true;
    case PortOpenResult::OpenFailed:
      ctx_.ui.ShowMessage({t.sTitleString[kComOpenFailText], t.sTitleString[kErrorCaption],
                           MessageIcon::Error, detail});
      return false;
    case PortOpenResult::SettingsFailed:
      ctx_.ui.ShowMessage({t.sTitleString[kComSettingFailText], t.sTitleString[kErrorCaption],
                           MessageIcon::Error, detail});
      return false;
    case PortOpenResult::MaskFailed:
      ctx_.ui.ShowMessage({t.sTitleString[kComMaskFailText], t.sTitleString[kErrorCaption],
                           MessageIcon::Error, detail});
      return false;
  }
  return false;
}

void LayoutDlg::Stop() {
  cycle_.Stop();
  FormStep = 0;
  FormOperation = formop::kNone;
}

void LayoutDlg::OnClose() {
  const bool running = FormStep != 0;
  Stop();
  if (running) Finish(FormRun::Stopped, dlg.Text(formid::kStatus));
  // The window's next run on the line must not take a late answer to the
  // form's last request for its own.
  PollCycle* window = ctx_.handover.MainCycle;
  if (window && !window->Running()) window->TakeOverWaiting(cycle_);
}

void LayoutDlg::EndOnPortFailure(PortFailure failure) {
  // What was written before stays written; the sequence has failed as one
  // whose answers stopped.
  const uint8_t code = FormOperation == formop::kWrite ? formstep::kDataFail : formstep::kReadFail;
  Stop();
  SetStatus(failure.reason);
  outcome_.code = code;
  Finish(FormRun::Failed, failure.reason);
  const Texts& t = ctx_.texts;
  ctx_.ui.ShowMessage({failure.reason, t.sTitleString[60], MessageIcon::Error, failure.remedy});
}

void LayoutDlg::Finish(FormRun run, const std::string& status) {
  outcome_.run = run;
  outcome_.status = status;
}

void LayoutDlg::OnFormPoll() {
  if (FormStep == 0) return;
  // Reads and judges what arrived; a request that waits to go out is not
  // answered yet, so the sequence does not move this tick.
  if (!cycle_.Collect()) {
    // A device server's connection that failed ends the sequence at once:
    // its retries could only wait out answers that cannot come.
    if (const PortFailure* failure = cycle_.Failure()) EndOnPortFailure(*failure);
    return;
  }
  switch (FormOperation) {
    case formop::kRead:
      FormRead();
      break;
    case formop::kWrite:
      FormWrite();
      break;
    default:
      break;
  }
  cycle_.Deliver();
  // The form sends each request once per step; a retry asks again itself.
  if (!cycle_.Holding()) cycle_.Silence();
}

void LayoutDlg::Request(uint8_t function, uint16_t reg, uint16_t value) {
  BuildRequest(cycle_.frame(), ctx_.handover.FormInvAddr, function, reg, value);
}

void LayoutDlg::Retry(uint32_t limit, uint8_t failure) {
  ++RetryCount;
  cycle_.frame().TxLen = 8;  // the request still in TxBuf goes out again
  if (RetryCount > limit) {
    FormStep = failure;
    cycle_.frame().TxLen = 0;
  }
}

// A whole answer to the read block asked for: a holding read and all 45
// registers. A shorter answer would leave registers from an older frame.
bool LayoutDlg::ReadAnswered() const {
  const FrameBuf& f = cycle_.frame();
  return f.RxBuf()[1] == fn::kReadHolding && f.RxBuf()[2] >= 2 * kBlock && CheckAnswer(f);
}

bool LayoutDlg::WriteAnswered() const {
  const FrameBuf& f = cycle_.frame();
  return f.RxBuf()[1] == f.TxBuf()[1] && CheckAnswer(f);
}

void LayoutDlg::FormRead() {
  FormReadStep();
  if (FormStep >= formstep::kDone) EndRead();
}

void LayoutDlg::FormReadStep() {
  auto take = [this](int first) {
    for (int k = 0; k < kBlock; ++k)
      data.FormRegs[static_cast<size_t>(first + k)] = AnswerRegister(cycle_.frame(), k);
  };
  switch (FormStep) {
    case 1:
      ResetFormData();
      data.ModelCode = 0;
      Request(fn::kReadHolding, 0, kBlock);
      FormStep = 2;
      RetryCount = 0;
      SetStatus(ctx_.texts.sTitleString[kReadingText]);
      break;
    case 2:
      if (!ReadAnswered()) return Retry(kReadRetries, formstep::kReadFail);
      take(0);
      Request(fn::kReadHolding, kBlock, kBlock);
      FormStep = 3;
      RetryCount = 0;
      break;
    case 3:
      if (!ReadAnswered()) return Retry(kReadRetries, formstep::kReadFail);
      take(kBlock);
      data.FirmwareTag = FirmwareTagOf(cycle_.frame().RxBuf() + kFirmwareTagByte);
      Request(fn::kReadHolding, 2 * kBlock, kBlock);
      FormStep = 4;
      RetryCount = 0;
      break;
    case 4:
      if (!ReadAnswered()) return Retry(kReadRetries, formstep::kReadFail);
      take(2 * kBlock);
      Request(fn::kReadHolding, 3 * kBlock, kBlock);
      FormStep = 5;
      RetryCount = 0;
      break;
    case 5:
      if (!ReadAnswered()) return Retry(kReadRetries, formstep::kReadFail);
      take(3 * kBlock);
      SetStatus(LayoutFileName);
      FormStep = 0;
      RetryCount = 0;
      SetCurveDefaults();
      DecodeFormRegisters(data);
      Stop();
      FillForm();
      readSinceKept_ = true;
      Finish(FormRun::Succeeded, dlg.Text(formid::kStatus));
      break;
    default:
      break;
  }
}

void LayoutDlg::EndRead() {
  const Texts& t = ctx_.texts;
  const uint8_t code = FormStep;
  if (code == formstep::kDone) {
    SetStatus(t.sTitleString[kOkText]);
  } else if (code <= 208) {
    SetStatus(t.sGridErrorTable[code - 201]);
  } else {
    SetStatus(t.sTitleString[kFailText]);
  }
  Stop();
  outcome_.code = code;
  Finish(code == formstep::kDone ? FormRun::Succeeded : FormRun::Failed, dlg.Text(formid::kStatus));
}

}  // namespace pel
