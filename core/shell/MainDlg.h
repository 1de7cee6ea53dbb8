#pragma once
// The main window's behaviour: start-up, page layout, the lists, the menu,
// Start/Stop and the dispatch of every poll tick to the page shown. The view
// renders `dlg` and calls the handlers below; nothing here waits or sleeps.

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "link/FrameBuf.h"
#include "link/PollCycle.h"
#include "link/PollWatch.h"
#include "link/SerialPort.h"
#include "shell/Clock.h"
#include "shell/ConfigFile.h"
#include "shell/Fields.h"
#include "shell/FileLocations.h"
#include "shell/FormHandover.h"
#include "shell/PageHandler.h"
#include "shell/RunState.h"
#include "shell/Settings.h"
#include "shell/UserInterface.h"
#include "shell/WindowLink.h"
#include "text/FileLayer.h"
#include "text/Texts.h"
#include "ui/Dialog.h"
#include "ui/MainWindowTemplate.h"

namespace pel {

struct FwImage;

namespace cmd {
constexpr int kAboutSystem = 16;
constexpr int kExit = 32775;
constexpr int kEnglish = 32776;
constexpr int kGerman = 32777;
constexpr int kItalian = 32778;
constexpr int kChinese = 32779;
constexpr int kFormVde = 32780;
constexpr int kFormCei = 32781;
constexpr int kManual = 32782;
constexpr int kAbout = 32783;
constexpr int kPlaceholder = 32784;
// The View menu: the trend window and the CSV log of the Device Info page,
// both carried out by the window (they open windows and files of its own).
constexpr int kTrend = 32800;
constexpr int kCsvLog = 32801;
constexpr int kFindInverter = 32785;   // File > Find inverter...
constexpr int kAdapterEchoes = 32786;  // File > the adapter echoes (checkable)
}  // namespace cmd

// Which pages get a tab, and which of the nine page controls each page shows.
// The service edition also gives Read CMD and Net Set their tabs; the build
// chooses the table that the window starts with (EditionPages).
using PageTable = std::array<uint8_t, page::kCount>;
extern const PageTable PageEnabled;
extern const PageTable ServicePageEnabled;
const PageTable& EditionPages();
extern const std::array<std::array<uint8_t, 9>, page::kCount> PageControls;
extern const std::array<int, 9> PageControlIds;

class MainDlg : public PageSet {
 public:
  struct Host {
    SerialPort& port;
    UserInterface& ui;
    Clock& clock;
    // Starts the ticker that calls OnPollMessage; false when it cannot run.
    std::function<bool()> startPollThread = [] { return true; };
    // Where the pages' documents (the self-test report) grow.
    FileLayer& files = SystemFileLayer();
    // The menu's echo item was chosen: the port takes back what it sends, or
    // no longer; the window keeps the choice in its own settings.
    std::function<void(bool)> adapterEchoes = [](bool) {};
  };

  MainDlg(Texts& texts, FwImage* fwImage, std::string programDir, Host host);
  ~MainDlg() override;
  MainDlg(const MainDlg&) = delete;
  MainDlg& operator=(const MainDlg&) = delete;

  void SetPage(uint8_t page, std::unique_ptr<PageHandler> handler) override;
  PageHandler* Page(uint8_t page) { return pages_[page].get(); }
  // What the pages see of this window.
  PageContext& Context() { return *context_; }
  // An onlooker of the poll cycle (the run counters), or none.
  void SetPollWatch(PollWatch* watch) { cycle.SetWatch(watch); }

  // Where the configuration, the language files and the manual live; by
  // default everything beside the program. Set before OnInitDialog.
  void UseLocations(FileLocations locations) { locations_ = std::move(locations); }
  const FileLocations& Locations() const { return locations_; }

  // Joins the link to a second copy of the tool, made by app/AttachLink.h
  // over a socket that outlives this window: the Net Set page's Connect
  // button, timer 1 and the hooks of Start/Stop, the tab change and the
  // image push then reach it.
  void SetLink(std::unique_ptr<WindowLink> link) { link_ = std::move(link); }
  // The FW Update page's step 2 on the service side.
  void PushRemoteImage();

  // Start-up: configuration, language, menu, tabs, lists, first page.
  void OnInitDialog();

  // Window events.
  void OnStartStop();  // button 1001 and the Enter key
  // The same press coming from the service desk over the link: the desk's
  // user has asked already, the site's buttons are the desk's.
  void OnPeerStartStop();
  // Service side: the site reports that its run of the page shown ended.
  void OnPeerRunEnded();
  void OnPageButton();               // button 1002
  void OnTabChange();                // the view has put the new tab into the tab strip's selection
  void OnListSelection(int listId);  // 1000 or 1050
  void OnMenuCommand(int command);
  void OnPollMessage();  // one poll tick
  void OnTimer1();
  void OnClose();   // caption button or system menu
  void OnEscape();  // cancel key

  // Shared with the pages.
  void StopPolling();
  void ApplyLanguage();
  void LayoutPage();
  // Lays out `page` whether or not it has a tab (the CLI reaches every page).
  void LayoutPageOf(uint8_t page);
  bool ReadFields();
  void ShowFields();
  // Sets a value label's text; the view repaints it over the background.
  void ShowValue(int id, std::string_view text);
  std::string ConfigPath() const;
  bool WriteConfig();
  uint8_t SlaveAddress() const { return static_cast<uint8_t>(settings.InvAddr & 0xFF); }
  // The table row behind the item selected in list 1000 or 1050; -1 when none.
  int SelectedRow(int listId) const;
  // The table row behind item `item` of list 1000 or 1050; -1 when there is none.
  int RowOfItem(int listId, int item) const;
  int SelectedGridCommand() const { return SelectedRow(id::kGridCmdList); }
  int SelectedParameter() const { return SelectedRow(id::kParamList); }

  // Opens the window's port on its cycle, with the failure messages.
  bool OpenPort(const std::string& name);
  // For a run of the tool's own that no page makes (the CLI's snapshot): the
  // fields checked as Start checks them, then the port opened on the cycle.
  bool OpenLineForOwnRun();
  // A run that must not end by accident: a firmware transfer or a self-test.
  bool GuardedRunActive() const;
  // Before such a run is ended by Cancel, Escape, Exit or the close button:
  // asks the user; true when the run may end (none runs, or the user said yes).
  bool MayEndRun();
  bool PortOpen() const { return cycle.PortOpen(); }
  // The last run ended because its port failed (a device server's
  // connection refused or lost).
  bool RunEndedByPortFailure() const { return portFailed_; }

 private:
  Host host_;

 public:
  Texts& texts;
  // The window's poll cycle on its port, and the cycle's frame buffer.
  PollCycle cycle;
  FrameBuf& frame;
  FwImage* fwImage;
  const std::string programDir;
  Settings settings;
  Fields fields;
  RunState run;
  Dialog dlg;
  FormHandover form;
  std::string printCompany;
  bool pollThreadRunning = false;
  // The adapter hears its own transmission (the menu's check mark); set
  // from the window's settings before OnInitDialog.
  bool adapterEchoes = false;
  // The page table that ApplyLanguage builds the tabs from.
  const PageTable* pageEnabled = &EditionPages();
  std::array<uint8_t, page::kCount> PageOfTab{};

  UserInterface& ui() { return host_.ui; }
  Clock& clock() { return host_.clock; }
  FileLayer& files() { return host_.files; }
  SerialPort& port() { return host_.port; }

 private:
  void LoadConfig();
  bool LoadLanguageOf(uint8_t languageId);
  // Reads the fields; on Start also within the bounds the inverter and the
  // ticker can keep. Names the first field refused.
  bool ReadFieldsChecked(bool starting);
  // The port named, the address and the period within what a run can use.
  bool StartFieldsHold();
  std::string CaptionOf(int controlId) const;
  // The field a configuration key fills, by its caption.
  std::string CaptionOfSetting(const std::string& key) const;
  void BuildMenu();
  void RunAbout();
  void ResetPageLabels();
  void FillList(int listId, const std::vector<ListItem>& items);
  // Ends the run whose port failed, tells the page and says why.
  void EndOnPortFailure(PortFailure failure);
  class ShellContext;

  FileLocations locations_;
  // What reading the configuration found, and where a refused file was kept:
  // said once, when the language is known.
  ConfigNotes configNotes_;
  std::string keptConfig_;
  // The Net Set page's service address and port, kept while other pages show.
  std::pair<std::string, std::string> netSetEntries_;
  uint8_t shownLanguage_ = 0;  // the language of the texts shown; built-in English
  bool peerPress_ = false;     // OnStartStop runs for the service desk
  bool portFailed_ = false;    // the last run ended because its port failed
  std::unique_ptr<PageContext> context_;
  // The table row of every item of list 1000 and of list 1050.
  std::vector<uint8_t> paramRows_;
  std::vector<uint8_t> gridCmdRows_;
  std::array<std::unique_ptr<PageHandler>, page::kCount> pages_;
  std::unique_ptr<WindowLink> link_;
};

}  // namespace pel
