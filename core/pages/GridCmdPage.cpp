#include "pages/GridCmdPage.h"

#include "link/ModbusCodec.h"
#include "pages/GridCommandTable.h"
#include "pages/RequestAnswer.h"
#include "shell/MainDlg.h"
#include "ui/MainWindowTemplate.h"

namespace pel {

namespace {

constexpr int kStepText = 1013;  // the "Step:" value
constexpr uint32_t kRepeats = 3;
constexpr int kUserPfLine = 6;

// "Password:" of the text tables, as a button caption: "Password".
std::string PasswordCaption(const Texts& t) {
  std::string caption = t.sTitleString[79];
  while (!caption.empty() && (caption.back() == ':' || caption.back() == ' ')) caption.pop_back();
  return caption;
}

const GridCommand& Row(int index) {
  return kGridCommands[static_cast<size_t>(index)];
}

}  // namespace

void GridCmdPage::OnPoll(MainDlg& dlg) {
  if (dlg.run.RemoteMode != 0) dlg.run.RemoteState = 3;
  while (Step(dlg)) {
  }
}

void GridCmdPage::CopyControls(MainDlg& dlg) {
  dlg.fields.ValueText = dlg.dlg.Text(id::kValueText);
  recall_ = dlg.dlg.Checked(id::kFirstOption);
  for (size_t e = 0; e < points_.size(); ++e)
    points_[e] = dlg.dlg.Text(id::kFirstPointEdit + static_cast<int>(e));
}

void GridCmdPage::ShowPageData(MainDlg& dlg) {
  dlg.ShowFields();
  dlg.dlg.SetChecked(id::kFirstOption, recall_);
  if (row_ == kUserPfLine)
    for (size_t e = 0; e < points_.size(); ++e)
      dlg.dlg.SetText(id::kFirstPointEdit + static_cast<int>(e), points_[e]);
}

bool GridCmdPage::Step(MainDlg& dlg) {
  FrameBuf& frame = dlg.frame;
  RunState& run = dlg.run;
  const Texts& t = dlg.texts;
  const uint8_t address = dlg.SlaveAddress();
  // One request more, or the step's failure path once the repeats are spent.
  auto failed = [&run] { return ++run.RetryCount > kRepeats; };
  auto send = [&](uint16_t reg, uint16_t value, uint8_t next) {
    BuildRequest(frame, address, 6, reg, value);
    run.RetryCount = 0;
    run.PollStep = next;
  };

  switch (run.PollStep.load()) {
    case 1: {
      row_ = dlg.SelectedGridCommand();
      if (row_ < 0) {
        Finish(dlg, step::kInputError);
        return false;
      }
      CopyControls(dlg);
      // The point edits are being read or filled: no typing into them meanwhile.
      if (row_ == kUserPfLine)
        for (int e = 0; e < 8; ++e) dlg.dlg.SetEnabled(id::kFirstPointEdit + e, false);
      if (dlg.dlg.Checked(id::kSecondOption) && Row(row_).readOffered != 0) {
        points_.fill("");
        for (int e = 0; e < 8; ++e) dlg.dlg.SetText(id::kFirstPointEdit + e, "");
        run.PollStep = 5;
        return true;
      }
      dlg.ShowValue(kStepText, t.sTitleString[8]);
      value_ = row_ == kUserPfLine ? ConvertPfCurve(points_)
                                   : ConvertGridEntry(row_, dlg.fields.ValueText, recall_);
      if (value_.result != step::kOk) {
        Finish(dlg, value_.result);
        return false;
      }
      index_ = 0;
      run.PollStep = 10;
      return true;
    }

    // Reading.
    case 5:
      dlg.fields.ValueText.clear();
      dlg.ShowFields();
      BuildRequest(frame, address, 3, Row(row_).firstRegister, Row(row_).registerCount);
      run.RetryCount = 0;
      dlg.ShowValue(kStepText, t.sTitleString[11]);
      run.PollStep = 6;
      return false;
    case 6:
      if (AnswersRead(frame, Row(row_).registerCount)) {
        if (row_ == kUserPfLine) {
          std::array<uint16_t, 8> regs{};
          for (int k = 0; k < 8; ++k) regs[static_cast<size_t>(k)] = AnswerRegister(frame, k);
          points_ = FormatPfCurve(regs);
        } else {
          const uint16_t reg = AnswerRegister(frame, 0);
          dlg.fields.ValueText = FormatGridValue(row_, reg);
          if (row_ == 0) recall_ = (reg >> 8) != 0;
        }
        Finish(dlg, step::kOk);
      } else if (failed()) {
        Finish(dlg, step::kReadFail);
      }
      return false;

    // Writing: unlock. A failed unlock is no error; the command goes on.
    case 10:
      send(kUnlockRegister, 0, 11);
      dlg.ShowValue(kStepText, t.sTitleString[71]);
      return false;
    case 11:
      if (AnswersRequest(frame)) {
        send(kUnlockRegister + 1, code_.Register(0), 12);
        return false;
      }
      run.PollStep = 50;  // no answer to the first one: go on without the unlock
      return true;
    case 12:
      if (AnswersRequest(frame)) {
        send(kUnlockRegister + 2, code_.Register(1), 13);
        return false;
      }
      if (!failed()) return false;
      run.PollStep = 50;
      return true;
    case 13:
      if (AnswersRequest(frame)) {
        send(kUnlockRegister + 3, code_.Register(2), 14);
        return false;
      }
      if (!failed()) return false;
      run.PollStep = 50;
      return true;
    case 14:
      if (!AnswersRequest(frame) && !failed()) return false;
      run.PollStep = 50;
      return true;

    // Recall.
    case 50:
      if (Row(row_).recall != 1) {
        run.PollStep = 100;
        return true;
      }
      send(kRecallRegister, recall_ ? 1 : 0, 51);
      dlg.ShowValue(kStepText, t.sTitleString[72]);
      return false;
    case 51:
      if (AnswersRequest(frame)) {
        run.PollStep = 100;
        return true;
      }
      if (failed()) Finish(dlg, step::kRecallFail);
      return false;

    // Data registers, one write each.
    case 100:
      if (index_ >= value_.count) {
        run.PollStep = 150;
        return true;
      }
      send(static_cast<uint16_t>(Row(row_).firstRegister + index_),
           value_.registers[static_cast<size_t>(index_)], 101);
      dlg.ShowValue(kStepText, t.sTitleString[73]);
      return false;
    case 101:
      if (AnswersRequest(frame)) {
        if (++index_ < value_.count) {
          run.PollStep = 100;
        } else {
          index_ = 0;
          run.PollStep = 150;
        }
        return true;
      }
      if (failed()) Finish(dlg, step::kDataFail);
      return false;

    // PF mode.
    case 150:
      if (Row(row_).pfModeAfter != 1) {
        Finish(dlg, step::kOk);
        return false;
      }
      send(kPfModeRegister, Row(row_).pfMode, 151);
      dlg.ShowValue(kStepText, t.sTitleString[74]);
      return false;
    case 151:
      if (AnswersRequest(frame))
        Finish(dlg, step::kOk);
      else if (failed())
        Finish(dlg, step::kPfModeFail);
      return false;

    default:
      return false;
  }
}

void GridCmdPage::Finish(MainDlg& dlg, uint8_t result) {
  const Texts& t = dlg.texts;
  std::string text;
  if (result == step::kOk)
    text = t.sTitleString[6];
  else if (result == step::kReadFail)
    text = t.sTitleString[7];
  else
    text = t.sGridErrorTable[static_cast<size_t>(result - 201)];
  dlg.ShowValue(kStepText, text);
  dlg.StopPolling();
  dlg.frame.TxLen = 0;
  ShowPageData(dlg);
}

void GridCmdPage::OnStopped(MainDlg& dlg) {
  // Whoever ends the run (the page, Stop, a tab change), the point edits take
  // typing again.
  for (int e = 0; e < 8; ++e) dlg.dlg.SetEnabled(id::kFirstPointEdit + e, true);
}

void GridCmdPage::ShowCodeButton(MainDlg& dlg) {
  // Button 1002 sits where the curve's second point is captioned, so it
  // gives way while the curve's point edits are shown.
  dlg.dlg.SetVisible(id::kPageButton, dlg.SelectedGridCommand() != kUserPfLine);
}

void GridCmdPage::OnLayout(MainDlg& dlg) {
  OnStopped(dlg);
  // Button 1001 already reads "Set": this one says what it sets.
  dlg.dlg.SetText(id::kPageButton, PasswordCaption(dlg.texts));
  ShowCodeButton(dlg);
}

void GridCmdPage::OnListSelection(MainDlg& dlg, int listId) {
  if (listId == id::kGridCmdList) ShowCodeButton(dlg);
}

void GridCmdPage::OnPageButton(MainDlg& dlg) {
  // The code in use must not change under a command that is sending it.
  if (dlg.run.PollStep != 0) return;
  std::string entry;
  if (!dlg.ui().AskSecret(dlg.texts.sTitleString[79], entry)) return;
  const bool taken = code_.Set(entry);
  WipeSecret(entry.data(), entry.size());
  if (!taken)
    dlg.ui().ShowMessage(
        {dlg.texts.sGridErrorTable[1], dlg.texts.sTitleString[60], MessageIcon::Warning, ""});
}

}  // namespace pel
