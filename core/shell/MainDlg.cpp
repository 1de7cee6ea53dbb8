#include "shell/MainDlg.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string_view>

#include "link/LineTiming.h"
#include "link/ModbusCodec.h"
#include "shell/ConfigFile.h"
#include "shell/ConfigNotesMessage.h"
#include "shell/Edition.h"
#include "text/FillIn.h"
#include "text/LanguageFile.h"
#include "text/ToolTexts.h"
#include "text/Utf8Path.h"
#include "ui/MainWindowTemplate.h"

namespace pel {
namespace {

// Texts of sTitleString this unit shows.
constexpr size_t kThreadFailText = 51;      // "Create Thread Faile"
constexpr size_t kAlarmCaption = 52;        // "Alarm"
constexpr size_t kReadText = 53;            // "Read"
constexpr size_t kConnectFirstText = 56;    // "Connect Internet First"
constexpr size_t kNetBusyText = 57;         // "Net Busy"
constexpr size_t kComOpenFailText = 59;     // "COM Open Fail"
constexpr size_t kErrorCaption = 60;        // "Error"
constexpr size_t kComSettingFailText = 61;  // "COM Setting Fail!!"
constexpr size_t kComMaskFailText = 62;     // "COM Mask Set Failt"
constexpr size_t kComCaption = 78;          // "COM:"
constexpr size_t kPasswordCaption = 79;     // "Password:"
constexpr size_t kAddrCaption = 80;         // "Inv Add:"
constexpr size_t kPeriodCaption = 81;       // "Period(ms):"

}  // namespace

const PageTable PageEnabled = {1, 0, 1, 1, 1, 1, 1, 0};
const PageTable ServicePageEnabled = {1, 1, 1, 1, 1, 1, 1, 1};

const PageTable& EditionPages() {
#ifdef PELLATOR_SERVICE_EDITION
  return ServicePageEnabled;
#else
  return PageEnabled;
#endif
}

// Columns: edit 1027, edit 1028, list 1000, edit 1003, button 1002, icon 1024,
// list 1050, check box 1061, check box 1062.
const std::array<int, 9> PageControlIds = {1027, 1028, 1000, 1003, 1002, 1024, 1050, 1061, 1062};
const std::array<std::array<uint8_t, 9>, page::kCount> PageControls = {{
    {0, 0, 0, 0, 0, 0, 0, 0, 0},  // 0 Device Info
    {0, 0, 0, 0, 0, 0, 0, 0, 0},  // 1 Read CMD
    {0, 0, 0, 1, 0, 0, 1, 1, 1},  // 2 Grid CMD
    {0, 0, 1, 1, 0, 0, 0, 0, 1},  // 3 Parameter
    {0, 0, 0, 0, 0, 0, 0, 0, 0},  // 4 Auto Test
    {0, 0, 0, 1, 1, 0, 0, 0, 0},  // 5 FW Update
    {0, 1, 0, 1, 0, 1, 0, 0, 0},  // 6 Product Set
    {1, 1, 0, 1, 1, 0, 0, 0, 0},  // 7 Net Set
}};

namespace {

// The pages whose runs the remote link mirrors as an operation of the site's.
constexpr PageTable RemoteOperationPages = {1, 1, 1, 1, 1, 0, 1, 0};

constexpr const char* kLanguageFileMissing = "Language File Not Founded.";

// What Start asks of the address and the period.
struct StartFieldRange {
  int controlId;
  uint32_t low;
  uint32_t high;
};
constexpr StartFieldRange kStartFieldRanges[] = {
    {id::kInvAddr, 1, 247},
    // Below the shortest period the line cannot carry the longest exchange.
    {id::kSciTime, kShortestPollPeriodMs, kLongestPollPeriodMs},
};

// The login text has room for four digits of the service code.
constexpr uint32_t kMaxServiceCode = 9999;

// A field bound to an unsigned member: decimal digits only, at most 32 bits.
bool ParseUnsigned(const std::string& text, uint32_t& value) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  size_t end = text.size();
  while (end > i && text[end - 1] == ' ') --end;
  if (i == end) return false;
  uint64_t n = 0;
  for (; i < end; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    n = n * 10 + static_cast<uint64_t>(text[i] - '0');
    if (n > 0xFFFFFFFFull) return false;
  }
  value = static_cast<uint32_t>(n);
  return true;
}

}  // namespace

// The main window as its pages see it.
class MainDlg::ShellContext final : public PageContext {
 public:
  explicit ShellContext(MainDlg& w)
      : PageContext({w.cycle, w.run, w.texts, w.settings, w.fields, w.dlg, w.ui(), w.clock(),
                     w.fwImage, w.programDir, w.files()}),
        w_(w) {}
  void StopPolling() override { w_.StopPolling(); }
  bool ReadFields() override { return w_.ReadFields(); }
  void ShowFields() override { w_.ShowFields(); }
  int SelectedRow(int listId) const override { return w_.SelectedRow(listId); }
  void FillList(int listId, const std::vector<ListItem>& items) override {
    w_.FillList(listId, items);
  }

 private:
  MainDlg& w_;
};

MainDlg::MainDlg(Texts& texts_, FwImage* fwImage_, std::string programDir_, Host host)
    : host_(std::move(host)),
      texts(texts_),
      cycle(host_.port),
      frame(cycle.frame()),
      fwImage(fwImage_),
      programDir(std::move(programDir_)),
      dlg(kMainDlgWidth, kMainDlgHeight, DialogFont{"Arial", 10}, MainWindowTemplate()) {
  // At construction the strings are empty and the numbers 0; the configuration fills them.
  settings.ComName.clear();
  settings.InvAddr = 0;
  settings.SciTime = 0;
  dlg.SetIcon(id::kPageIcon, icon::kPurpleLight);
  context_ = std::make_unique<ShellContext>(*this);
  FileLocationInputs beside;
  beside.programDir = programDir;
  locations_ = DecideFileLocations(beside);
}

MainDlg::~MainDlg() = default;

void MainDlg::PushRemoteImage() {
  if (link_) link_->PushImage();
}

void MainDlg::SetPage(uint8_t p, std::unique_ptr<PageHandler> handler) {
  pages_[p] = std::move(handler);
}

std::string MainDlg::ConfigPath() const {
  return ConfigFilePath(locations_.configDir);
}

bool MainDlg::LoadLanguageOf(uint8_t languageId) {
  const std::string file = FindInDirs(locations_.languageDirs, LanguageFileName(languageId));
  const std::string dir =
      file.empty() ? programDir : Utf8FromPath(PathFromUtf8(file).parent_path());
  if (LoadLanguage(texts, dir, languageId)) {
    shownLanguage_ = languageId;
    return true;
  }
  // The texts stay as they were; the box says which file was looked for.
  const std::string looked =
      Utf8FromPath(PathFromUtf8(dir) / PathFromUtf8(LanguageFileName(languageId)));
  ui().ShowMessage({kLanguageFileMissing, "", MessageIcon::None, looked});
  return false;
}

void MainDlg::OnInitDialog() {
  LoadConfig();
  LoadLanguageOf(settings.LanguageId);
  // Said once, in the language just loaded, all in one box.
  const std::string configNote =
      ConfigNotesMessage(configNotes_, ConfigPath(), keptConfig_, texts.sToolText,
                         [this](const std::string& key) { return CaptionOfSetting(key); });
  if (!configNote.empty())
    ui().ShowMessage({configNote, texts.sTitleString[kErrorCaption], MessageIcon::Warning, ""});
  printCompany = std::string(EditionTable[0].Company);
  run.CurrentTab = 0;
  ApplyLanguage();
  run.RemoteMode = 0;
  ShowFields();
  if (!host_.startPollThread()) {
    ui().ShowMessage({texts.sTitleString[kThreadFailText], texts.sTitleString[kAlarmCaption],
                      MessageIcon::Information, ""});
    return;
  }
  pollThreadRunning = true;
  run.Timer1PeriodMs = 1000;
  run.RemotePending = 0;
}

void MainDlg::LoadConfig() {
  configNotes_ = ConfigNotes{};
  keptConfig_.clear();
  if (!ReadConfigFile(ConfigPath(), settings, &configNotes_)) {
    // What the user had stays beside, for a look or a repair by hand.
    keptConfig_ = KeepRefusedConfig(ConfigPath());
    settings = Settings{};
    ShowFields();
    if (!locations_.besideProgram) MakeFolder(locations_.configDir);
    WriteConfigFile(ConfigPath(), settings);
  }
  cycle.PollPeriodMs = settings.SciTime;
  ShowFields();
}

bool MainDlg::WriteConfig() {
  ReadFields();
  if (!locations_.besideProgram) MakeFolder(locations_.configDir);
  std::string failure;
  if (WriteConfigFile(ConfigPath(), settings, &failure)) return true;
  // The failure reads "path: reason"; the text names both itself.
  const std::string prefix = ConfigPath() + ": ";
  const std::string reason =
      failure.rfind(prefix, 0) == 0 ? failure.substr(prefix.size()) : failure;
  ui().ShowMessage({FillIn(texts.sToolText[tooltext::kConfigNotSaved], {ConfigPath(), reason}),
                    texts.sTitleString[kErrorCaption], MessageIcon::Warning, ""});
  return false;
}

bool MainDlg::ReadFields() {
  return ReadFieldsChecked(false);
}

bool MainDlg::ReadFieldsChecked(bool starting) {
  bool ok = true;
  std::string refused;  // the caption of the first field refused
  auto number = [&](int controlId, uint32_t& member) {
    // The login code starts empty: no code is no number, not a refusal.
    if (controlId == id::kNumberField &&
        dlg.Text(controlId).find_first_not_of(' ') == std::string::npos) {
      member = 0;
      return;
    }
    if (!ParseUnsigned(dlg.Text(controlId), member)) {
      if (ok) refused = CaptionOf(controlId);
      ok = false;
    }
  };
  settings.ComName = dlg.Text(id::kComName);
  fields.PasswordText = dlg.Text(id::kPassword);
  fields.ValueText = dlg.Text(id::kValueText);
  number(id::kNumberField, fields.NumberField);
  fields.SecondText = dlg.Text(id::kSecondText);
  number(id::kInvAddr, settings.InvAddr);
  fields.ThirdText = dlg.Text(id::kThirdText);
  number(id::kSciTime, settings.SciTime);
  if (!ok) {
    const std::string text = starting ? FillIn(texts.sToolText[tooltext::kFieldInvalid], {refused})
                                      : texts.sToolText[tooltext::kNotAWholeNumber];
    ui().ShowMessage({text, "", MessageIcon::Warning, ""});
    return false;
  }
  return !starting || StartFieldsHold();
}

bool MainDlg::StartFieldsHold() {
  if (settings.ComName.find_first_not_of(" \t") == std::string::npos) {
    ui().ShowMessage({FillIn(texts.sToolText[tooltext::kPortFieldEmpty], {CaptionOf(id::kComName)}),
                      "", MessageIcon::Warning, ""});
    return false;
  }
  // The address is one inverter's on the line (never the broadcast, which no
  // inverter answers), the period one the ticker keeps.
  PageHandler* shown = pages_[run.CurrentPage].get();
  for (const StartFieldRange& r : kStartFieldRanges) {
    const uint32_t v = r.controlId == id::kInvAddr ? settings.InvAddr : settings.SciTime;
    if (v >= r.low && v <= r.high) continue;
    if (r.controlId == id::kInvAddr && v == 0 && shown && shown->TakesBroadcastAddress(*context_))
      continue;
    ui().ShowMessage(
        {FillIn(texts.sToolText[tooltext::kFieldOutOfRange],
                {CaptionOf(r.controlId), std::to_string(r.low), std::to_string(r.high)}),
         "", MessageIcon::Warning, ""});
    return false;
  }
  return true;
}

std::string MainDlg::CaptionOfSetting(const std::string& key) const {
  if (key == "Invaddr") return CaptionOf(id::kInvAddr);
  if (key == "SCItime") return CaptionOf(id::kSciTime);
  if (key == "COM") return CaptionOf(id::kComName);
  if (key == "Language") return texts.sMenuText[3];
  return key;
}

std::string MainDlg::CaptionOf(int controlId) const {
  // From the texts, not the labels: at start-up no page is laid out yet.
  switch (controlId) {
    case id::kInvAddr:
      return texts.sTitleString[kAddrCaption];
    case id::kSciTime:
      return texts.sTitleString[kPeriodCaption];
    case id::kComName:
      return texts.sTitleString[kComCaption];
    default:
      return dlg.Text(controlId);
  }
}

void MainDlg::ShowFields() {
  dlg.SetText(id::kComName, settings.ComName);
  dlg.SetText(id::kPassword, fields.PasswordText);
  dlg.SetText(id::kValueText, fields.ValueText);
  // A code of its own is typed blind: an unset one must not be a hidden 0.
  dlg.SetText(id::kNumberField,
              fields.NumberField == 0 ? std::string() : std::to_string(fields.NumberField));
  dlg.SetText(id::kSecondText, fields.SecondText);
  dlg.SetText(id::kInvAddr, std::to_string(settings.InvAddr));
  dlg.SetText(id::kThirdText, fields.ThirdText);
  dlg.SetText(id::kSciTime, std::to_string(settings.SciTime));
}

void MainDlg::ShowValue(int controlId, std::string_view text) {
  dlg.SetText(controlId, text);
}

void MainDlg::BuildMenu() {
  const auto& m = texts.sMenuText;
  const auto& t = texts.sToolText;
  dlg.SetMenu({
      {m[0],
       {{texts.sToolText[tooltext::kMenuFindInverter], cmd::kFindInverter},
        {texts.sToolText[tooltext::kMenuAdapterEchoes], cmd::kAdapterEchoes, adapterEchoes, true},
        {m[2], cmd::kExit}}},
      {m[3],
       {{"English", cmd::kEnglish, shownLanguage_ == 0},
        {"Deutsch", cmd::kGerman, shownLanguage_ == 1},
        {"Italiano", cmd::kItalian, shownLanguage_ == 2},
        {"\xE7\xAE\x80\xE4\xBD\x93\xE4\xB8\xAD\xE6\x96\x87", cmd::kChinese, shownLanguage_ == 3}}},
      {m[4], {{m[5], cmd::kFormVde}, {m[6], cmd::kFormCei}}},
      {t[tooltext::kViewMenu],
       {{t[tooltext::kTrendMenu], cmd::kTrend}, {t[tooltext::kCsvLogMenu], cmd::kCsvLog}}},
      {m[7], {{m[8], cmd::kManual}, {m[9], cmd::kAbout}}},
  });
}

void MainDlg::ApplyLanguage() {
  BuildMenu();

  std::vector<std::string> tabs;
  for (uint8_t p = 0; p < page::kCount; ++p) {
    if (!(*pageEnabled)[p]) continue;
    PageOfTab[tabs.size()] = p;
    tabs.push_back(texts.sButtonVew[2][p]);
  }
  dlg.SetItems(id::kTabs, std::move(tabs));

  for (const auto& p : pages_)
    if (p) p->OnLanguage(*context_);

  dlg.SetSelection(id::kTabs, run.CurrentTab);
  LayoutPage();
}

void MainDlg::ResetPageLabels() {
  const auto& labels = texts.sTextV[run.CurrentPage];
  for (int i = 0; i < 28; ++i) dlg.SetText(LabelControl(i), labels[static_cast<size_t>(i)]);
}

void MainDlg::LayoutPage() {
  const int tab = std::max(dlg.Selection(id::kTabs), 0);
  run.CurrentTab = static_cast<uint8_t>(tab);
  LayoutPageOf(PageOfTab[run.CurrentTab]);
}

void MainDlg::LayoutPageOf(uint8_t p) {
  ReadFields();
  if (run.CurrentPage == page::kNetSet) netSetEntries_ = {fields.SecondText, fields.ValueText};
  // The run ends on the page it ran on: that page closes its record and says
  // what it misses before the next page is drawn.
  StopPolling();
  run.CurrentPage = p;

  ResetPageLabels();
  dlg.SetText(id::kComCaption, texts.sTitleString[kComCaption]);
  dlg.SetText(id::kPasswordCaption, texts.sTitleString[kPasswordCaption]);
  dlg.SetText(id::kAddrCaption, texts.sTitleString[kAddrCaption]);
  dlg.SetText(id::kPeriodCaption, texts.sTitleString[kPeriodCaption]);

  for (size_t c = 0; c < PageControlIds.size(); ++c)
    dlg.SetVisible(PageControlIds[c], PageControls[p][c] != 0);
  dlg.SetVisible(id::kThirdText, false);
  dlg.SetVisible(id::kProgressBar, false);
  dlg.SetProgress(id::kProgressBar, 0, 0);
  for (int e = 0; e < 8; ++e) dlg.SetVisible(id::kFirstPointEdit + e, false);

  dlg.SetText(id::kSecondOption, texts.sTitleString[kReadText]);
  dlg.SetIcon(id::kPageIcon, icon::kPurpleLight);
  dlg.SetText(id::kPageButton, texts.sButtonVew[3][p]);
  dlg.SetText(id::kStartStop, texts.sButtonVew[0][p]);

  fields.ValueText.clear();
  if (pages_[p])
    pages_[p]->OnLayout(*context_);
  else
    fields.SecondText.clear();
  // The service address and port stay as typed across layouts.
  if (p == page::kNetSet) {
    fields.SecondText = netSetEntries_.first;
    fields.ValueText = netSetEntries_.second;
  }
  ShowFields();

  if (run.RemoteState > 2) run.RemoteState = 2;
  dlg.SetTitle(std::string(EditionTable[0].Title) + " -- " + texts.sButtonVew[2][p]);
}

void MainDlg::OnTabChange() {
  // The site's own user cannot change the page the desk drives; a firmware
  // update or a self-test ends only when the user says so, as at Cancel.
  if (run.RemoteMode == 1 || !MayEndRun()) {
    dlg.SetSelection(id::kTabs, run.CurrentTab);
    return;
  }
  dlg.SetSelection(id::kParamList, 0);
  dlg.SetSelection(id::kGridCmdList, 0);
  LayoutPage();
  if (run.RemotePending == 1) {
    ui().ShowMessage({texts.sTitleString[kNetBusyText], "", MessageIcon::None, ""});
    return;
  }
  if (link_) link_->AfterTabChange();
}

int MainDlg::SelectedRow(int listId) const {
  return RowOfItem(listId, dlg.Selection(listId));
}

int MainDlg::RowOfItem(int listId, int item) const {
  const std::vector<uint8_t>& rows = listId == id::kGridCmdList ? gridCmdRows_ : paramRows_;
  if (listId != id::kGridCmdList && listId != id::kParamList) return -1;
  if (item < 0 || static_cast<size_t>(item) >= rows.size()) return -1;
  return rows[static_cast<size_t>(item)];
}

void MainDlg::FillList(int listId, const std::vector<ListItem>& items) {
  std::vector<uint8_t>& rows = listId == id::kGridCmdList ? gridCmdRows_ : paramRows_;
  rows.clear();
  std::vector<std::string> captions;
  captions.reserve(items.size());
  for (const ListItem& item : items) {
    captions.push_back(item.text);
    rows.push_back(item.row);
  }
  dlg.SetItems(listId, std::move(captions));
}

void MainDlg::OnListSelection(int listId) {
  if (pages_[run.CurrentPage]) pages_[run.CurrentPage]->OnListSelection(*context_, listId);
}

bool MainDlg::OpenPort(const std::string& name) {
  PortFailure failure;
  const PortOpenResult result = cycle.OpenPort(name, failure);
  auto detail = [&failure] {
    std::string d = failure.reason;
    if (!failure.remedy.empty()) d += (d.empty() ? "" : "\n") + failure.remedy;
    return d;
  };
  switch (result) {
    case PortOpenResult::Ok:
      return true;
    case PortOpenResult::OpenFailed:
      ui().ShowMessage({texts.sTitleString[kComOpenFailText], texts.sTitleString[kErrorCaption],
                        MessageIcon::Error, detail()});
      return false;
    case PortOpenResult::SettingsFailed:
      ui().ShowMessage({texts.sTitleString[kComSettingFailText], texts.sTitleString[kErrorCaption],
                        MessageIcon::Error, detail()});
      return false;
    case PortOpenResult::MaskFailed:
      ui().ShowMessage({texts.sTitleString[kComMaskFailText], texts.sTitleString[kErrorCaption],
                        MessageIcon::Error, detail()});
      return false;
  }
  return false;
}

bool MainDlg::OpenLineForOwnRun() {
  StopPolling();
  return ReadFieldsChecked(true) && OpenPort(settings.ComName);
}

void MainDlg::StopPolling() {
  cycle.Stop();
  dlg.SetText(id::kStartStop, texts.sButtonVew[0][run.CurrentPage]);
  if (pages_[run.CurrentPage]) {
    pages_[run.CurrentPage]->MarkStopped();
    pages_[run.CurrentPage]->OnStopped(*context_);
  }
}

void MainDlg::OnPeerStartStop() {
  peerPress_ = true;
  OnStartStop();
  peerPress_ = false;
}

void MainDlg::OnPeerRunEnded() {
  // Nothing of this side's own ran (the site had the operation), so there is
  // nothing to ask and nothing to send: the button only shows the next run.
  if (run.RemoteMode != 2 || !cycle.Running()) return;
  StopPolling();
}

void MainDlg::OnStartStop() {
  if (run.CurrentPage == page::kNetSet) {
    LayoutPage();
    return;
  }
  if (PortOpen() || cycle.Running()) {
    if (!MayEndRun()) return;
    StopPolling();
    if (run.RemoteMode == 1) run.Timer1PeriodMs = 1000;
  } else {
    if (run.RemoteMode != 0) {
      if (run.RemoteState < 2) {
        ui().ShowMessage({texts.sTitleString[kConnectFirstText], "", MessageIcon::None, ""});
        return;
      }
      if (run.RemotePending == 1) {
        ui().ShowMessage({texts.sTitleString[kNetBusyText], "", MessageIcon::None, ""});
        return;
      }
    }
    if (run.RemoteMode != 2) {
      // A field the user got wrong stops here: no run on an old address.
      if (!ReadFieldsChecked(true)) return;
      portFailed_ = false;
      if (!OpenPort(settings.ComName)) return;
    }
    dlg.SetText(id::kStartStop, texts.sButtonVew[1][run.CurrentPage]);
    if (pages_[run.CurrentPage]) pages_[run.CurrentPage]->MarkRunning();
    cycle.Start(settings.SciTime);
    run.AuxCounter = 0;
    if (run.RemoteMode == 1) run.Timer1PeriodMs = 200;
    ResetPageLabels();
  }
  if (link_) link_->AfterStartStop();
}

void MainDlg::EndOnPortFailure(PortFailure failure) {
  const uint8_t step = cycle.PollStep;
  PageHandler* page = pages_[run.CurrentPage].get();
  portFailed_ = true;
  StopPolling();
  if (page) page->OnPortFailed(*context_, failure, step);
  ui().ShowMessage({failure.reason, texts.sTitleString[60], MessageIcon::Error, failure.remedy});
}

void MainDlg::OnPollMessage() {
  // On the service side the inverter is at the peer: no port to read, and
  // while the peer runs the operation, nothing to do here.
  const bool serviceSide = run.RemoteMode == 2;
  if (serviceSide && run.RemoteState == 3) return;
  if (!cycle.Collect(!serviceSide)) {
    // A device server's connection that failed ends the run at once: its
    // retries could only wait out an answer that cannot come.
    if (const PortFailure* failure = cycle.Failure()) EndOnPortFailure(*failure);
    return;
  }
  PageHandler* handler = pages_[run.CurrentPage].get();
  if (!handler) return;
  // Over the link the site runs the operation and the desk shows the site's
  // texts: a run of a page the link mirrors is a remote operation under way.
  if (run.RemoteMode != 0 && RemoteOperationPages[run.CurrentPage]) run.RemoteState = 3;
  handler->OnPoll(*context_);
  cycle.Deliver();
}

void MainDlg::OnTimer1() {
  // Timer 1 carries only the remote link's duties.
  if (link_) link_->OnTimer1();
}

void MainDlg::OnPageButton() {
  if (run.CurrentPage == page::kNetSet) {
    // Connect: "ss" in the address field makes this copy the service side.
    if (!link_ || !ReadFields()) return;
    // The login carries the code as four digits at most: a longer one could
    // never log in, which the site would learn only after five tries.
    const bool noCode = dlg.Text(id::kNumberField).find_first_not_of(' ') == std::string::npos;
    if (noCode || fields.NumberField > kMaxServiceCode) {
      ui().ShowMessage(
          {FillIn(texts.sToolText[tooltext::kServiceCodeTooLong], {texts.sTextV[page::kNetSet][4]}),
           "", MessageIcon::Warning, ""});
      return;
    }
    link_->OnConnectButton(fields.SecondText, fields.ValueText, fields.NumberField);
    return;
  }
  if (pages_[run.CurrentPage]) pages_[run.CurrentPage]->OnPageButton(*context_);
}

void MainDlg::RunAbout() {
  const std::string title = std::string(EditionTable[0].Title) + std::string(EditionTable[0].Code) +
                            std::string(VersionString);
  std::string lines[4] = {texts.sAboutText[1], texts.sAboutText[2], texts.sAboutText[3],
                          texts.sAboutText[4]};
  // The first note says the reports are kept in the program's directory,
  // which holds only for a copy that keeps its files there.
  if (!locations_.besideProgram)
    lines[0] = FillIn(texts.sToolText[tooltext::kAboutReportsIn], {locations_.documentsDir});
  ui().RunAbout(title, texts.sAboutText[0], lines);
}

void MainDlg::OnMenuCommand(int command) {
  switch (command) {
    case cmd::kExit:
      if (!MayEndRun()) break;
      StopPolling();
      WriteConfig();
      ui().EndMainWindow();
      break;
    case cmd::kEnglish:
    case cmd::kGerman:
    case cmd::kItalian:
    case cmd::kChinese:
      // Laying the page out anew would end the run; the choice is not kept
      // for later either: the user chooses again once the run has ended.
      if (GuardedRunActive()) {
        BuildMenu();
        ui().ShowMessage(
            {texts.sToolText[tooltext::kLanguageWaitsForRun], "", MessageIcon::Information, ""});
        break;
      }
      settings.LanguageId = static_cast<uint8_t>(command - cmd::kEnglish);
      LoadLanguageOf(settings.LanguageId);
      ApplyLanguage();
      break;
    case cmd::kFormVde:
    case cmd::kFormCei:
      ReadFields();
      form.FormPortName = settings.ComName;
      // The form cannot have the port while this window's run holds it.
      form.MainWindowHoldsPort = PortOpen();
      form.FormInvAddr = SlaveAddress();
      if (command == cmd::kFormCei) cycle.PollPeriodMs = settings.SciTime;
      form.FormMode = command == cmd::kFormVde ? formmode::kVde : formmode::kCei;
      form.MainCycle = &cycle;
      ui().RunForm(form);
      break;
    case cmd::kManual: {
      const ManualChoice manual = FindManual(locations_, settings.LanguageId);
      // A missing file and a file nothing can show need different help: the
      // second gives the path, for a viewer the user starts by hand.
      const size_t failure = !manual.found                     ? tooltext::kManualMissing
                             : !ui().OpenDocument(manual.path) ? tooltext::kNoPdfViewer
                                                               : tooltext::kCount;
      if (failure != tooltext::kCount)
        ui().ShowMessage({FillIn(texts.sToolText[failure], {manual.path}),
                          texts.sTitleString[kErrorCaption], MessageIcon::Warning, ""});
      break;
    }
    case cmd::kAbout:
    case cmd::kAboutSystem:
      RunAbout();
      break;
    case cmd::kPlaceholder:
      ui().RunPlaceholderDialog();
      break;
    case cmd::kAdapterEchoes:
      adapterEchoes = !adapterEchoes;
      host_.adapterEchoes(adapterEchoes);
      BuildMenu();
      break;
    case cmd::kFindInverter: {
      // The search needs the port to itself: a run ends first, asked as Exit asks.
      if (!MayEndRun()) break;
      StopPolling();
      ReadFields();
      const std::optional<uint8_t> address = ui().FindInverter(settings.ComName);
      if (address) {
        settings.InvAddr = *address;
        ShowFields();
      }
      break;
    }
    default:
      break;
  }
}

void MainDlg::OnClose() {
  if (!MayEndRun()) return;
  StopPolling();
  pollThreadRunning = false;
  WriteConfig();
  ui().EndMainWindow();
}

void MainDlg::OnEscape() {
  if (!MayEndRun()) return;
  StopPolling();
  ui().EndMainWindow();
}

bool MainDlg::GuardedRunActive() const {
  return cycle.Running() &&
         (run.CurrentPage == page::kFwUpdate || run.CurrentPage == page::kAutoTest);
}

bool MainDlg::MayEndRun() {
  if (!GuardedRunActive() || peerPress_) return true;
  const size_t question =
      run.CurrentPage == page::kFwUpdate ? tooltext::kStopFirmwareUpdate : tooltext::kStopSelfTest;
  return ui().AskYesNo({texts.sToolText[question], "", MessageIcon::Warning, ""});
}

}  // namespace pel
