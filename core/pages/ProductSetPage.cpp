#include "pages/ProductSetPage.h"

#include "link/ModbusCodec.h"
#include "pages/ServiceFrames.h"
#include "shell/MainDlg.h"
#include "ui/MainWindowTemplate.h"

namespace pel {
namespace {

// Value controls of the page.
constexpr int kInputNo = 1011;
constexpr int kRealNo = 1013;
constexpr int kSetState = 1015;
constexpr int kInputModule = 1019;
constexpr int kRealModule = 1021;

constexpr uint8_t kReadHolding = 3;
constexpr uint8_t kWriteSingle = 6;
constexpr uint16_t kSerialRegister = 23;  // 23..27
constexpr int kSerialRegisterCount = 5;
constexpr uint16_t kModelRegister = 28;  // 28, 29

constexpr uint32_t kRepeats = 5;
constexpr uint32_t kWriteRepeats = 3;

// Text titles used by the page.
constexpr int kSetting = 8;
constexpr int kProductSetOk = 14;
constexpr int kNoTooLong = 15;
constexpr int kNoSetOk = 16;
constexpr int kNoSetFail = 17;
constexpr int kNoCheckOk = 18;
constexpr int kNoCheckFail = 19;
constexpr int kModeTypeWrong = 20;
constexpr int kModeSetOk = 21;
constexpr int kModeSetFail = 22;
constexpr int kModeCheckFail = 24;

std::string UpToNul(const std::string& s) {
  return s.substr(0, s.find('\0'));
}

// The answer carries the function code of the request and a correct CRC.
bool AnswerToRequest(const FrameBuf& f) {
  return f.RxBuf()[1] == f.TxBuf()[1] && CheckAnswer(f);
}

std::string RegisterChars(const FrameBuf& f, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += static_cast<char>(f.RxBuf()[3 + i]);
  return text;
}

}  // namespace

void ProductSetPage::OnLayout(MainDlg&) {
  counterMode_ = false;
}

void ProductSetPage::OnPageButton(MainDlg& dlg) {
  counterMode_ = !counterMode_;
  dlg.dlg.SetText(id::kPageButton, dlg.texts.sTitleString[counterMode_ ? 0 : 1]);
}

void ProductSetPage::CopyEntries(MainDlg& dlg) {
  serialEntry_ = dlg.fields.ValueText;
  modelEntry_ = dlg.fields.SecondText;
}

void ProductSetPage::End(MainDlg& dlg, bool success, int titleIndex) {
  dlg.ShowValue(kSetState, dlg.texts.sTitleString[static_cast<size_t>(titleIndex)]);
  dlg.dlg.SetIcon(id::kPageIcon, success ? icon::kGreenLight : icon::kRedLight);
  dlg.StopPolling();
  dlg.frame.TxLen = 0;
  dlg.ShowFields();
}

bool ProductSetPage::RunStep(MainDlg& dlg) {
  RunState& run = dlg.run;
  FrameBuf& f = dlg.frame;
  const Texts& t = dlg.texts;
  const uint8_t address = dlg.SlaveAddress();
  auto next = [&](uint8_t step) {
    run.PollStep = step;
    run.RetryCount = 0;
  };

  switch (run.PollStep) {
    case 1:  // which protocol: the Modbus version
      dlg.dlg.SetIcon(id::kPageIcon, icon::kPurpleLight);
      BuildRequest(f, address, kReadHolding, kModbusVersionRegister, 1);
      next(kAwaitVersion);
      return false;

    case kAwaitVersion:
      if (CheckAnswer(f)) {
        modbus_ = AnswerRegister(f, 0) >= kFirstModbusWriteVersion;
      } else if (++run.RetryCount < 2) {
        return false;  // once more
      } else {
        modbus_ = false;  // no answer: an older inverter
      }
      run.PollStep = kSerialStage;
      return true;

    case kSerialStage: {
      CopyEntries(dlg);
      std::optional<std::string> serial;
      if (counterMode_) {
        ++dlg.fields.NumberField;
        dlg.dlg.SetText(id::kNumberField, std::to_string(dlg.fields.NumberField));
        serial = CounterSerial(serialEntry_, dlg.fields.NumberField);
      } else if (serialEntry_.empty()) {
        dlg.ShowValue(kSetState, t.sTitleString[kSetting]);
        dlg.ShowValue(kInputNo, "");
        dlg.ShowValue(kRealNo, "");
        run.PollStep = kModelStage;
        return true;
      } else {
        serial = PadSerial(serialEntry_);
      }
      if (!serial) {
        End(dlg, false, kNoTooLong);
        return false;
      }
      serial_ = *serial;
      dlg.ShowValue(kInputNo, serial_);
      dlg.ShowValue(kSetState, t.sTitleString[kSetting]);
      dlg.dlg.SetIcon(id::kPageIcon, icon::kPurpleLight);
      index_ = 0;
      run.PollStep = modbus_ ? kWriteSerialRegister : kSendSerial;
      return true;
    }

    case kSendSerial:
      BuildWriteSerial(f, serial_);
      next(kAwaitSerialAck);
      return false;

    case kAwaitSerialAck:
      if (ServiceAcknowledged(f)) {
        dlg.ShowValue(kSetState, t.sTitleString[kNoSetOk]);
        BuildReadSerial(f);
        next(kAwaitSerialRead);
      } else if (++run.RetryCount > kRepeats) {
        End(dlg, false, kNoSetFail);
      }
      return false;

    case kAwaitSerialRead: {
      const std::string read = ServiceSerialAnswer(f);
      if (read == serial_) {
        dlg.ShowValue(kSetState, t.sTitleString[kNoCheckOk]);
        dlg.ShowValue(kRealNo, read);
        run.PollStep = kModelStage;
        return true;
      }
      if (++run.RetryCount > kRepeats) {
        dlg.ShowValue(kRealNo, UpToNul(read));
        End(dlg, false, kNoCheckFail);
      }
      return false;
    }

    case kWriteSerialRegister: {
      const size_t i = static_cast<size_t>(index_) * 2;
      const uint16_t pair = static_cast<uint16_t>(static_cast<uint8_t>(serial_[i]) << 8 |
                                                  static_cast<uint8_t>(serial_[i + 1]));
      BuildRequest(f, address, kWriteSingle, static_cast<uint16_t>(kSerialRegister + index_), pair);
      next(kAwaitSerialRegister);
      return false;
    }

    case kAwaitSerialRegister:
      if (AnswerToRequest(f)) {
        if (++index_ < kSerialRegisterCount) {
          run.PollStep = kWriteSerialRegister;
          return true;
        }
        dlg.ShowValue(kSetState, t.sTitleString[kNoSetOk]);
        BuildRequest(f, address, kReadHolding, kSerialRegister, kSerialRegisterCount);
        next(kAwaitSerialRegisters);
      } else if (++run.RetryCount > kWriteRepeats) {
        End(dlg, false, kNoSetFail);
      }
      return false;

    case kAwaitSerialRegisters: {
      const std::string read = RegisterChars(f, static_cast<int>(kSerialLength));
      if (read == serial_ && CheckAnswer(f)) {
        dlg.ShowValue(kSetState, t.sTitleString[kNoCheckOk]);
        dlg.ShowValue(kRealNo, read);
        run.PollStep = kModelStage;
        return true;
      }
      if (++run.RetryCount > kRepeats) {
        dlg.ShowValue(kRealNo, UpToNul(read));
        End(dlg, false, kNoCheckFail);
      }
      return false;
    }

    case kModelStage: {
      CopyEntries(dlg);
      dlg.ShowValue(kSetState, t.sTitleString[kSetting]);
      dlg.ShowValue(kInputModule, modelEntry_);
      if (modelEntry_.empty()) {
        End(dlg, true, kProductSetOk);
        return false;
      }
      const std::optional<ModelWords> words = ParseModelCode(modelEntry_);
      if (!words) {
        End(dlg, false, kModeTypeWrong);
        return false;
      }
      model_ = *words;
      if (modbus_) {
        index_ = model_.both ? 0 : 1;
        run.PollStep = kWriteModelRegister;
      } else {
        run.PollStep = model_.both ? kSendModelWord0 : kSendModelWord1;
      }
      return true;
    }

    case kSendModelWord0:
      BuildWriteModelWord(f, 0, model_.word[0]);
      next(kAwaitModelWord0Ack);
      return false;

    case kAwaitModelWord0Ack:
      if (ServiceAcknowledged(f)) {
        run.PollStep = kSendModelWord1;
        return true;
      }
      if (++run.RetryCount > kRepeats) End(dlg, false, kModeSetFail);
      return false;

    case kSendModelWord1:
      BuildWriteModelWord(f, 1, model_.word[1]);
      next(kAwaitModelWord1Ack);
      return false;

    case kAwaitModelWord1Ack:
      if (ServiceAcknowledged(f)) {
        dlg.ShowValue(kSetState, t.sTitleString[kModeSetOk]);
        BuildReadModel(f);
        next(kAwaitModelRead);
      } else if (++run.RetryCount > kRepeats) {
        End(dlg, false, kModeSetFail);
      }
      return false;

    case kAwaitModelRead: {
      const std::string read = ModelReadBackText(modelEntry_, ServiceModelWordAnswer(f));
      dlg.ShowValue(kRealModule, read);
      if (read == modelEntry_) {
        End(dlg, true, kProductSetOk);
      } else if (++run.RetryCount > kRepeats) {
        End(dlg, false, kModeCheckFail);
      }
      return false;
    }

    case kWriteModelRegister:
      BuildRequest(f, address, kWriteSingle, static_cast<uint16_t>(kModelRegister + index_),
                   model_.word[static_cast<size_t>(index_)]);
      next(kAwaitModelRegister);
      return false;

    case kAwaitModelRegister:
      if (AnswerToRequest(f)) {
        if (index_ == 0) {
          index_ = 1;
          run.PollStep = kWriteModelRegister;
          return true;
        }
        dlg.ShowValue(kSetState, t.sTitleString[kModeSetOk]);
        BuildRequest(f, address, kReadHolding, kModelRegister, 2);
        next(kAwaitModelRegisters);
      } else if (++run.RetryCount > kWriteRepeats) {
        End(dlg, false, kModeSetFail);
      }
      return false;

    case kAwaitModelRegisters: {
      const std::string read = ModelReadBackText(modelEntry_, AnswerRegister(f, 1));
      dlg.ShowValue(kRealModule, read);
      if (CheckAnswer(f) && read == modelEntry_) {
        End(dlg, true, kProductSetOk);
      } else if (++run.RetryCount > kRepeats) {
        End(dlg, false, kModeCheckFail);
      }
      return false;
    }

    default:
      return false;
  }
}

void ProductSetPage::OnPoll(MainDlg& dlg) {
  while (RunStep(dlg)) {
  }
}

}  // namespace pel
