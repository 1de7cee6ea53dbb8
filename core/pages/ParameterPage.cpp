/*
 * Reads or writes one inverter setting per run, as a small state machine driven by the poll cycle.
 * OnPoll runs Step until a step has to wait for the line. Step 1 takes the selected row and the
 * typed value, then branches: 5 and 6 request a value and show it, while 10 converts the entry and
 * 150 and 151 write its registers one at a time. row_, value_, index_ and broadcastDone_ carry the
 * run from tick to tick, and both success and failure end in Finish.
 */
#include "pages/ParameterPage.h"

#include <string>

#include "link/ModbusCodec.h"
#include "link/ModbusFunction.h"
#include "pages/NumberedItem.h"
#include "pages/ParameterTable.h"
#include "pages/RequestAnswer.h"
#include "pages/SetResult.h"
#include "ui/MainWindowTemplate.h"

namespace pel {

namespace {
// Texts of sTitleString this unit shows.
constexpr size_t kOkText = 6;        // "OK"
constexpr size_t kSettingText = 8;   // "Setting..."
constexpr size_t kReadingText = 11;  // "Readding..."

constexpr int kResult = ParameterPage::kResultValue;
// The retry count is raised first and then compared with >, so three polls without a matching
// answer are tolerated and the fourth ends the run.
constexpr uint32_t kRepeats = 3;
}  // namespace

void ParameterPage::OnLanguage(PageContext& ctx) {
  // Numbers come from the table index, not the list position, so a disabled setting leaves a gap
  // instead of renumbering those after it. The index is stored with the item because the two may
  // differ.
  std::vector<ListItem> items;
  for (int i = 0; i < kParameterCount; ++i)
    if (ParamEnabled[static_cast<size_t>(i)])
      items.push_back({NumberedItem(i + 1, ctx.texts.sSETTitle[static_cast<size_t>(i)]),
                       static_cast<uint8_t>(i)});
  ctx.FillList(kList, items);
}

void ParameterPage::OnLayout(PageContext& ctx) {
  ctx.SetSelection(kList, 0);
}

bool ParameterPage::TakesBroadcastAddress(PageContext& ctx) {
  const int row = ctx.SelectedRow(kList);
  // The Read box must be clear as well: a read sent to address 0 would get no answer.
  return row >= 0 && static_cast<size_t>(row) < kParameters.size() &&
         kParameters[static_cast<size_t>(row)].address && !ctx.Checked(kReadBox);
}

void ParameterPage::OnListSelection(PageContext& ctx, int listId) {
  if (listId != kList) return;
  ctx.ShowValue(kResult, "");
  const int row = ctx.SelectedRow(kList);
  if (row >= 0 && !kParameters[static_cast<size_t>(row)].readable) {
    // Untick before hiding: TakesBroadcastAddress looks only at the tick, so a hidden box left
    // ticked would still count as a read there.
    ctx.SetChecked(kReadBox, false);
    ctx.SetVisible(kReadBox, false);
  } else {
    ctx.SetVisible(kReadBox, true);
  }
}

void ParameterPage::OnPoll(PageContext& ctx) {
  while (Step(ctx)) {
  }
}

bool ParameterPage::Step(PageContext& ctx) {
  FrameBuf& frame = ctx.frame;
  PollCycle& cycle = ctx.cycle;
  const Texts& t = ctx.texts;
  switch (cycle.PollStep.load()) {
    case 1: {
      row_ = ctx.SelectedRow(kList);
      if (row_ < 0) {
        Finish(ctx, setresult::kInputError);
        return false;
      }
      ctx.fields.ValueText = ctx.Text(kValueEdit);
      const bool read = ctx.Checked(kReadBox) && kParameters[static_cast<size_t>(row_)].readable;
      // Every inverter on the line applies a broadcast and none answers it:
      // only the address change knows how to go on from one.
      if (ctx.SlaveAddress() == 0 && (read || !kParameters[static_cast<size_t>(row_)].address)) {
        Finish(ctx, setresult::kInputError);
        return false;
      }
      // True makes OnPoll run the chosen step in this same tick, since nothing has been sent yet
      // that could be answered.
      cycle.PollStep = read ? 5 : 10;
      return true;
    }
    case 5: {
      const ParameterRow& row = kParameters[static_cast<size_t>(row_)];
      ctx.fields.ValueText.clear();
      BuildRequest(frame, ctx.SlaveAddress(), fn::kReadHolding, row.firstRegister,
                   row.registerCount);
      cycle.RetryCount = 0;
      ctx.ShowValue(kResult, t.sTitleString[kReadingText]);
      ctx.ShowFields();
      cycle.PollStep = 6;
      return false;
    }
    case 6: {
      const ParameterRow& row = kParameters[static_cast<size_t>(row_)];
      if (AnswersRead(frame, row.registerCount)) {
        // The data starts at byte 3, after address, function code and byte count. Each register is
        // two bytes, so an IP address of two registers passes four.
        ctx.fields.ValueText = FormatParameterValue(row, frame.RxBuf() + 3, 2 * row.registerCount);
        Finish(ctx, setresult::kOk);
      } else if (++cycle.RetryCount > kRepeats) {
        Finish(ctx, setresult::kReadFail);
      }
      return false;
    }
    case 10: {
      ctx.ShowValue(kResult, t.sTitleString[kSettingText]);
      // The entry is converted as a whole before the first write, so a refused value ends the run
      // with no register changed.
      value_ = ConvertParameterEntry(kParameters[static_cast<size_t>(row_)], ctx.fields.ValueText,
                                     ctx.clock().Now());
      ctx.fields.ValueText = value_.text;
      if (value_.result != setresult::kOk) {
        Finish(ctx, value_.result);
        return false;
      }
      index_ = 0;
      broadcastDone_ = false;
      cycle.PollStep = 150;
      return true;
    }
    case 150: {
      const ParameterRow& row = kParameters[static_cast<size_t>(row_)];
      // Registers are consecutive: Date And Time starts at 45, so index_ 0 to 5 writes 45 to 50,
      // one request for each.
      BuildRequest(frame, ctx.SlaveAddress(), fn::kWriteSingle,
                   static_cast<uint16_t>(row.firstRegister + index_),
                   value_.registers[static_cast<size_t>(index_)]);
      // Every register gets its own allowance of repeats.
      cycle.RetryCount = 0;
      cycle.PollStep = 151;
      return false;
    }
    case 151: {
      // Address 0 is the broadcast address, which no inverter answers: the
      // write of a new address to it counts as done.
      const bool broadcast = kParameters[static_cast<size_t>(row_)].address &&
                             ctx.SlaveAddress() == 0 && !broadcastDone_;
      if (broadcast || AnswersRequest(frame)) {
        if (++index_ < value_.count) {
          cycle.PollStep = 150;
          return true;
        }
        if (broadcast) {
          // Follow the inverter to its new address and write once more there,
          // where the answer tells whether the change took.
          ctx.settings.InvAddr = value_.registers[0];
          ctx.SetText(id::kInvAddr, std::to_string(ctx.settings.InvAddr));
          index_ = 0;
          // From here on the write needs a real answer. The flag also keeps a new address of 0
          // from taking the broadcast branch again and again.
          broadcastDone_ = true;
          cycle.PollStep = 150;
          return true;
        }
        Finish(ctx, setresult::kOk);
      } else if (++cycle.RetryCount > kRepeats) {
        Finish(ctx, setresult::kDataFail);
      }
      return false;
    }
    default:
      return false;
  }
}

void ParameterPage::Finish(PageContext& ctx, uint8_t result) {
  const Texts& t = ctx.texts;
  const std::string& text = result == setresult::kOk
                                ? t.sTitleString[kOkText]
                                : t.sGridErrorTable[setresult::ErrorRow(result)];
  ctx.ShowValue(kResult, text);
  Report(result == setresult::kOk, result, text);
  ctx.StopPolling();
  // A length of zero leaves no request in the frame to be sent after the run.
  ctx.frame.TxLen = 0;
  ctx.ShowFields();
}

std::vector<PageValue> ParameterPage::Values(const PageContext& ctx) const {
  std::vector<PageValue> values = PageHandler::Values(ctx);
  for (PageValue& v : values) {
    if (v.id == LabelControl(1)) v.text = ctx.SelectedText(id::kParamList);
    if (v.id == LabelControl(3)) v.text = ctx.Text(id::kValueText);
  }
  return values;
}

bool ParameterPage::CanRead(const PageContext& ctx) const {
  return ctx.Visible(id::kSecondOption);
}

void ParameterPage::Enter(PageContext& ctx, const Entry& entry) const {
  ctx.SetChecked(id::kSecondOption, entry.read);
  ctx.SetText(id::kValueText, entry.read ? "" : entry.value);
}

}  // namespace pel
