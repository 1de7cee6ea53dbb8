#include "pages/ParameterPage.h"

#include <string>

#include "link/ModbusCodec.h"
#include "pages/ParameterTable.h"
#include "pages/RequestAnswer.h"
#include "shell/MainDlg.h"
#include "ui/MainWindowTemplate.h"

namespace pel {

namespace {
constexpr int kResult = 1013;  // the "Set Result:" value
constexpr uint32_t kRepeats = 3;
}  // namespace

void ParameterPage::OnPoll(MainDlg& dlg) {
  if (dlg.run.RemoteMode != 0) dlg.run.RemoteState = 3;
  while (Step(dlg)) {
  }
}

bool ParameterPage::Step(MainDlg& dlg) {
  FrameBuf& frame = dlg.frame;
  RunState& run = dlg.run;
  const Texts& t = dlg.texts;
  switch (run.PollStep.load()) {
    case 1: {
      row_ = dlg.SelectedParameter();
      if (row_ < 0) {
        Finish(dlg, step::kInputError);
        return false;
      }
      dlg.fields.ValueText = dlg.dlg.Text(id::kValueText);
      const bool read = dlg.dlg.Checked(id::kSecondOption) && row_ != kParamTotalEnergy;
      run.PollStep = read ? 5 : 10;
      return true;
    }
    case 5: {
      const ParameterRow& row = kParameters[static_cast<size_t>(row_)];
      dlg.fields.ValueText.clear();
      BuildRequest(frame, dlg.SlaveAddress(), 3, row.firstRegister, row.registerCount);
      run.RetryCount = 0;
      dlg.ShowValue(kResult, t.sTitleString[11]);
      dlg.ShowFields();
      run.PollStep = 6;
      return false;
    }
    case 6: {
      const ParameterRow& row = kParameters[static_cast<size_t>(row_)];
      if (AnswersRead(frame, row.registerCount)) {
        dlg.fields.ValueText = FormatParameterValue(row, frame.RxBuf() + 3, 2 * row.registerCount);
        Finish(dlg, step::kOk);
      } else if (++run.RetryCount > kRepeats) {
        Finish(dlg, step::kReadFail);
      }
      return false;
    }
    case 10: {
      dlg.ShowValue(kResult, t.sTitleString[8]);
      value_ = ConvertParameterEntry(kParameters[static_cast<size_t>(row_)], dlg.fields.ValueText,
                                     dlg.clock().Now());
      dlg.fields.ValueText = value_.text;
      if (value_.result != step::kOk) {
        Finish(dlg, value_.result);
        return false;
      }
      index_ = 0;
      broadcastDone_ = false;
      run.PollStep = 150;
      return true;
    }
    case 150: {
      const ParameterRow& row = kParameters[static_cast<size_t>(row_)];
      BuildRequest(frame, dlg.SlaveAddress(), 6, static_cast<uint16_t>(row.firstRegister + index_),
                   value_.registers[static_cast<size_t>(index_)]);
      run.RetryCount = 0;
      run.PollStep = 151;
      return false;
    }
    case 151: {
      // Address 0 is the broadcast address, which no inverter answers: the
      // write of a new address to it counts as done.
      const bool broadcast = row_ == kParamComAddr && dlg.SlaveAddress() == 0 && !broadcastDone_;
      if (broadcast || AnswersRequest(frame)) {
        if (++index_ < value_.count) {
          run.PollStep = 150;
          return true;
        }
        if (broadcast) {
          // Follow the inverter to its new address and write once more there,
          // where the answer tells whether the change took.
          dlg.settings.InvAddr = value_.registers[0];
          dlg.dlg.SetText(id::kInvAddr, std::to_string(dlg.settings.InvAddr));
          index_ = 0;
          broadcastDone_ = true;
          run.PollStep = 150;
          return true;
        }
        Finish(dlg, step::kOk);
      } else if (++run.RetryCount > kRepeats) {
        Finish(dlg, step::kDataFail);
      }
      return false;
    }
    default:
      return false;
  }
}

void ParameterPage::Finish(MainDlg& dlg, uint8_t result) {
  const Texts& t = dlg.texts;
  dlg.ShowValue(kResult, result == step::kOk
                             ? t.sTitleString[6]
                             : t.sGridErrorTable[static_cast<size_t>(result - 201)]);
  dlg.StopPolling();
  dlg.frame.TxLen = 0;
  dlg.ShowFields();
}

}  // namespace pel
