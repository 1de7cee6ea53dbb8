// The form's write sequence: the two reads, the preparation, then the recall
// register, the enable selections, the mode, the fields and "6kW System",
// one register per tick, each acknowledged before the next.

#include <cmath>
#include <vector>

#include "gridform/FieldMap.h"
#include "gridform/FormDecode.h"
#include "gridform/LayoutDlg.h"
#include "gridform/WritePreparation.h"
#include "link/ModbusCodec.h"
#include "text/Format.h"

namespace pel {
namespace {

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

// Registers of the enable selections at list positions 7..10.
constexpr uint16_t kEnableRegister[11] = {0, 0, 0, 0, 0, 0, 0, 107, 117, 1, 98};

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
  const std::string& setting = ctx_.texts.sTitleString[8];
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
        Request(3, 0, kBlock);
        FormStep = 2;
        RetryCount = 0;
        w.WriteIndex = 0;
        return;
      case 2:
        if (!ReadAnswered()) return Retry(kReadRetries, formstep::kReadFail);
        take(0);
        Request(3, kBlock, kBlock);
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
          Request(6, kEnableRegister[k], RegisterValue(w.EnableValue[k]));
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
        FormStep = 60;
        ++w.WriteIndex;
        RetryCount = 0;
        continue;
      case 80:
        Request(6, kModeRegister, w.PfModeToWrite);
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
          Request(6, static_cast<uint16_t>(reg), RegisterValue(w.FieldValue[i]));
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
          Request(6, kStartPointFallback, RegisterValue(w.FieldValue[kStartPointField]));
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
          Request(6, kSixKwRegister, static_cast<uint16_t>(data.CheckState[1]));
          FormStep = 101;
          RetryCount = 0;
          return;
        }
        FormStep = formstep::kDone;
        w.WriteIndex = 0;
        if (skippedField_ >= 0) {
          FormStep = formstep::kDataFail;
          w.WriteIndex = static_cast<uint8_t>(skippedField_);
          writeEndText_ = Format(ctx_.texts.sToolText[tooltext::kSkippedStatus].c_str(),
                                 FieldName(ctx_.texts, skippedField_).c_str());
        }
        return;
      }
      case 101:
        if (!WriteAnswered()) return Retry(kWriteRetries, formstep::kDataFail);
        FormStep = 100;
        ++w.WriteIndex;
        RetryCount = 0;
        continue;
      default:
        return;
    }
  }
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
    if (!ctx_.ui.AskYesNo({Format(t.sToolText[tooltext::kNotWrittenAsk].c_str(), list.c_str()), "",
                           MessageIcon::Warning, ""})) {
      writeEndText_ = Format(t.sToolText[tooltext::kNotWrittenStatus].c_str(), list.c_str());
      FormStep = formstep::kInputError;
      w.WriteIndex = static_cast<uint8_t>(dropped.front().field);
      return;
    }
  }
  if (FormStep == formstep::kPrepared) {
    Request(6, kRecall, 1);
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
    SetStatus(t.sTitleString[9]);
    FillForm();  // what was written is now the form's unchanged state
  } else if (code <= 208) {
    SetStatus(t.sGridErrorTable[code - 201] + Format(": %d-%d", code, index));
  } else {
    SetStatus(t.sTitleString[10] + Format(": %d-%d", code, index));
  }
  Stop();
  outcome_.code = code;
  Finish(code == formstep::kDone ? FormRun::Succeeded : FormRun::Failed, dlg.Text(formid::kStatus));
}

}  // namespace pel
