/*
 * Writes a serial number and then a model code to the inverter, reading each back to check it.
 * RunStep is a state machine: it first asks for the Modbus version, which decides whether both
 * stages use register writes or the older service frames. Either stage is passed over when its
 * entry is empty, except that counter mode still makes a serial number. modbus_, serial_, model_
 * and index_ hold the run's state between ticks, and End closes the run with a text, a light and a
 * report.
 */
#include "pages/ProductSetPage.h"

#include "link/ModbusCodec.h"
#include "link/ModbusFunction.h"
#include "pages/ServiceFrames.h"
#include "ui/MainWindowTemplate.h"

namespace pel {
namespace {

constexpr uint16_t kSerialRegister = 23;  // 23..27
constexpr int kSerialRegisterCount = 5;
constexpr uint16_t kModelRegister = 28;  // 28, 29

// Counts are raised before they are compared, so a step with this limit fails on the sixth miss,
// and one with the limit below on the fourth.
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
  // Without a NUL, find gives npos and substr returns the whole string.
  return s.substr(0, s.find('\0'));
}

// The answer carries the function code of the request and a correct CRC.
bool AnswerToRequest(const FrameBuf& f) {
  return f.RxBuf()[1] == f.TxBuf()[1] && CheckAnswer(f);
}

// Copies the data bytes after address, function code and byte count without checking them, so the
// caller must also ask CheckAnswer.
std::string RegisterChars(const FrameBuf& f, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += static_cast<char>(f.RxBuf()[3 + i]);
  return text;
}

}  // namespace

void ProductSetPage::OnLayout(PageContext& ctx) {
  // Both entries start empty and shown: the serial number and the model code.
  ctx.fields.SecondText.clear();
  ctx.SetVisible(kModelEdit, true);
  ctx.SetVisible(kSerialEdit, true);
  counterMode_ = false;
}

void ProductSetPage::OnPageButton(PageContext& ctx) {
  counterMode_ = !counterMode_;
  // Title 0 is the button's text while counter mode is on, title 1 while it is off.
  ctx.SetText(kCounterButton, ctx.texts.sTitleString[counterMode_ ? 0 : 1]);
}

void ProductSetPage::CopyEntries(PageContext& ctx) {
  serialEntry_ = ctx.fields.ValueText;
  // The inverter keeps the model code in upper case and reads it back so.
  modelEntry_ = ctx.fields.SecondText;
  // Parsing and checking both need capitals: ModelDigit refuses a to f, and the read-back text is
  // printed with %X.
  for (char& c : modelEntry_)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
}

void ProductSetPage::End(PageContext& ctx, bool success, int titleIndex) {
  End(ctx, success, ctx.texts.sTitleString[static_cast<size_t>(titleIndex)]);
}

void ProductSetPage::End(PageContext& ctx, bool success, const std::string& text) {
  ctx.ShowValue(kSetState, text);
  Report(success, 0, text);
  ctx.SetIcon(kStateIcon, success ? icon::kGreenLight : icon::kRedLight);
  ctx.StopPolling();
  // Clearing the length leaves no request behind once polling has stopped.
  ctx.frame.TxLen = 0;
  ctx.ShowFields();
}

bool ProductSetPage::RunStep(PageContext& ctx) {
  PollCycle& cycle = ctx.cycle;
  FrameBuf& f = ctx.frame;
  const Texts& t = ctx.texts;
  const uint8_t address = ctx.SlaveAddress();
  // Used when a request has just been built, to wait for its answer with a fresh retry count.
  // Steps that go on in the same tick set PollStep directly, and the step they reach builds its
  // own request.
  auto next = [&](uint8_t step) {
    cycle.PollStep = step;
    cycle.RetryCount = 0;
  };

  switch (cycle.PollStep) {
    case 1:  // which protocol: the Modbus version
      ctx.SetIcon(kStateIcon, icon::kPurpleLight);
      BuildRequest(f, address, fn::kReadHolding, kModbusVersionRegister, 1);
      next(kAwaitVersion);
      return false;

    case kAwaitVersion:
      if (CheckAnswer(f)) {
        // The protocol is settled once here and used by both the serial and the model stage.
        modbus_ = AnswerRegister(f, 0) >= kFirstModbusWriteVersion;
      } else if (++cycle.RetryCount < 2) {
        return false;  // once more
      } else {
        modbus_ = false;  // no answer: an older inverter
      }
      cycle.PollStep = kSerialStage;
      return true;

    case kSerialStage: {
      CopyEntries(ctx);
      std::optional<std::string> serial;
      // Tested before the counter moves, so an entry refused here does not use up a number.
      if (!SerialEntryPrintable(serialEntry_)) {
        End(ctx, false, t.sGridErrorTable[0]);  // "Input Data Error": nothing written
        return false;
      }
      // Counter mode is asked first, so an empty entry still gives a serial number: counter 42
      // alone becomes "0000000042".
      if (counterMode_) {
        // The counter goes up before use: a field showing 41 gives a serial number ending in 42,
        // and the edit shows 42 as well.
        ++ctx.fields.NumberField;
        ctx.SetText(kCounterEdit, std::to_string(ctx.fields.NumberField));
        serial = CounterSerial(serialEntry_, ctx.fields.NumberField);
      } else if (serialEntry_.empty()) {
        ctx.ShowValue(kSetState, t.sTitleString[kSetting]);
        ctx.ShowValue(kInputNo, "");
        ctx.ShowValue(kRealNo, "");
        cycle.PollStep = kModelStage;
        return true;
      } else {
        serial = PadSerial(serialEntry_);
      }
      if (!serial) {
        End(ctx, false, kNoTooLong);
        return false;
      }
      serial_ = *serial;
      ctx.ShowValue(kInputNo, serial_);
      ctx.ShowValue(kSetState, t.sTitleString[kSetting]);
      ctx.SetIcon(kStateIcon, icon::kPurpleLight);
      // Only the register path counts with index_; the service frame carries the whole serial
      // number at once.
      index_ = 0;
      cycle.PollStep = modbus_ ? kWriteSerialRegister : kSendSerial;
      return true;
    }

    case kSendSerial:
      BuildWriteSerial(f, serial_);
      next(kAwaitSerialAck);
      return false;

    case kAwaitSerialAck:
      if (ServiceAcknowledged(f)) {
        ctx.ShowValue(kSetState, t.sTitleString[kNoSetOk]);
        // The acknowledgement only confirms the write; the number is read back and compared before
        // the model stage may start.
        BuildReadSerial(f);
        next(kAwaitSerialRead);
      } else if (++cycle.RetryCount > kRepeats) {
        End(ctx, false, kNoSetFail);
      }
      return false;

    case kAwaitSerialRead: {
      const std::string read = ServiceSerialAnswer(f);
      if (read == serial_) {
        ctx.ShowValue(kSetState, t.sTitleString[kNoCheckOk]);
        ctx.ShowValue(kRealNo, read);
        cycle.PollStep = kModelStage;
        return true;
      }
      // A different serial number is treated like a missing answer and polled again; what was read
      // is shown only when the tries run out.
      if (++cycle.RetryCount > kRepeats) {
        ctx.ShowValue(kRealNo, UpToNul(read));
        End(ctx, false, kNoCheckFail);
      }
      return false;
    }

    case kWriteSerialRegister: {
      // Two characters go into each register, the first in the high byte: "AB" becomes 0x4142.
      // serial_ is ten characters long here, so indexes 0 to 4 cover it exactly, in registers 23
      // to 27.
      const size_t i = static_cast<size_t>(index_) * 2;
      const uint16_t pair = static_cast<uint16_t>(static_cast<uint8_t>(serial_[i]) << 8 |
                                                  static_cast<uint8_t>(serial_[i + 1]));
      BuildRequest(f, address, fn::kWriteSingle, static_cast<uint16_t>(kSerialRegister + index_),
                   pair);
      next(kAwaitSerialRegister);
      return false;
    }

    case kAwaitSerialRegister:
      if (AnswerToRequest(f)) {
        if (++index_ < kSerialRegisterCount) {
          // The next register is sent in this same tick, and next() then restarts the retry count
          // for it.
          cycle.PollStep = kWriteSerialRegister;
          return true;
        }
        ctx.ShowValue(kSetState, t.sTitleString[kNoSetOk]);
        BuildRequest(f, address, fn::kReadHolding, kSerialRegister, kSerialRegisterCount);
        next(kAwaitSerialRegisters);
      } else if (++cycle.RetryCount > kWriteRepeats) {
        End(ctx, false, kNoSetFail);
      }
      return false;

    case kAwaitSerialRegisters: {
      const std::string read = RegisterChars(f, static_cast<int>(kSerialLength));
      // Matching text is not enough; the answer must pass CheckAnswer too. Otherwise this poll
      // counts as a miss.
      if (read == serial_ && CheckAnswer(f)) {
        ctx.ShowValue(kSetState, t.sTitleString[kNoCheckOk]);
        ctx.ShowValue(kRealNo, read);
        cycle.PollStep = kModelStage;
        return true;
      }
      if (++cycle.RetryCount > kRepeats) {
        ctx.ShowValue(kRealNo, UpToNul(read));
        End(ctx, false, kNoCheckFail);
      }
      return false;
    }

    case kModelStage: {
      // The entries are taken again, because the serial stage may have lasted many ticks.
      CopyEntries(ctx);
      ctx.ShowValue(kSetState, t.sTitleString[kSetting]);
      ctx.ShowValue(kInputModule, modelEntry_);
      // By now the serial number has been checked or passed over, so an empty model entry ends the
      // run as a success.
      if (modelEntry_.empty()) {
        End(ctx, true, kProductSetOk);
        return false;
      }
      const std::optional<ModelWords> words = ParseModelCode(modelEntry_);
      if (!words) {
        End(ctx, false, kModeTypeWrong);
        return false;
      }
      model_ = *words;
      if (modbus_) {
        // An entry of 8 characters holds word 1 only: writing starts at index 1, register 29, and
        // register 28 is left untouched. With 16 characters both are written, 28 first.
        index_ = model_.both ? 0 : 1;
        cycle.PollStep = kWriteModelRegister;
      } else {
        cycle.PollStep = model_.both ? kSendModelWord0 : kSendModelWord1;
      }
      return true;
    }

    case kSendModelWord0:
      BuildWriteModelWord(f, 0, model_.word[0]);
      next(kAwaitModelWord0Ack);
      return false;

    case kAwaitModelWord0Ack:
      if (ServiceAcknowledged(f)) {
        // Word 1 follows in the same tick; the read-back waits until both words are acknowledged.
        cycle.PollStep = kSendModelWord1;
        return true;
      }
      if (++cycle.RetryCount > kRepeats) End(ctx, false, kModeSetFail);
      return false;

    case kSendModelWord1:
      BuildWriteModelWord(f, 1, model_.word[1]);
      next(kAwaitModelWord1Ack);
      return false;

    case kAwaitModelWord1Ack:
      if (ServiceAcknowledged(f)) {
        ctx.ShowValue(kSetState, t.sTitleString[kModeSetOk]);
        BuildReadModel(f);
        next(kAwaitModelRead);
      } else if (++cycle.RetryCount > kRepeats) {
        End(ctx, false, kModeSetFail);
      }
      return false;

    case kAwaitModelRead: {
      // The text is rebuilt with the letters P, U, M and S, so the last eight characters of the
      // entry must carry those letters for the check to match, although parsing does not look at
      // them.
      const std::string read = ModelReadBackText(modelEntry_, ServiceModelWordAnswer(f));
      ctx.ShowValue(kRealModule, read);
      if (read == modelEntry_) {
        End(ctx, true, kProductSetOk);
      } else if (++cycle.RetryCount > kRepeats) {
        End(ctx, false, kModeCheckFail);
      }
      return false;
    }

    case kWriteModelRegister:
      BuildRequest(f, address, fn::kWriteSingle, static_cast<uint16_t>(kModelRegister + index_),
                   model_.word[static_cast<size_t>(index_)]);
      next(kAwaitModelRegister);
      return false;

    case kAwaitModelRegister:
      if (AnswerToRequest(f)) {
        // index_ 0 occurs only when both words are written; an 8 character entry starts at 1 and
        // goes straight to the read-back.
        if (index_ == 0) {
          index_ = 1;
          cycle.PollStep = kWriteModelRegister;
          return true;
        }
        ctx.ShowValue(kSetState, t.sTitleString[kModeSetOk]);
        // Both registers are read even if only word 1 was written, so word 1 is at position 1 of
        // the answer in either case.
        BuildRequest(f, address, fn::kReadHolding, kModelRegister, 2);
        next(kAwaitModelRegisters);
      } else if (++cycle.RetryCount > kWriteRepeats) {
        End(ctx, false, kModeSetFail);
      }
      return false;

    case kAwaitModelRegisters: {
      const std::string read = ModelReadBackText(modelEntry_, AnswerRegister(f, 1));
      // Shown on every poll, before the answer is judged, so the text may change until the check
      // passes.
      ctx.ShowValue(kRealModule, read);
      if (CheckAnswer(f) && read == modelEntry_) {
        End(ctx, true, kProductSetOk);
      } else if (++cycle.RetryCount > kRepeats) {
        End(ctx, false, kModeCheckFail);
      }
      return false;
    }

    default:
      return false;
  }
}

void ProductSetPage::OnPoll(PageContext& ctx) {
  // A step returning true has sent nothing and wants the next one run now; false waits for the
  // next tick or ends the run.
  while (RunStep(ctx)) {
  }
}

void ProductSetPage::Enter(PageContext& ctx, const Entry& entry) const {
  // Only fills the two edits; the run takes the values from the page fields in CopyEntries.
  ctx.SetText(kSerialEdit, entry.serial);
  ctx.SetText(kModelEdit, entry.model);
}

}  // namespace pel
