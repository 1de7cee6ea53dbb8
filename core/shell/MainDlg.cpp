#include "shell/MainDlg.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "link/ModbusCodec.h"
#include "pages/GridCommandTable.h"
#include "remote/RemoteLink.h"
#include "shell/ConfigFile.h"
#include "shell/MainDlgRemoteHost.h"
#include "shell/Edition.h"
#include "text/LanguageFile.h"
#include "ui/MainWindowTemplate.h"

namespace pel {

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

const std::array<uint8_t, 37> ParamEnabled = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
                                              1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
                                              1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};

namespace {

constexpr const char* kLanguageFileMissing = "Language File Not Founded.";
constexpr const char* kNotAnUnsignedNumber = "Please enter a positive whole number.";

std::string NumberedItem(int number, const std::string& name) {
  char prefix[16];
  std::snprintf(prefix, sizeof prefix, "%02d.", number);
  return prefix + name;
}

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
      : PageContext({w.frame, w.run, w.texts, w.settings, w.fields, w.dlg, w.ui(), w.clock(),
                     w.fwImage, w.programDir}),
        w_(w) {}
  void StopPolling() override { w_.StopPolling(); }
  bool ReadFields() override { return w_.ReadFields(); }
  void ShowFields() override { w_.ShowFields(); }
  int SelectedRow(int listId) const override { return w_.SelectedRow(listId); }

 private:
  MainDlg& w_;
};

MainDlg::MainDlg(Texts& texts_, FrameBuf& frame_, FwImage* fwImage_, std::string programDir_,
                 Host host)
    : texts(texts_),
      frame(frame_),
      fwImage(fwImage_),
      programDir(std::move(programDir_)),
      dlg(kMainDlgWidth, kMainDlgHeight, DialogFont{"Arial", 10}, MainWindowTemplate()),
      host_(std::move(host)) {
  // At construction the strings are empty and the numbers 0; the configuration fills them.
  settings.ComName.clear();
  settings.InvAddr = 0;
  settings.SciTime = 0;
  dlg.SetIcon(id::kPageIcon, icon::kPurpleLight);
  context_ = std::make_unique<ShellContext>(*this);
}

MainDlg::~MainDlg() = default;

void MainDlg::AttachLink(LinkSocket& socket) {
  remote_.reset();
  remoteHost_ = std::make_unique<MainDlgRemoteHost>(*this);
  remote_ = std::make_unique<RemoteLink>(run, texts, socket, *remoteHost_);
}

void MainDlg::PushRemoteImage() {
  if (remote_) remote_->PushImage();
}

void MainDlg::SetPage(uint8_t p, std::unique_ptr<PageHandler> handler) {
  pages_[p] = std::move(handler);
}

std::string MainDlg::ConfigPath() const { return ConfigFilePath(programDir); }

void MainDlg::OnInitDialog() {
  LoadConfig();
  if (!LoadLanguage(texts, programDir, settings.LanguageId))
    ui().ShowMessage({kLanguageFileMissing, "", MessageIcon::None, ""});
  printCompany = std::string(EditionTable[0].Company);
  run.CurrentTab = 0;
  ApplyLanguage();
  run.RemoteMode = 0;
  ShowFields();
  if (!host_.startPollThread()) {
    ui().ShowMessage(
        {texts.sTitleString[51], texts.sTitleString[52], MessageIcon::Information, ""});
    return;
  }
  pollThreadRunning = true;
  run.Timer1PeriodMs = 1000;
  run.RemotePending = 0;
}

void MainDlg::LoadConfig() {
  if (!ReadConfigFile(ConfigPath(), settings)) {
    settings = Settings{};
    ShowFields();
    WriteConfigFile(ConfigPath(), settings);
  }
  run.PollPeriodMs = settings.SciTime;
  ShowFields();
}

bool MainDlg::WriteConfig() {
  ReadFields();
  return WriteConfigFile(ConfigPath(), settings);
}

bool MainDlg::ReadFields() {
  bool ok = true;
  auto number = [&](int controlId, uint32_t& member) {
    if (!ParseUnsigned(dlg.Text(controlId), member)) ok = false;
  };
  settings.ComName = dlg.Text(id::kComName);
  fields.PasswordText = dlg.Text(id::kPassword);
  fields.ValueText = dlg.Text(id::kValueText);
  number(id::kNumberField, fields.NumberField);
  fields.SecondText = dlg.Text(id::kSecondText);
  number(id::kInvAddr, settings.InvAddr);
  fields.ThirdText = dlg.Text(id::kThirdText);
  number(id::kSciTime, settings.SciTime);
  if (!ok) ui().ShowMessage({kNotAnUnsignedNumber, "", MessageIcon::Warning, ""});
  return ok;
}

void MainDlg::ShowFields() {
  dlg.SetText(id::kComName, settings.ComName);
  dlg.SetText(id::kPassword, fields.PasswordText);
  dlg.SetText(id::kValueText, fields.ValueText);
  dlg.SetText(id::kNumberField, std::to_string(fields.NumberField));
  dlg.SetText(id::kSecondText, fields.SecondText);
  dlg.SetText(id::kInvAddr, std::to_string(settings.InvAddr));
  dlg.SetText(id::kThirdText, fields.ThirdText);
  dlg.SetText(id::kSciTime, std::to_string(settings.SciTime));
}

void MainDlg::ShowValue(int controlId, std::string_view text) { dlg.SetText(controlId, text); }

void MainDlg::BuildMenu() {
  const auto& m = texts.sMenuText;
  dlg.SetMenu({
      {m[0], {{m[2], cmd::kExit}}},
      {m[3],
       {{"English", cmd::kEnglish},
        {"Deutsch", cmd::kGerman},
        {"Italiano", cmd::kItalian},
        {"\xE7\xAE\x80\xE4\xBD\x93\xE4\xB8\xAD\xE6\x96\x87", cmd::kChinese}}},
      {m[4], {{m[5], cmd::kFormVde}, {m[6], cmd::kFormCei}}},
      {m[7], {{m[8], cmd::kManual}, {m[9], cmd::kAbout}}},
  });
}

void MainDlg::ApplyLanguage() {
  BuildMenu();

  dlg.ClearItems(id::kTabs);
  int position = 0;
  for (uint8_t p = 0; p < page::kCount; ++p) {
    if (!(*pageEnabled)[p]) continue;
    dlg.InsertItem(id::kTabs, position, texts.sButtonVew[2][p]);
    PageOfTab[static_cast<size_t>(position)] = p;
    ++position;
  }

  dlg.ClearItems(id::kParamList);
  position = 0;
  for (int i = 0; i < 37; ++i) {
    if (!ParamEnabled[static_cast<size_t>(i)]) continue;
    dlg.InsertItem(id::kParamList, position, NumberedItem(i + 1, texts.sSETTitle[static_cast<size_t>(i)]));
    ParamOfItem[static_cast<size_t>(position)] = static_cast<uint8_t>(i);
    ++position;
  }

  dlg.ClearItems(id::kGridCmdList);
  position = 0;
  for (int i = 0; i < kGridCommandCount; ++i) {
    if (!GridCmdEnabled[static_cast<size_t>(i)]) continue;
    dlg.InsertItem(id::kGridCmdList, position,
                   NumberedItem(i + 1, texts.sGridCMDT[static_cast<size_t>(i)]));
    GridCmdOfItem[static_cast<size_t>(position)] = static_cast<uint8_t>(i);
    ++position;
  }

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
  run.CurrentPage = p;

  ReadFields();
  StopPolling();

  ResetPageLabels();
  dlg.SetText(id::kComCaption, texts.sTitleString[78]);
  dlg.SetText(id::kPasswordCaption, texts.sTitleString[79]);
  dlg.SetText(id::kAddrCaption, texts.sTitleString[80]);
  dlg.SetText(id::kPeriodCaption, texts.sTitleString[81]);

  for (size_t c = 0; c < PageControlIds.size(); ++c) dlg.SetVisible(PageControlIds[c], PageControls[p][c] != 0);
  dlg.SetVisible(id::kThirdText, false);
  dlg.SetVisible(id::kProgressBar, false);
  dlg.SetProgress(id::kProgressBar, 0, 0);
  for (int e = 0; e < 8; ++e) dlg.SetVisible(id::kFirstPointEdit + e, false);

  dlg.SetText(id::kSecondOption, texts.sTitleString[53]);
  dlg.SetIcon(id::kPageIcon, icon::kPurpleLight);
  dlg.SetText(id::kPageButton, texts.sButtonVew[3][p]);
  dlg.SetText(id::kStartStop, texts.sButtonVew[0][p]);

  fields.ValueText.clear();
  if (pages_[p])
    pages_[p]->OnLayout(*context_);
  else
    fields.SecondText.clear();
  ShowFields();

  if (run.RemoteState > 2) run.RemoteState = 2;
  dlg.SetTitle(std::string(EditionTable[0].Title) + " -- " + texts.sButtonVew[2][p]);
}

void MainDlg::OnTabChange() {
  const PageHandler* shown = pages_[run.CurrentPage].get();
  if (run.RemoteMode == 1 || (shown && shown->HoldsWindowWhileRunning() && run.PollStep != 0)) {
    dlg.SetSelection(id::kTabs, run.CurrentTab);
    return;
  }
  dlg.SetSelection(id::kParamList, 0);
  dlg.SetSelection(id::kGridCmdList, 0);
  LayoutPage();
  if (run.RemotePending == 1) {
    ui().ShowMessage({texts.sTitleString[57], "", MessageIcon::None, ""});
    return;
  }
  if (remote_) remote_->AfterTabChange();
}

int MainDlg::SelectedRow(int listId) const {
  const int s = dlg.Selection(listId);
  if (s < 0) return -1;
  if (listId == id::kGridCmdList) return GridCmdOfItem[static_cast<size_t>(s)];
  if (listId == id::kParamList) return ParamOfItem[static_cast<size_t>(s)];
  return -1;
}

void MainDlg::OnListSelection(int listId) {
  if (pages_[run.CurrentPage]) pages_[run.CurrentPage]->OnListSelection(*context_, listId);
}

bool MainDlg::OpenPort(const std::string& name) {
  PortFailure failure;
  const PortOpenResult result = host_.port.Open(name, failure);
  auto detail = [&failure] {
    std::string d = failure.reason;
    if (!failure.remedy.empty()) d += (d.empty() ? "" : "\n") + failure.remedy;
    return d;
  };
  switch (result) {
    case PortOpenResult::Ok:
      return true;
    case PortOpenResult::OpenFailed:
      ui().ShowMessage({texts.sTitleString[59], texts.sTitleString[60], MessageIcon::Error, detail()});
      return false;
    case PortOpenResult::SettingsFailed:
      ui().ShowMessage({texts.sTitleString[61], texts.sTitleString[60], MessageIcon::Error, detail()});
      return false;
    case PortOpenResult::MaskFailed:
      ui().ShowMessage({texts.sTitleString[62], texts.sTitleString[60], MessageIcon::Error, detail()});
      return false;
  }
  return false;
}

size_t MainDlg::ReadAvailable(uint8_t* destination, size_t position, size_t capacity) {
  uint8_t scratch[SerialPort::kMaxRead] = {};
  if (!host_.port.IsOpen() || position >= capacity) return 0;
  const size_t got = host_.port.ReadAvailable(scratch, sizeof scratch);
  const size_t copied = std::min(got, capacity - position);
  std::memcpy(destination + position, scratch, copied);
  return copied;
}

void MainDlg::WriteFrame(const uint8_t* bytes, size_t length) {
  if (host_.port.IsOpen()) host_.port.Write(bytes, length);
}

void MainDlg::ClosePort() {
  if (host_.port.IsOpen()) host_.port.Close();
}

void MainDlg::StopPolling() {
  if (PortOpen()) {
    run.PollStep = 0;
    ClosePort();
    frame.TxLen = 0;
  }
  run.PollPeriodMs = 1000;
  dlg.SetText(id::kStartStop, texts.sButtonVew[0][run.CurrentPage]);
  run.PollStep = 0;
  if (pages_[run.CurrentPage]) {
    pages_[run.CurrentPage]->MarkStopped();
    pages_[run.CurrentPage]->OnStopped(*context_);
  }
}

void MainDlg::OnStartStop() {
  if (run.CurrentPage == page::kNetSet) {
    LayoutPage();
    return;
  }
  if (PortOpen() || run.PollStep != 0) {
    StopPolling();
    if (run.RemoteMode == 1) run.Timer1PeriodMs = 1000;
  } else {
    if (run.RemoteMode != 0) {
      if (run.RemoteState < 2) {
        ui().ShowMessage({texts.sTitleString[56], "", MessageIcon::None, ""});
        return;
      }
      if (run.RemotePending == 1) {
        ui().ShowMessage({texts.sTitleString[57], "", MessageIcon::None, ""});
        return;
      }
    }
    if (run.RemoteMode != 2) {
      ReadFields();
      if (!OpenPort(settings.ComName)) return;
    }
    dlg.SetText(id::kStartStop, texts.sButtonVew[1][run.CurrentPage]);
    if (pages_[run.CurrentPage]) pages_[run.CurrentPage]->MarkRunning();
    run.PollStep = 1;
    run.RetryCount = 0;
    run.AuxCounter = 0;
    frame.RxStart = 0;
    frame.ledger.Clear();
    run.PollPeriodMs = settings.SciTime;
    if (run.RemoteMode == 1) run.Timer1PeriodMs = 200;
    ResetPageLabels();
  }
  if (remote_) remote_->AfterStartStop();
}

void MainDlg::OnPollMessage() {
  uint8_t* rx = frame.RxBuf();
  BeginTick(frame);
  if (run.RemoteMode == 2) {
    if (run.RemoteState == 3) return;
  } else {
    if (frame.RxStart > 160) frame.RxStart = 0;
    frame.RxLen = frame.RxStart;
    std::memset(rx + frame.RxStart, 0xFF, 10);
    if (PortOpen()) {
      frame.RxLen = static_cast<uint8_t>(
          frame.RxLen + ReadAvailable(rx, frame.RxLen, FrameBuf::kRxSize));
    }
    if (run.RemoteMode == 2 && run.RemoteState == 3) return;
  }
  SettleAnswer(frame);
  frame.RxStart = 0;
  PageHandler* handler = pages_[run.CurrentPage].get();
  if (!handler) return;
  handler->OnPoll(*context_);
  if (frame.TxLen == 0) return;
  // What still waits when a new request goes out belongs to an earlier one;
  // a page that collects an answer over several ticks keeps its bytes.
  if (frame.RxStart == 0) DiscardWaiting();
  WriteFrame(frame.TxBuf(), frame.TxLen);
  NoteSent(frame);
}

void MainDlg::DiscardWaiting() {
  uint8_t scratch[SerialPort::kMaxRead];
  for (int reads = 0; reads < 4 && PortOpen(); ++reads)
    if (host_.port.ReadAvailable(scratch, sizeof scratch) == 0) break;
}

void MainDlg::OnTimer1() {
  // Timer 1 carries only the remote link's duties.
  if (remote_) remote_->OnTimer1();
}

void MainDlg::OnPageButton() {
  if (run.CurrentPage == page::kNetSet) {
    // Connect: "ss" in the address field makes this copy the service side.
    if (remote_ && ReadFields())
      remote_->OnConnectButton({fields.SecondText, fields.ValueText, fields.NumberField});
    return;
  }
  if (pages_[run.CurrentPage]) pages_[run.CurrentPage]->OnPageButton(*context_);
}

void MainDlg::RunAbout() {
  const std::string title = std::string(EditionTable[0].Title) + std::string(EditionTable[0].Code) +
                            std::string(VersionString);
  const std::string lines[4] = {texts.sAboutText[1], texts.sAboutText[2], texts.sAboutText[3],
                                texts.sAboutText[4]};
  ui().RunAbout(title, texts.sAboutText[0], lines);
}

void MainDlg::OnMenuCommand(int command) {
  switch (command) {
    case cmd::kExit:
      WriteConfig();
      ui().EndMainWindow();
      break;
    case cmd::kEnglish:
    case cmd::kGerman:
    case cmd::kItalian:
    case cmd::kChinese:
      settings.LanguageId = static_cast<uint8_t>(command - cmd::kEnglish);
      if (!LoadLanguage(texts, programDir, settings.LanguageId))
        ui().ShowMessage({kLanguageFileMissing, "", MessageIcon::None, ""});
      ApplyLanguage();
      break;
    case cmd::kFormVde:
    case cmd::kFormCei:
      ReadFields();
      form.FormMode = command == cmd::kFormVde ? 1 : 2;
      form.FormPortName = settings.ComName;
      form.FormInvAddr = settings.InvAddr;
      break;
    case cmd::kManual:
      ui().OpenDocument(std::string(EditionTable[0].Title) + " User Manual.pdf");
      break;
    case cmd::kAbout:
    case cmd::kAboutSystem:
      RunAbout();
      break;
    case cmd::kPlaceholder:
      ui().RunPlaceholderDialog();
      break;
    default:
      break;
  }
}

void MainDlg::OnClose() {
  pollThreadRunning = false;
  WriteConfig();
  ui().EndMainWindow();
}

void MainDlg::OnEscape() { ui().EndMainWindow(); }

}  // namespace pel
