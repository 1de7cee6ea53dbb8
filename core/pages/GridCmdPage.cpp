/*
 * Runs one grid command as a state machine over the poll ticks. A write passes through steps 1, 10
 * to 14 (unlock), 50 (recall), 100 (data) and 150 (PF mode); a read through 1, 5 and 6. Step 1
 * copies the selection and the entries into members, and the later steps work from those copies,
 * so a change of selection does not redirect a running command. Finish closes both paths and
 * writes the copies back to the controls. The layout and selection handlers fit the controls to
 * the selected row, and Values, Offered and Enter give the same controls as data.
 */
#include "pages/GridCmdPage.h"

#include "link/ModbusCodec.h"
#include "link/ModbusFunction.h"
#include "pages/GridCommandTable.h"
#include "pages/NumberedItem.h"
#include "pages/RequestAnswer.h"
#include "pages/SetResult.h"
#include "ui/MainWindowTemplate.h"

namespace pel {

namespace {
// Texts of sTitleString this unit shows.
constexpr size_t kOkText = 6;              // "OK"
constexpr size_t kFailText = 7;            // "Fail"
constexpr size_t kSettingText = 8;         // "Setting..."
constexpr size_t kReadingText = 11;        // "Readding..."
constexpr size_t kErrorCaption = 60;       // "Error"
constexpr size_t kUnlockingText = 71;      // "Unlocking inverter..."
constexpr size_t kSettingRecallText = 72;  // "Setting recall..."
constexpr size_t kSettingDataText = 73;    // "Setting data..."
constexpr size_t kSettingPfModeText = 74;  // "Setting PFMode..."
constexpr size_t kPasswordCaption = 79;    // "Password:"

constexpr int kStepText = GridCmdPage::kStepValue;
// The first three failed checks of a request leave it to be repeated; the fourth, when RetryCount
// reaches 4, gives it up.
constexpr uint32_t kRepeats = 3;
constexpr int kPointEdits = 8;

// Texts of the recall box: the row that carries it in its value's high byte
// restarts the inverter by itself after the command.
constexpr int kAutostartCaption = 54;
constexpr int kRecallCaption = 55;

// "Password:" of the text tables, as a button caption: "Password".
std::string PasswordCaption(const Texts& t) {
  // Colons and spaces are stripped in whatever order they come, so "Password : " also becomes
  // "Password". The test for empty keeps back() valid when nothing else is left.
  std::string caption = t.sTitleString[kPasswordCaption];
  while (!caption.empty() && (caption.back() == ':' || caption.back() == ' ')) caption.pop_back();
  return caption;
}

const GridCommand& Row(int index) {
  return kGridCommands[static_cast<size_t>(index)];
}

bool IsPfCurve(int index) {
  return Row(index).type == GridValueType::PfCurve;
}

}  // namespace

// Step returns true when the next step can run at once, without waiting for an answer. The loop
// ends because a step that builds a request returns false, and so does a step that still waits for
// its answer.
void GridCmdPage::OnPoll(PageContext& ctx) {
  while (Step(ctx)) {
  }
}

void GridCmdPage::CopyControls(PageContext& ctx) {
  ctx.fields.ValueText = ctx.Text(kValueEdit);
  recall_ = ctx.Checked(kRecallBox);
  for (size_t e = 0; e < points_.size(); ++e)
    points_[e] = ctx.Text(kFirstPointEdit + static_cast<int>(e));
}

// After a read this shows the values just received, after a write the entries as step 1 copied
// them. The point edits are left alone for rows other than the curve.
void GridCmdPage::ShowPageData(PageContext& ctx) {
  ctx.ShowFields();
  ctx.SetChecked(kRecallBox, recall_);
  if (IsPfCurve(row_))
    for (size_t e = 0; e < points_.size(); ++e)
      ctx.SetText(kFirstPointEdit + static_cast<int>(e), points_[e]);
}

bool GridCmdPage::Step(PageContext& ctx) {
  FrameBuf& frame = ctx.frame;
  PollCycle& cycle = ctx.cycle;
  const Texts& t = ctx.texts;
  const uint8_t address = ctx.SlaveAddress();
  // One request more, or the step's failure path once the repeats are spent.
  auto failed = [&cycle] { return ++cycle.RetryCount > kRepeats; };
  // Builds a single-register write and names the step that will check its answer. Clearing
  // RetryCount gives each write its own allowance of repeats.
  auto send = [&](uint16_t reg, uint16_t value, uint8_t next) {
    BuildRequest(frame, address, fn::kWriteSingle, reg, value);
    cycle.RetryCount = 0;
    cycle.PollStep = next;
  };

  switch (cycle.PollStep.load()) {
    case 1: {
      row_ = ctx.SelectedRow(kList);
      if (row_ < 0) {
        Finish(ctx, setresult::kInputError);
        return false;
      }
      CopyControls(ctx);
      // The point edits are being read or filled: no typing into them meanwhile.
      if (IsPfCurve(row_))
        for (int e = 0; e < kPointEdits; ++e) ctx.SetEnabled(kFirstPointEdit + e, false);
      // A tick in the read box counts only if the row offers a read; otherwise the command is
      // written.
      if (ctx.Checked(kReadBox) && Row(row_).readOffered != 0) {
        // Emptied before the request goes out, so a failed read leaves blanks instead of figures
        // from before. Step 5 does the same for the value.
        points_.fill("");
        for (int e = 0; e < kPointEdits; ++e) ctx.SetText(kFirstPointEdit + e, "");
        cycle.PollStep = 5;
        return true;
      }
      ctx.ShowValue(kStepText, t.sTitleString[kSettingText]);
      // The entry is converted before any frame is built: a wrong one ends the run here, before
      // even the unlock is sent.
      value_ = IsPfCurve(row_) ? ConvertPfCurve(points_)
                               : ConvertGridEntry(row_, ctx.fields.ValueText, recall_);
      if (value_.result != setresult::kOk) {
        Finish(ctx, value_.result);
        return false;
      }
      // A run stopped halfway leaves its index behind, so each write starts again from the first
      // data register.
      index_ = 0;
      cycle.PollStep = 10;
      return true;
    }

    // Reading.
    case 5:
      ctx.fields.ValueText.clear();
      ctx.ShowFields();
      BuildRequest(frame, address, fn::kReadHolding, Row(row_).firstRegister,
                   Row(row_).registerCount);
      cycle.RetryCount = 0;
      ctx.ShowValue(kStepText, t.sTitleString[kReadingText]);
      cycle.PollStep = 6;
      return false;
    case 6:
      if (AnswersRead(frame, Row(row_).registerCount)) {
        if (IsPfCurve(row_)) {
          // The loop takes eight registers whatever the table says, so the curve's registerCount
          // has to be 8.
          std::array<uint16_t, 8> regs{};
          for (int k = 0; k < 8; ++k) regs[static_cast<size_t>(k)] = AnswerRegister(frame, k);
          points_ = FormatPfCurve(regs);
        } else {
          const uint16_t reg = AnswerRegister(frame, 0);
          ctx.fields.ValueText = FormatGridValue(row_, reg);
          // The flag travels in the high byte: 0x0105 ticks the box, 0x0005 clears it. Finish then
          // shows recall_ on the page.
          if (Row(row_).recallByte) recall_ = (reg >> 8) != 0;
        }
        Finish(ctx, setresult::kOk);
      } else if (failed()) {
        Finish(ctx, setresult::kReadFail);
      }
      return false;

    // Writing: unlock. A failed unlock is no error; the command goes on.
    case 10:
      send(kUnlockRegister, 0, 11);
      ctx.ShowValue(kStepText, t.sTitleString[kUnlockingText]);
      return false;
    case 11:
      // Checked once, without failed(): steps 12 to 14 allow repeats, this one does not.
      if (AnswersRequest(frame)) {
        send(kUnlockRegister + 1, code_.Register(0), 12);
        return false;
      }
      cycle.PollStep = 50;  // no answer to the first one: go on without the unlock
      return true;
    case 12:
      if (AnswersRequest(frame)) {
        send(kUnlockRegister + 2, code_.Register(1), 13);
        return false;
      }
      // While repeats remain the step stays as it is and looks at the answer again on the next
      // tick. Once they are spent, the remaining code registers are skipped.
      if (!failed()) return false;
      cycle.PollStep = 50;
      return true;
    case 13:
      if (AnswersRequest(frame)) {
        send(kUnlockRegister + 3, code_.Register(2), 14);
        return false;
      }
      if (!failed()) return false;
      cycle.PollStep = 50;
      return true;
    case 14:
      // An answer and spent repeats lead to the same place, so one test covers both. The order
      // matters: failed() counts a miss, so it must run only when the answer did not come.
      if (!AnswersRequest(frame) && !failed()) return false;
      cycle.PollStep = 50;
      return true;

    // Recall.
    case 50:
      // Only the value 1 gives the row a recall write of its own. The box is shown for any value
      // above 0, so for other rows its state can reach the inverter only through the converted
      // value.
      if (Row(row_).recall != 1) {
        cycle.PollStep = 100;
        return true;
      }
      send(kRecallRegister, recall_ ? 1 : 0, 51);
      ctx.ShowValue(kStepText, t.sTitleString[kSettingRecallText]);
      return false;
    case 51:
      if (AnswersRequest(frame)) {
        cycle.PollStep = 100;
        return true;
      }
      // Unlike a failed unlock, a failed recall ends the run, before any data register has been
      // written.
      if (failed()) Finish(ctx, setresult::kRecallFail);
      return false;

    // Data registers, one write each.
    case 100:
      // A conversion that yields no registers goes straight on to the PF mode.
      if (index_ >= value_.count) {
        cycle.PollStep = 150;
        return true;
      }
      send(static_cast<uint16_t>(Row(row_).firstRegister + index_),
           value_.registers[static_cast<size_t>(index_)], 101);
      ctx.ShowValue(kStepText, t.sTitleString[kSettingDataText]);
      return false;
    case 101:
      if (AnswersRequest(frame)) {
        // A register must be answered before the next is sent. If the write at index 3 fails,
        // indexes 0 to 2 are already in the inverter and are not taken back.
        if (++index_ < value_.count) {
          cycle.PollStep = 100;
        } else {
          index_ = 0;
          cycle.PollStep = 150;
        }
        return true;
      }
      if (failed()) Finish(ctx, setresult::kDataFail);
      return false;

    // PF mode.
    case 150:
      // The mode comes last, so it is written only after all data writes have been answered.
      if (Row(row_).pfModeAfter != 1) {
        Finish(ctx, setresult::kOk);
        return false;
      }
      send(kPfModeRegister, Row(row_).pfMode, 151);
      ctx.ShowValue(kStepText, t.sTitleString[kSettingPfModeText]);
      return false;
    case 151:
      if (AnswersRequest(frame))
        Finish(ctx, setresult::kOk);
      else if (failed())
        Finish(ctx, setresult::kPfModeFail);
      return false;

    // A step outside the machine, such as 0 when no run is active, does nothing and ends the loop
    // in OnPoll.
    default:
      return false;
  }
}

// Success and a failed read have fixed texts; other results find theirs in the error table through
// ErrorRow. The same text goes to the page and to Report.
void GridCmdPage::Finish(PageContext& ctx, uint8_t result) {
  const Texts& t = ctx.texts;
  std::string text;
  if (result == setresult::kOk)
    text = t.sTitleString[kOkText];
  else if (result == setresult::kReadFail)
    text = t.sTitleString[kFailText];
  else
    text = t.sGridErrorTable[setresult::ErrorRow(result)];
  ctx.ShowValue(kStepText, text);
  Report(result == setresult::kOk, result, text);
  ctx.StopPolling();
  // The frame may still hold the last request, and a nonzero TxLen would mark it as something to
  // send.
  ctx.frame.TxLen = 0;
  ShowPageData(ctx);
}

void GridCmdPage::OnStopped(PageContext& ctx) {
  // Whoever ends the run (the page, Stop, a tab change), the point edits take
  // typing again.
  for (int e = 0; e < kPointEdits; ++e) ctx.SetEnabled(kFirstPointEdit + e, true);
}

void GridCmdPage::ShowCodeButton(PageContext& ctx) {
  // Button 1002 sits where the curve's second point is captioned, so it
  // gives way while the curve's point edits are shown.
  const int row = ctx.SelectedRow(kList);
  // With no selection the first test decides and the table is not touched; the button then stays
  // visible.
  ctx.SetVisible(kCodeButton, row < 0 || !IsPfCurve(row));
}

void GridCmdPage::OnLanguage(PageContext& ctx) {
  std::vector<ListItem> items;
  // Each item carries its table index because disabled commands are left out. If only row 2 is
  // disabled, row 3 takes list position 2 but keeps the number 4 and the index 3.
  for (int i = 0; i < kGridCommandCount; ++i)
    if (GridCmdEnabled[static_cast<size_t>(i)])
      items.push_back({NumberedItem(i + 1, ctx.texts.sGridCMDT[static_cast<size_t>(i)]),
                       static_cast<uint8_t>(i)});
  ctx.FillList(kList, items);
}

void GridCmdPage::OnLayout(PageContext& ctx) {
  ctx.SetSelection(kList, 0);
  // A negative row means no selection; the caption then falls back to the recall text without a
  // table lookup.
  const int first = ctx.SelectedRow(kList);
  ctx.SetText(kRecallBox,
              ctx.texts.sTitleString[first >= 0 && Row(first).recallByte ? kAutostartCaption
                                                                         : kRecallCaption]);
  // Called here only to leave the point edits enabled; no run is being ended.
  OnStopped(ctx);
  // Button 1001 already reads "Set": this one says what it sets.
  ctx.SetText(kCodeButton, PasswordCaption(ctx.texts));
  ShowCodeButton(ctx);
}

// Fits the edits and boxes to the selected row. With no selection they stay as they were.
void GridCmdPage::ShowRowControls(PageContext& ctx) {
  const int c = ctx.SelectedRow(kList);
  if (c < 0) return;
  const GridCommand& row = Row(c);
  for (int e = 0; e < kPointEdits; ++e) ctx.SetVisible(kFirstPointEdit + e, IsPfCurve(c));
  if (row.type == GridValueType::ChangePassword) {
    ctx.SetVisible(kValueEdit, false);
    ctx.SetVisible(kCodeEdit, true);
  } else {
    ctx.SetVisible(kValueEdit, row.valueEdit != 0);
    ctx.SetVisible(kCodeEdit, false);
  }
  ctx.SetText(kRecallBox,
              ctx.texts.sTitleString[row.recallByte ? kAutostartCaption : kRecallCaption]);
  ctx.SetVisible(kRecallBox, row.recall > 0);
  if (row.readOffered != 0) {
    ctx.SetVisible(kReadBox, true);
  } else {
    // Hiding alone would keep the tick, and it would come back with the next row that offers a
    // read.
    ctx.SetChecked(kReadBox, false);
    ctx.SetVisible(kReadBox, false);
  }
}

void GridCmdPage::OnListSelection(PageContext& ctx, int listId) {
  if (listId != kList) return;
  ShowRowControls(ctx);
  ShowCodeButton(ctx);
}

void GridCmdPage::OnPageButton(PageContext& ctx) {
  // The code in use must not change under a command that is sending it.
  if (ctx.cycle.PollStep != 0) return;
  std::string entry;
  if (!ctx.ui().AskSecret(ctx.texts.sToolText[tooltext::kUnlockPrompt], entry)) return;
  // The outcome is kept aside so that the typed text is wiped whether or not the code was taken,
  // and before the message box waits for the user.
  const bool taken = code_.Set(entry);
  WipeSecret(entry.data(), entry.size());
  if (!taken)
    ctx.ui().ShowMessage({ctx.texts.sGridErrorTable[1], ctx.texts.sTitleString[kErrorCaption],
                          MessageIcon::Warning, ""});
}

std::vector<PageValue> GridCmdPage::Values(const PageContext& ctx) const {
  const bool takesPoints = ctx.Visible(id::kFirstPointEdit);
  std::vector<PageValue> values;
  // The loop keeps the returned vector alive, so its elements can be changed and moved out in
  // place.
  for (PageValue& v : PageHandler::Values(ctx)) {
    if (v.id == LabelControl(1)) v.text = ctx.SelectedText(id::kGridCmdList);
    if (v.id == LabelControl(3)) v.text = ctx.Text(id::kValueText);
    if (v.id >= LabelControl(9) && v.id <= LabelControl(15)) {
      // For other commands the point entries are dropped altogether, not listed as empty.
      if (!takesPoints) continue;
      // Two entries make one point: entry 13 gives (13 - 9) / 2 = 2, the third point, whose load
      // and PF are the edits at offsets 4 and 5.
      const int point = (v.id - LabelControl(9)) / 2;  // entries 9, 11, 13, 15
      const std::string& load = ctx.Text(id::kFirstPointEdit + 2 * point);
      const std::string& pf = ctx.Text(id::kFirstPointEdit + 2 * point + 1);
      // A point with both edits empty gives no text instead of a lone colon. With only one filled
      // the colon stays, so a load of 50 without PF reads "50:".
      v.text = load.empty() && pf.empty() ? "" : load + ":" + pf;
    }
    values.push_back(std::move(v));
  }
  // The recall box is added as an item of its own, captioned with its current text, and "1" or "0"
  // for the tick.
  if (ctx.Visible(id::kFirstOption))
    values.push_back(
        {id::kFirstOption, ctx.Text(id::kFirstOption), ctx.Checked(id::kFirstOption) ? "1" : "0"});
  return values;
}

// The answer is taken from what is visible, so the controls must already have been fitted to the
// selected row.
GridCmdPage::Offer GridCmdPage::Offered(const PageContext& ctx) const {
  return {ctx.Visible(id::kValueText), ctx.Visible(id::kFirstPointEdit),
          ctx.Visible(id::kFirstOption), ctx.Visible(id::kSecondOption)};
}

// Fills the controls and sends nothing; step 1 picks the entries up when the run starts. Select
// the command first, since selecting a row changes these controls too. Empty strings in the entry
// clear what stood in the edits.
void GridCmdPage::Enter(PageContext& ctx, const Entry& entry) const {
  for (int e = 0; e < 8; ++e)
    ctx.SetText(id::kFirstPointEdit + e, entry.points[static_cast<size_t>(e)]);
  ctx.SetText(id::kValueText, entry.value);
  ctx.SetChecked(id::kFirstOption, entry.recall);
  ctx.SetChecked(id::kSecondOption, entry.read);
}

}  // namespace pel
