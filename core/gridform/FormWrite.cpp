// The form's write sequence: the two reads, the preparation, then the recall
// register, the enable selections, the mode, the fields and "6kW System",
// one register per tick, each acknowledged before the next.

#include <algorithm>
#include <cmath>
#include <vector>

#include "gridform/FieldMap.h"
#include "gridform/FormDecode.h"
#include "gridform/LayoutDlg.h"
#include "gridform/WritePreparation.h"
#include "link/ModbusCodec.h"
#include "link/ModbusFunction.h"
#include "text/FillIn.h"
#include "text/Format.h"
#include "text/ValueConversion.h"

namespace pel {
namespace {
// Texts of sTitleString this unit shows.
constexpr size_t kSettingText = 8;   // "Setting..."
constexpr size_t kSetOkText = 9;     // "Set OK"
constexpr size_t kSetFailText = 10;  // "Set Fail"

constexpr uint16_t kBlock = 45;
constexpr uint32_t kReadRetries = 5;
constexpr uint32_t kRecallRetries = 3;
constexpr uint32_t kWriteRetries = 5;
constexpr uint32_t kFallbackRetries = 10;  // the start point's second register gets its own tries
constexpr int kFirmwareTagByte = 51;
constexpr uint16_t kRecall = 2;
constexpr uint16_t kModeRegister = 99;
constexpr uint16_t kSixKwRegister = 116;
constexpr uint16_t kStartPointFallback = 134;  // where model 101 keeps the derating start point
constexpr int kStartPointField = 44;
constexpr uint8_t kLastEnable = 10;
constexpr uint8_t kLastField = 49;
constexpr uint8_t kLastSixKw = 1;

// Registers of the enable selections at list positions 7..10, and the
// PrintText captions of their lists.
constexpr uint16_t kEnableRegister[11] = {0, 0, 0, 0, 0, 0, 0, 107, 117, 1, 98};
constexpr size_t kEnableCaption[11] = {0, 0, 0, 0, 0, 0, 0, 38, 39, 41, 56};
constexpr size_t kModeCaption = 11;     // PrintView: "Reactive power settings"
constexpr size_t kSixKwCaption = 31;    // PrintView: "6kW System"
constexpr uint8_t kReadBackBlocks = 4;  // registers 0..179

// Whether a register read back holds the setting written. The enables live
// in the low byte (the form reads them so), and the narrow band counts any
// value above 0 as on.
bool SameSetting(uint16_t reg, uint16_t read, uint16_t sent) {
  if (reg == 1 || reg == 107 || reg == 117) return (read & 0xFF) == (sent & 0xFF);
  if (reg == 98) return (read > 0) == (sent > 0);
  return read == sent;
}

bool IsPfField(int field) {
  return (field >= 8 && field <= 11) || field == 34;
}

// Fields a "CS17" firmware has no register for: skipped when unanswered.
bool SkippedOnCs17(int field) {
  return field == 12 || field == 14 || field == 20;
}

// A field as the user finds it on the form: its caption, or its number for
// the few without one.
std::string FieldName(const Texts& texts, int field) {
  const std::string caption = FieldCaption(texts, field);
  return caption.empty() ? Format("#%d", field) : caption;
}

// The register value of a prepared value: truncated toward zero, modulo 65536.
uint16_t RegisterValue(float v) {
  if (!std::isfinite(v)) return 0;
  return static_cast<uint16_t>(static_cast<int64_t>(v) & 0xFFFF);
}

}  // namespace

void LayoutDlg::FormWrite() {
  FormWriteStep();
  FormWriteState& w = ctx_.keep.write;
  const std::string& setting = ctx_.texts.sTitleString[kSettingText];
  SetStatus(w.WriteIndex % 2 == 1 ? setting : setting + "...");
  if (FormStep >= formstep::kDone) EndWrite();
}

void LayoutDlg::FormWriteStep() {
  FrameBuf& f = cycle_.frame();
  FormWriteState& w = ctx_.keep.write;
  auto take = [&](int first) {
    for (int k = 0; k < kBlock; ++k)
      data.FormRegs[static_cast<size_t>(first + k)] = AnswerRegister(f, k);
  };
  for (;;) {  // a step that says "now" runs the next one within this tick
    switch (FormStep) {
      case 1:
        Request(fn::kReadHolding, 0, kBlock);
        FormStep = 2;
        RetryCount = 0;
        w.WriteIndex = 0;
        return;
      case 2:
        if (!ReadAnswered()) return Retry(kReadRetries, formstep::kReadFail);
        take(0);
        Request(fn::kReadHolding, kBlock, kBlock);
        FormStep = 3;
        RetryCount = 0;
        return;
      case 3:
        if (!ReadAnswered()) return Retry(kReadRetries, formstep::kReadFail);
        take(kBlock);
        data.FirmwareTag = FirmwareTagOf(f.RxBuf() + kFirmwareTagByte);
        Prepare();
        return;
      case 51:
        if (!WriteAnswered()) return Retry(kRecallRetries, formstep::kDataFail);
        FormStep = 60;
        RetryCount = 0;
        w.WriteIndex = 0;
        continue;
      case 60: {
        uint8_t k = w.WriteIndex;
        while (k <= kLastEnable && !w.EnableWrite[k]) ++k;
        w.WriteIndex = k;
        if (k <= kLastEnable) {
          Request(fn::kWriteSingle, kEnableRegister[k], RegisterValue(w.EnableValue[k]));
          FormStep = 61;
          RetryCount = 0;
          return;
        }
        FormStep = 80;
        w.WriteIndex = 0;
        RetryCount = 0;
        continue;
      }
      case 61:
        if (!WriteAnswered()) return Retry(kWriteRetries, formstep::kDataFail);
        Acknowledged(-1, ctx_.texts.PrintText[kEnableCaption[w.WriteIndex]]);
        FormStep = 60;
        ++w.WriteIndex;
        RetryCount = 0;
        continue;
      case 80:
        Request(fn::kWriteSingle, kModeRegister, w.PfModeToWrite);
        FormStep = 81;
        RetryCount = 0;
        if (data.ModelCode == 101 || data.ModelCode == 202) {
          // These units keep their mode by themselves.
          f.TxLen = 0;
          FormStep = 90;
          continue;
        }
        return;
      case 81:
        if (!WriteAnswered()) return Retry(kWriteRetries, formstep::kDataFail);
        Acknowledged(-1, ctx_.texts.PrintView[kModeCaption]);
        w.WriteIndex = 0;
        FormStep = 90;
        RetryCount = 0;
        continue;
      case 90: {
        uint8_t i = w.WriteIndex;
        while (i <= kLastField && !w.FieldWrite[i]) ++i;
        w.WriteIndex = i;
        if (i <= kLastField) {
          const int reg = FieldRegister(i, data.ModelCode);
          Request(fn::kWriteSingle, static_cast<uint16_t>(reg), RegisterValue(w.FieldValue[i]));
          FormStep = 91;
          RetryCount = 0;
          return;
        }
        FormStep = 100;
        w.WriteIndex = 0;
        RetryCount = 0;
        continue;
      }
      case 91: {
        if (WriteAnswered()) {
          Acknowledged(w.WriteIndex, FieldName(ctx_.texts, w.WriteIndex));
          FormStep = 90;
          ++w.WriteIndex;
          RetryCount = 0;
          continue;
        }
        ++RetryCount;
        f.TxLen = 8;
        if (RetryCount <= kWriteRetries) return;
        const int field = w.WriteIndex;
        if (data.ModelCode == 101 && field == kStartPointField) {
          Request(fn::kWriteSingle, kStartPointFallback,
                  RegisterValue(w.FieldValue[kStartPointField]));
          if (RetryCount > kFallbackRetries) {
            FormStep = formstep::kDataFail;
            f.TxLen = 0;
          }
          return;
        }
        if (data.FirmwareTag == "CS17" && SkippedOnCs17(field)) {
          // The rest is still written, but the write cannot end in "Set OK"
          // when a change of the user's was left out.
          const auto at = static_cast<size_t>(field);
          if (skippedField_ < 0 && data.FieldText[at] != data.SavedFieldText[at])
            skippedField_ = field;
          ++w.WriteIndex;
          FormStep = 90;
          RetryCount = 0;
          continue;
        }
        FormStep = formstep::kDataFail;
        f.TxLen = 0;
        return;
      }
      case 100: {
        uint8_t k = w.WriteIndex;
        while (k <= kLastSixKw && !w.SixKwWrite[k]) ++k;
        w.WriteIndex = k;
        if (k <= kLastSixKw) {
          Request(fn::kWriteSingle, kSixKwRegister, static_cast<uint16_t>(data.CheckState[1]));
          FormStep = 101;
          RetryCount = 0;
          return;
        }
        // Acknowledged is not yet kept: what the inverter holds now is read
        // back before the write may end in "Set OK".
        FormStep = 110;
        w.WriteIndex = 0;
        readBackBlock_ = 0;
        continue;
      }
      case 101:
        if (!WriteAnswered()) return Retry(kWriteRetries, formstep::kDataFail);
        Acknowledged(-1, ctx_.texts.PrintView[kSixKwCaption]);
        FormStep = 100;
        ++w.WriteIndex;
        RetryCount = 0;
        continue;
      case 110:
        if (ReadBackNext()) return;
        FormStep = formstep::kDone;
        w.WriteIndex = 0;
        if (skippedField_ >= 0) {
          FormStep = formstep::kDataFail;
          w.WriteIndex = static_cast<uint8_t>(skippedField_);
          writeEndText_ = FillIn(ctx_.texts.sToolText[tooltext::kSkippedStatus],
                                 {FieldName(ctx_.texts, skippedField_)});
        } else if (!leftBehind_.empty()) {
          // The user let these go, but a write that left changes behind
          // has not set what the form shows.
          FormStep = formstep::kDataFail;
          writeEndText_ = leftBehind_;
        }
        return;
      case 111:
        if (!ReadAnswered()) return Retry(kReadRetries, formstep::kReadFail);
        if (!ReadBackMatches()) {
          FormStep = formstep::kDataFail;
          return;
        }
        ++readBackBlock_;
        FormStep = 110;
        continue;
      default:
        return;
    }
  }
}

void LayoutDlg::Acknowledged(int field, const std::string& name) {
  const uint8_t* tx = cycle_.frame().TxBuf();
  const auto reg = static_cast<uint16_t>(tx[2] << 8 | tx[3]);
  const auto value = static_cast<uint16_t>(tx[4] << 8 | tx[5]);
  written_.push_back({reg, value, field, name});
}

bool LayoutDlg::ReadBackNext() {
  for (uint8_t b = readBackBlock_; b < kReadBackBlocks; ++b) {
    const int first = b * kBlock;
    const bool wanted = std::any_of(written_.begin(), written_.end(), [first](const Written& w) {
      return w.reg >= first && w.reg < first + kBlock;
    });
    if (!wanted) continue;
    readBackBlock_ = b;
    Request(fn::kReadHolding, static_cast<uint16_t>(first), kBlock);
    FormStep = 111;
    RetryCount = 0;
    return true;
  }
  return false;
}

bool LayoutDlg::ReadBackMatches() {
  const FrameBuf& f = cycle_.frame();
  const int first = readBackBlock_ * kBlock;
  for (int k = 0; k < kBlock; ++k)
    data.FormRegs[static_cast<size_t>(first + k)] = AnswerRegister(f, k);
  const Texts& t = ctx_.texts;
  // A value as the form would show it in the written field.
  auto shown = [&](const Written& w, uint16_t v) -> std::string {
    if (w.field < 0) return std::to_string(v);
    if (IsPfField(w.field)) {
      const ShownPf pf = ShowPfCode(v);
      return pf.text + " " + t.PrintView[pf.overexcited];
    }
    switch (FieldMap()[static_cast<size_t>(w.field)].shown) {
      case FieldShown::Tenths:
        return FormatFixed(v * 0.1, 1);
      case FieldShown::Hundredths:
        return FormatFixed(v * 0.01, 2);
      case FieldShown::TripTime:
        return std::to_string(static_cast<int64_t>(v) * data.TimeoutFactor);
      default:
        return std::to_string(v);
    }
  };
  for (const Written& w : written_) {
    if (w.reg < first || w.reg >= first + kBlock) continue;
    const uint16_t read = data.FormRegs[w.reg];
    if (SameSetting(w.reg, read, w.value)) continue;
    writeEndText_ = FillIn(t.sToolText[tooltext::kReadBackDiffers],
                           {w.name, shown(w, read), shown(w, w.value)});
    ctx_.keep.write.WriteIndex = static_cast<uint8_t>(w.field < 0 ? 0 : w.field);
    return false;
  }
  return true;
}

void LayoutDlg::Prepare() {
  FormWriteState& w = ctx_.keep.write;
  FormStep = formstep::kPrepared;
  w.WriteIndex = 0;
  RetryCount = 0;
  data.ModelCode = data.FormRegs[43];
  data.FirmwareNumber = data.FormRegs[73];
  data.TimeoutFactor = TimeoutFactorFor(data.ModelCode, data.FirmwareNumber, data.FirmwareTag);
  ReadForm();
  writeEndText_.clear();
  skippedField_ = -1;
  written_.clear();
  leftBehind_.clear();
  readBackBlock_ = 0;
  std::vector<DroppedField> dropped;
  FormStep = PrepareWrite(data, w, ctx_.handover.FormMode, &dropped);
  // Only what the form offers for editing is the user's to expect written;
  // the fields of a mode that is not chosen stand greyed.
  std::erase_if(dropped, [this](const DroppedField& d) {
    const Control& c = dlg.At(formid::kFirstField + d.field);
    return !c.visible || !c.enabled;
  });
  if (FormStep == formstep::kPrepared && !dropped.empty()) {
    // Nothing goes out before the user knows which changes stay behind.
    const std::string list = DroppedList(dropped);
    const Texts& t = ctx_.texts;
    // The patterns come from a language file: filled in, never printf'd.
    if (!ctx_.ui.AskYesNo({FillIn(t.sToolText[tooltext::kNotWrittenAsk], {list}), "",
                           MessageIcon::Warning, ""})) {
      writeEndText_ = FillIn(t.sToolText[tooltext::kNotWrittenStatus], {list});
      FormStep = formstep::kInputError;
      w.WriteIndex = static_cast<uint8_t>(dropped.front().field);
      return;
    }
    leftBehind_ = FillIn(t.sToolText[tooltext::kNotWrittenStatus], {list});
  }
  if (FormStep == formstep::kPrepared) {
    Request(fn::kWriteSingle, kRecall, 1);
    FormStep = 51;
    RetryCount = 0;
  }
}

std::string LayoutDlg::DroppedList(const std::vector<DroppedField>& dropped) const {
  const Texts& t = ctx_.texts;
  std::string list;
  for (const DroppedField& d : dropped) {
    size_t why = tooltext::kNotWrittenOtherMode;
    if (d.why == NotWritten::SpiOff) why = tooltext::kNotWrittenSpi;
    if (d.why == NotWritten::NarrowBandOff) why = tooltext::kNotWrittenNarrowBand;
    if (d.why == NotWritten::NoModeFields) why = tooltext::kNotWrittenNoModeFields;
    if (d.why == NotWritten::RecordOnly) why = tooltext::kNotWrittenRecordOnly;
    if (!list.empty()) list += "; ";
    list += FieldName(t, d.field) + " (" + t.sToolText[why] + ")";
  }
  return list;
}

void LayoutDlg::EndWrite() {
  const Texts& t = ctx_.texts;
  const uint8_t code = FormStep;
  const uint8_t index = ctx_.keep.write.WriteIndex;
  if (!writeEndText_.empty()) {
    SetStatus(writeEndText_);
  } else if (code == formstep::kDone) {
    SetStatus(t.sTitleString[kSetOkText]);
    FillForm();  // what was written is now the form's unchanged state
  } else if (code <= 208) {
    SetStatus(t.sGridErrorTable[code - 201] + Format(": %d-%d", code, index));
  } else {
    SetStatus(t.sTitleString[kSetFailText] + Format(": %d-%d", code, index));
  }
  Stop();
  outcome_.code = code;
  Finish(code == formstep::kDone ? FormRun::Succeeded : FormRun::Failed, dlg.Text(formid::kStatus));
}

}  // namespace pel
