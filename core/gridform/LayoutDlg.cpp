/*
 * Keeps the grid-code form's model, `data`, and its controls, `dlg`, in step while the user edits,
 * loads, saves and prints the record. FillForm carries the model to the controls and ReadForm
 * carries the controls back, so saving and printing run ReadForm before they use the model, and
 * loading runs FillForm after it. The change handlers act at once where one entry decides
 * another's value or whether it can be edited. KeepShown sets the baseline for unsaved entries and
 * follows each successful load or save.
 */
#include "gridform/LayoutDlg.h"

#include <cctype>

#include "gridform/FieldMap.h"
#include "gridform/LayoutFile.h"
#include "gridform/PrintForm.h"
#include "shell/Edition.h"

namespace pel {
namespace {
// Texts of sTitleString this unit shows.
constexpr size_t kErrorCaption = 60;  // "Error"

constexpr const char* kLayoutFilter = "LayoutData(*.dat)";
constexpr const char* kThreadFailure = "Thread Creat Fail";
constexpr const char* kPdfFilter = "PDF(*.pdf)";
constexpr int kLastPoint = 3211;

// "A.PDF" passes and "a.pdfx" does not. The cast to unsigned char is needed because std::tolower
// is undefined for negative values, which bytes of a non-ASCII name can be.
bool EndsWithPdf(const std::string& path) {
  if (path.size() < 4) return false;
  std::string tail = path.substr(path.size() - 4);
  for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return tail == ".pdf";
}

int Field(int i) {
  return formid::kFirstField + i;
}
int Combo(int k) {
  return formid::kFirstCombo + k;
}
int Radio(int k) {
  return formid::kFirstRadio + k;
}

}  // namespace

LayoutDlg::LayoutDlg(const FormContext& context)
    : dlg(kLayoutDlgWidth, kLayoutDlgHeight, DialogFont{"Arial", 10},
          LayoutControls(context.handover.FormMode)),
      ctx_(context),
      cycle_(ctx_.port) {
  if (ctx_.handover.MainCycle) cycle_.TakeOverWaiting(*ctx_.handover.MainCycle);
}

void LayoutDlg::OnInitDialog(const std::function<bool()>& startPollThread) {
  FormStep = 0;
  FormOperation = formop::kNone;
  data.NominalPower = 0;
  data.ActivePowerPct = 0;
  ResetFormData();

  const Texts& t = ctx_.texts;
  for (const FormControlTemplate& row : LayoutTemplate()) {
    if (row.textArray == FormTextArray::None) continue;
    dlg.SetText(row.control.id, TextOf(t, {row.textArray, row.textIndex}));
  }
  if (Cei()) dlg.SetText(Radio(4), t.PrintView[32]);

  for (int k = 1; k <= 10; ++k) {
    const size_t first = k <= 6 ? 0 : 2;  // kinds of PF, then Disable / Enable
    dlg.SetItems(Combo(k), {t.PrintView[first], t.PrintView[first + 1]});
    dlg.SetSelection(Combo(k), 0);
  }
  dlg.SetEnabled(formid::kKilowatts, false);  // computed, never typed

  if (!Cei()) {
    for (const FormControlTemplate& row : LayoutTemplate())
      if (row.hiddenInVde) dlg.SetVisible(row.control.id, false);
  }

  SetCurveDefaults();
  FillForm();
  // The baseline is taken after FillForm has settled the controls, so a form just opened has no
  // unsaved entries. Taken earlier, the defaults would count as edits.
  KeepShown();
  LayoutFileName.clear();
  dlg.SetText(formid::kStatus, "");
  if (!startPollThread()) {
    ctx_.ui.ShowMessage({kThreadFailure, "", MessageIcon::None, ""});
    return;
  }
  dlg.SetTitle(t.PrintView[29]);
}

void LayoutDlg::ResetFormData() {
  pel::ResetFormData(data, ctx_.texts, ctx_.handover);
}

void LayoutDlg::SetCurveDefaults() {
  pel::SetCurveDefaults(data);
}

void LayoutDlg::ComputeCurvePoints() {
  pel::ComputeCurvePoints(data);
}

// The lists are set before the three list handlers run, because those read the selection back from
// the dialog. The saved copies come last: a handler may change the model, as OnSpiChanged does
// when it clears list 10, and an earlier copy would show a difference the user never made.
void LayoutDlg::FillForm() {
  for (int i = 0; i < kFieldControls; ++i) {
    dlg.SetText(Field(i), data.FieldText[static_cast<size_t>(i)]);
    // The kW field follows the percent at once, so it ends with the value
    // computed from the new percent.
    if (Field(i) == formid::kActivePower) OnActivePowerChanged();
  }
  ApplyModeRadios();
  for (int k = 1; k <= 10; ++k) dlg.SetSelection(Combo(k), data.ComboSel[static_cast<size_t>(k)]);
  dlg.SetChecked(formid::kSixKw, data.CheckState[1] != 0);
  OnDeratingChanged();
  OnSpiChanged();
  OnNarrowChanged();
  for (int i = 0; i < kFieldControls; ++i)
    data.SavedFieldText[static_cast<size_t>(i)] = data.FieldText[static_cast<size_t>(i)];
  for (int k = 1; k <= 10; ++k)
    data.SavedComboSel[static_cast<size_t>(k)] = data.ComboSel[static_cast<size_t>(k)];
  RedrawChart();
}

LayoutDlg::ShownState LayoutDlg::Shown() const {
  // Entry 0 of the radios and lists is never filled; value initialisation keeps it equal in all
  // states that are compared.
  ShownState s{};
  for (int i = 0; i < kFieldControls; ++i) s.fields[static_cast<size_t>(i)] = dlg.Text(Field(i));
  for (int k = 1; k <= 7; ++k) s.radios[static_cast<size_t>(k)] = dlg.Checked(Radio(k));
  for (int k = 1; k <= 10; ++k) s.lists[static_cast<size_t>(k)] = dlg.Selection(Combo(k));
  s.sixKw = dlg.Checked(formid::kSixKw);
  return s;
}

// Recomputes the curve as well, so callers can use `data` as soon as this returns. A text changed
// only in the model, and not in the dialog, is overwritten here.
void LayoutDlg::ReadForm() {
  for (int i = 0; i < kFieldControls; ++i)
    data.FieldText[static_cast<size_t>(i)] = dlg.Text(Field(i));
  for (int k = 1; k <= 7; ++k)
    data.ModeRadio[static_cast<size_t>(k)] = dlg.Checked(Radio(k)) ? 1 : 0;
  for (int k = 1; k <= 10; ++k) {
    // A list that shows nothing (the inverter gave a value it has no item
    // for) keeps the value: no write of a selection nobody made.
    const int selection = dlg.Selection(Combo(k));
    if (selection >= 0) data.ComboSel[static_cast<size_t>(k)] = static_cast<uint8_t>(selection);
  }
  data.CheckState[1] = dlg.Checked(formid::kSixKw) ? 1 : 0;
  ComputeCurvePoints();
  RedrawChart();
}

// Both ends are included. Each control is also made visible, so a range must not take in one that
// VDE hides: even a disabling call would bring it back.
void LayoutDlg::SetEnabled(int first, int last, bool enabled) {
  for (int id = first; id <= last; ++id) {
    dlg.SetEnabled(id, enabled);
    dlg.SetVisible(id, true);
  }
}

// Disables the parameters of all modes, then enables those of the chosen one. Modes 1, 2, 6 and 3
// exclude each other, while 5 is tested apart because it is set together with 3: fields 26 and 27
// open first, then the curve's points and lists 1 to 4. The ranges skip field 25, which
// OnDeratingChanged governs.
void LayoutDlg::ApplyModeRadios() {
  const auto& r = data.ModeRadio;
  for (int k = 1; k <= 7; ++k) dlg.SetChecked(Radio(k), r[static_cast<size_t>(k)] != 0);
  SetEnabled(Combo(1), Combo(6), false);
  SetEnabled(Field(4), Field(11), false);
  SetEnabled(Field(24), Field(24), false);
  SetEnabled(Field(26), Field(34), false);
  if (r[1]) {
    SetEnabled(Combo(5), Combo(5), true);
    SetEnabled(Field(24), Field(24), true);
  } else if (r[2]) {
    SetEnabled(Combo(6), Combo(6), true);
    SetEnabled(Field(34), Field(34), true);
  } else if (r[6]) {
    SetEnabled(Field(28), Field(33), true);
  } else if (r[3]) {
    SetEnabled(Field(26), Field(27), true);
  }
  if (r[5]) {
    SetEnabled(Field(4), kLastPoint, true);
    SetEnabled(Combo(1), Combo(4), true);
  }
}

// Radio 3 is the curve mode, 4 and 5 the choice within it. Clicking 3 from another mode sets 3 and
// 4; clicking 5 sets 3 and 5. With 5 already chosen, a click on 3 finds its flag at 1 and returns
// early, so the user's own curve stays selected.
void LayoutDlg::OnRadioClicked(int id) {
  const int k = id - formid::kFirstRadio;
  if (k < 1 || k > 7) return;
  if (data.ModeRadio[static_cast<size_t>(k)] == 1) {
    ApplyModeRadios();  // the view may have shown the click; the model did not change
    return;
  }
  if (k == 4) SetCurveDefaults();
  data.ModeRadio.fill(0);
  data.ModeRadio[static_cast<size_t>(k)] = 1;
  if (k == 3) data.ModeRadio[4] = 1;  // a curve: the standard one unless the user picks his own
  if (k == 4 || k == 5) data.ModeRadio[3] = 1;
  ApplyModeRadios();
  // SetCurveDefaults changed the model only. Without this copy to the dialog the next ReadForm
  // would put the old texts back over the standard curve.
  if (k == 4) {
    for (int j = 0; j < 8; ++j)
      dlg.SetText(Field(4 + j), data.FieldText[static_cast<size_t>(4 + j)]);
    RedrawChart();
  }
}

void LayoutDlg::OnEditChanged(int id) {
  if (id == formid::kActivePower) OnActivePowerChanged();
}

// Goes from text to percent to kilowatts: field 3 is parsed, and field 35 is computed from that
// percent and the nominal power. Typing and FillForm both come through here.
void LayoutDlg::OnActivePowerChanged() {
  data.FieldText[3] = dlg.Text(formid::kActivePower);
  data.ActivePowerPct = PercentOfText(data.FieldText[3]);
  data.FieldText[35] = KilowattText(data.NominalPower, data.ActivePowerPct);
  dlg.SetText(formid::kKilowatts, data.FieldText[35]);
}

void LayoutDlg::OnComboChanged(int id) {
  switch (id) {
    case formid::kDeratingCombo:
      OnDeratingChanged();
      break;
    case formid::kSpiCombo:
      OnSpiChanged();
      break;
    case formid::kNarrowCombo:
      OnNarrowChanged();
      break;
    default:
      break;  // taken by ReadForm
  }
}

void LayoutDlg::OnDeratingChanged() {
  if (!Cei()) return;
  const int selection = dlg.Selection(formid::kDeratingCombo);
  data.ComboSel[8] = static_cast<uint8_t>(selection);
  dlg.SetEnabled(Field(25), selection == 1);
  dlg.SetEnabled(Field(44), selection == 1);
}

// Item 1 opens the narrow list and both groups of fields, then lets OnNarrowChanged close 18, 19,
// 42 and 43 again if that list is off; called before the loops, it would have no effect. Any other
// selection resets the narrow list and closes the eight fields whose values PrintForm leaves out
// while SPI is off.
void LayoutDlg::OnSpiChanged() {
  if (!Cei()) return;
  const int selection = dlg.Selection(formid::kSpiCombo);
  data.ComboSel[9] = static_cast<uint8_t>(selection);
  if (selection == 1) {
    dlg.SetEnabled(formid::kNarrowCombo, true);
    for (int i = 12; i <= 19; ++i) dlg.SetEnabled(Field(i), true);
    for (int i = 36; i <= 43; ++i) dlg.SetEnabled(Field(i), true);
    OnNarrowChanged();
  } else {
    data.ComboSel[10] = 0;
    dlg.SetSelection(formid::kNarrowCombo, 0);
    dlg.SetEnabled(formid::kNarrowCombo, false);
    for (int i : {13, 14, 18, 19, 37, 38, 42, 43}) dlg.SetEnabled(Field(i), false);
  }
}

// Narrow limits need SPI. Choosing item 1 while list 9 is at 0 sets list 10 back to 0 in model and
// dialog; with SPI on it opens the four fields, and item 0 closes them.
void LayoutDlg::OnNarrowChanged() {
  if (!Cei()) return;
  const int selection = dlg.Selection(formid::kNarrowCombo);
  data.ComboSel[10] = static_cast<uint8_t>(selection);
  bool enable = false;
  if (selection == 1) {
    data.ComboSel[9] = static_cast<uint8_t>(dlg.Selection(formid::kSpiCombo));
    if (data.ComboSel[9] == 0) {
      data.ComboSel[10] = 0;
      dlg.SetSelection(formid::kNarrowCombo, 0);
    } else {
      enable = true;
    }
  }
  if (selection == 1 && !enable) return;  // snapped back: the fields stay as they are
  for (int i : {18, 19, 42, 43}) dlg.SetEnabled(Field(i), enable);
}

void LayoutDlg::OnButton(int id) {
  switch (id) {
    case formid::kRead:
      OnRead();
      break;
    case formid::kLoad:
      OnLoad();
      break;
    case formid::kSave:
      OnSave();
      break;
    case formid::kSaveAs:
      OnSaveAs();
      break;
    case formid::kWrite:
      OnWrite();
      break;
    case formid::kPrint:
      OnPrint();
      break;
    case formid::kFresh:
      OnFresh();
      break;
    default:
      break;
  }
}

bool LayoutDlg::OnLoad() {
  // A file replaces everything the form shows: the user's edits are not
  // thrown away without a yes.
  if (HoldsUnsavedEntries() && !ctx_.ui.AskYesNo({ctx_.texts.sToolText[tooltext::kLoadDiscardsAsk],
                                                  "", MessageIcon::Warning, ""}))
    return false;
  std::string path;
  if (!ctx_.ui.AskOpenFile(kLayoutFilter, "", path)) return false;
  // A file that cannot be read changes nothing: the form keeps its entries
  // and the file it came from, so that the next Save neither loses the
  // entries that have no control nor writes over the file that failed.
  const FormData before = data;
  // The reader fills only the entries a file contains. Without the reset, a short file would leave
  // entries of the previous record in the rest.
  ResetFormData();
  const FileResult read = ReadLayoutFile(path, data);
  if (!read.ok) {
    data = before;
    ctx_.ui.ShowMessage(
        {path, ctx_.texts.sTitleString[kErrorCaption], MessageIcon::Error, read.reason});
    return false;
  }
  ctx_.keep.LayoutFilePath = path;
  LayoutFileName = FileNameOf(path);
  ComputeCurvePoints();
  FillForm();
  KeepShown();
  SetStatus(LayoutFileName);
  // The next Write sends every field its mode and enables allow. The
  // record's own fields (project, serial number, address) go to no register.
  for (size_t i = 3; i < data.SavedFieldText.size(); ++i) data.SavedFieldText[i] += "1";
  // A saved value must differ from the current one to count as changed: here 0 becomes 1 and
  // anything else 0, while the texts above get an extra digit, "50" becoming "501". The unsaved
  // check compares with kept_ instead, so this does not look like an edit.
  for (int k = 1; k <= 10; ++k) {
    uint8_t& saved = data.SavedComboSel[static_cast<size_t>(k)];
    saved = saved == 0 ? 1 : 0;
  }
  return true;
}

// The suffix goes to both path and shown name, so "site" becomes "site.dat" in each. A path
// without a file name, such as one ending in a separator, stops before anything is written.
bool LayoutDlg::OnSaveAs() {
  std::string path;
  if (!ctx_.saveDialog.AskSaveFile(kLayoutFilter, path)) return false;
  LayoutFileName = FileNameOf(path);
  if (!LayoutFileName.empty()) {
    const std::string suffix = LayoutSuffix(LayoutFileName);
    ctx_.keep.LayoutFilePath = path + suffix;
    LayoutFileName += suffix;
  }
  if (LayoutFileName.empty()) return false;
  ReadForm();
  return WriteLayout();
}

bool LayoutDlg::OnSave() {
  if (LayoutFileName.empty()) return OnSaveAs();
  ReadForm();
  return WriteLayout();
}

// Writes `data` as it stands, so callers run ReadForm first. The baseline moves only after
// success; after a failure the entries still count as unsaved and MayClose keeps the form open.
bool LayoutDlg::WriteLayout() {
  const FileResult written =
      WriteLayoutFile(ctx_.keep.LayoutFilePath, LayoutFileText(data, ctx_.keep.write));
  if (!written.ok) {
    ctx_.ui.ShowMessage({ctx_.keep.LayoutFilePath, ctx_.texts.sTitleString[kErrorCaption],
                         MessageIcon::Error, written.reason});
    return false;
  }
  SetStatus(LayoutFileName);
  KeepShown();
  return true;
}

bool LayoutDlg::MayClose() {
  if (!HoldsUnsavedEntries()) return true;
  const Texts& t = ctx_.texts;
  const SaveQuestion question{
      {t.sToolText[tooltext::kCloseFormUnsavedAsk], dlg.Title(), MessageIcon::Warning, ""},
      t.sToolText[tooltext::kAnswerSave],
      t.sToolText[tooltext::kAnswerDiscard],
      t.sToolText[tooltext::kAnswerCancel]};
  switch (ctx_.ui.AskSaveOrDiscard(question)) {
    case SaveChoice::Save:
      return OnSave();
    case SaveChoice::Discard:
      // With the present entries as the new baseline, a second close request finds nothing unsaved
      // and does not ask again.
      KeepShown();
      return true;
    case SaveChoice::Cancel:
      break;
  }
  return false;
}

bool LayoutDlg::OnPrint() {
  const std::unique_ptr<Surface> printer = ctx_.ui.AskPrinter();
  if (!printer) return false;
  ReadForm();
  return PrintPage(*printer, "");
}

bool LayoutDlg::OnSavePdf() {
  std::string path;
  if (!ctx_.saveDialog.AskSaveFile(kPdfFilter, path) || path.empty()) return false;
  if (!EndsWithPdf(path)) path += ".pdf";
  return SavePdf(path);
}

bool LayoutDlg::SavePdf(const std::string& path) {
  std::string reason;
  const std::unique_ptr<Surface> page = ctx_.ui.PdfPage(path, reason);
  if (!page) {
    ctx_.ui.ShowMessage({path, ctx_.texts.sTitleString[kErrorCaption], MessageIcon::Error, reason});
    return false;
  }
  ReadForm();
  return PrintPage(*page, path);
}

bool LayoutDlg::PrintPage(Surface& page, const std::string& where) {
  const PrintSource source{data, ctx_.texts, ctx_.handover.FormMode, EditionTable[0].Company};
  // False means that the surface refused to begin or end the document; the drawing in between
  // reports nothing.
  if (PrintForm(page, source)) return true;
  // A job the printer or the file refused is not a printed record.
  ctx_.ui.ShowMessage({where.empty() ? PrintJobName(source) : where,
                       ctx_.texts.sTitleString[kErrorCaption], MessageIcon::Error, ""});
  return false;
}

void LayoutDlg::SetStatus(const std::string& text) {
  dlg.SetText(formid::kStatus, text);
}

}  // namespace pel
