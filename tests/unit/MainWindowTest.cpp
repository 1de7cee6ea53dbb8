// The main window's shell behaviour, headless: tabs, lists, titles, Start and
// Stop, the poll cycle's buffer rules, the menu and the closing paths.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <regex>
#include <vector>

#include "app/InstallPages.h"
#include "link/ModbusCodec.h"
#include "shell/ConfigFile.h"
#include "shell/Edition.h"
#include "shell/MainDlg.h"
#include "support/FakeHost.h"
#include "support/HostPaths.h"
#include "support/ScratchDir.h"
#include "support/ScriptedPort.h"
#include "ui/MainWindowTemplate.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace pel {
namespace {

// Records what the dispatcher handed to the page.
class ProbePage : public PageHandler {
 public:
  // Copies what the page is given at the moment of the call, because the window may change the
  // frame once the handler returns.
  void OnPoll(PageContext& dlg) override {
    ++calls;
    stepSeen = dlg.cycle.PollStep;
    rxLenSeen = dlg.frame.RxLen;
    std::memcpy(rxSeen, dlg.frame.RxBuf(), sizeof rxSeen);
    // Asks for the next bytes to be appended at this position. At -1 the probe leaves RxStart as
    // the window set it.
    if (collectFrom >= 0) dlg.frame.RxStart = static_cast<uint8_t>(collectFrom);
  }
  int calls = 0;
  // Starts at -1, a value no tested poll reports, so that a step of 0 proves the handler was
  // called.
  int stepSeen = -1;
  int rxLenSeen = -1;
  int collectFrom = -1;
  uint8_t rxSeen[180] = {};
};

// Runs a whole main window on a scratch folder with a fake user interface, clock and port. A test
// plays the user by changing a control and then calling the window's handler for it, and reads the
// result from the controls, the port and the collected messages.
class MainWindowTest : public ::testing::Test {
 protected:
  MainWindowTest() : texts(BuiltInTexts()), dlg(texts, nullptr, dir.str(), {port, ui, clock}) {}

  // The first start already leaves a message, as the scratch folder holds no language file. It is
  // cleared so that a test counts only its own; tests about start-up messages call OnInitDialog
  // directly.
  void Start() {
    dlg.OnInitDialog();
    ui.messages.clear();
  }
  // Selection first, handler second, because the handler reads the new selection from the control.
  // The argument is a tab index and not the number in the caption: tab 1 is "3 Grid CMD" when Net
  // Set has no tab.
  void ChooseTab(int tab) {
    dlg.dlg.SetSelection(id::kTabs, tab);
    dlg.OnTabChange();
  }
  std::vector<std::string> Items(int control) const { return dlg.dlg.At(control).items; }

  test::ScratchDir dir;
  test::FakeUi ui;
  test::FakeClock clock;
  test::ScriptedPort port;
  Texts texts;
  // Declared behind everything it is built from. Members are initialised in the order of their
  // declaration, whatever the constructor's list says, so moving this line up would hand the
  // window objects that do not exist yet.
  MainDlg dlg;
  // A shorthand into the window, which must therefore be declared before it.
  FrameBuf& frame = dlg.frame;
};

TEST_F(MainWindowTest, SixTabsAndTheGridCommandListSkipsCommand13) {
  InstallPages(dlg);  // the pages fill their lists
  Start();
  EXPECT_EQ(Items(id::kTabs),
            (std::vector<std::string>{"1 Device Info.", "3 Grid CMD", "4 Parameter", "5 Auto Test",
                                      "6 FW Update", "7 Product Set"}));
  EXPECT_EQ(dlg.PageOfTab[1], page::kGridCmd);

  const auto commands = Items(id::kGridCmdList);
  ASSERT_EQ(commands.size(), 42u);
  EXPECT_EQ(commands[0], "01.On/Off Inv");
  EXPECT_EQ(commands[12], "13.Local Test");
  EXPECT_EQ(commands[13], "15.6KW System");
  // Rows count from 0 and row 13 has no item, so from there on item and row differ by one: item 13
  // is row 14, captioned 15. Code that needs the row has to convert the item first.
  EXPECT_EQ(dlg.RowOfItem(id::kGridCmdList, 13), 14);
  EXPECT_EQ(Items(id::kParamList).size(), 37u);
  EXPECT_EQ(Items(id::kParamList)[0].substr(0, 3), "01.");
}

TEST_F(MainWindowTest, TitleFollowsThePage) {
  Start();
  const struct {
    int tab;
    const char* title;
  } cases[] = {{0, "Pellator -- 1 Device Info."},
               {1, "Pellator -- 3 Grid CMD"},
               {2, "Pellator -- 4 Parameter"},
               {5, "Pellator -- 7 Product Set"}};
  for (const auto& c : cases) {
    ChooseTab(c.tab);
    EXPECT_EQ(dlg.dlg.Title(), c.title);
    // The current page comes from the tab table, not from the tab index, since the two differ as
    // soon as a page has no tab.
    EXPECT_EQ(dlg.run.CurrentPage, dlg.PageOfTab[c.tab]);
  }
}

// Every control of the window with its kind, place and size in dialog units,
// as the window has always been laid out, but for the page button, which sits
// below the third row so that it covers no caption of Grid CMD. Only the number field 1027 takes
// digits alone, and shows none of them: it holds the link's login code; address and period are
// plain edits whose text is checked when it is read. The port field is an edit that also offers the
// system's ports.
TEST(MainWindowTemplate, EveryControlHasItsKindPlaceAndSize) {
  using K = ControlKind;
  struct Row {
    int id;
    K kind;
    int x, y, w, h;
    bool visible;
  };
  // Some controls share a place, such as 1000, 1050 and 1028 near x 76, y 16; the page decides
  // which of them is seen. The last column is the template's own state, before any page has shown
  // or hidden a control.
  const std::vector<Row> rows = {
      {1025, K::Tab, 0, 1, 320, 13, true},
      {1000, K::DropList, 76, 17, 88, 143, true},
      {1050, K::DropList, 76, 16, 89, 173, true},
      {1028, K::Edit, 76, 16, 91, 14, true},
      {1003, K::Edit, 76, 45, 64, 14, true},
      {1027, K::EditCode, 139, 45, 27, 14, true},
      {1051, K::EditPassword, 76, 44, 66, 14, true},
      {1002, K::Button, 175, 61, 58, 14, true},
      {1024, K::IconStatic, 241, 41, 20, 20, true},
      {1062, K::CheckBox, 76, 64, 88, 10, true},
      {1061, K::CheckBox, 76, 76, 98, 10, true},
      {1052, K::Edit, 241, 16, 30, 14, true},
      {1053, K::Edit, 284, 16, 30, 14, true},
      {1054, K::Edit, 241, 46, 30, 14, true},
      {1055, K::Edit, 284, 46, 30, 14, true},
      {1056, K::Edit, 241, 74, 30, 14, true},
      {1057, K::Edit, 284, 74, 30, 14, true},
      {1058, K::Edit, 241, 101, 30, 14, true},
      {1059, K::Edit, 284, 101, 30, 14, true},
      {1022, K::LabelRight, 12, 124, 20, 8, true},
      {1004, K::PortEdit, 35, 121, 29, 14, true},
      {1023, K::LabelRight, 66, 124, 36, 8, false},
      {1005, K::EditPassword, 94, 121, 21, 14, false},
      {1230, K::LabelRight, 111, 124, 53, 8, true},
      {1060, K::EditNumber, 167, 121, 19, 14, true},
      {1232, K::LabelRight, 187, 124, 50, 8, true},
      {1231, K::EditNumber, 240, 121, 26, 14, true},
      {1001, K::Button, 267, 121, 50, 14, true},
  };
  // The label grid: per row its y, then caption and value of the left and the
  // right column (x 13 / 76 and 175 / 241). Two values span both columns.
  const struct {
    // A leftValueWidth of 0 leaves the width unchecked. The other two, 236 and 221, reach from x
    // 76 to 312 and 297, well beyond the start of the right column at 175.
    int y, leftCaption, leftValue, rightCaption, rightValue, leftValueWidth;
  } grid[] = {
      {18, 1006, 1007, 1014, 1015, 0},    {32, 1201, 1202, 1207, 1208, 0},
      {48, 1008, 1009, 1016, 1017, 0},    {63, 1203, 1204, 1209, 1210, 0},
      {77, 1010, 1011, 1018, 1019, 236},  {90, 1205, 1206, 1211, 1212, 0},
      {104, 1012, 1013, 1020, 1021, 221},  // 1013 two lines high: a long result wraps
  };
  // Built from the template alone, without a main window, so no page has touched the controls yet.
  const Dialog d(kMainDlgWidth, kMainDlgHeight, {"Arial", 10}, MainWindowTemplate());
  for (const auto& g : grid) {
    for (const auto& [id, x] : {std::pair{g.leftCaption, 13},
                                {g.leftValue, 76},
                                {g.rightCaption, 175},
                                {g.rightValue, 241}}) {
      const ControlTemplate& t = d.At(id).tpl;
      EXPECT_EQ(t.kind, K::Label) << id;
      EXPECT_EQ(t.x, x) << id;
      EXPECT_EQ(t.y, g.y) << id;
      EXPECT_TRUE(t.visible) << id;
    }
    if (g.leftValueWidth) {
      EXPECT_EQ(d.At(g.leftValue).tpl.w, g.leftValueWidth);
    }
  }
  for (const Row& r : rows) {
    // Ends the test at a missing control, before the next line asks for it.
    ASSERT_TRUE(d.Has(r.id)) << r.id;
    const ControlTemplate& t = d.At(r.id).tpl;
    EXPECT_EQ(static_cast<int>(t.kind), static_cast<int>(r.kind)) << r.id;
    // The four numbers are compared as one vector, so a failure prints the whole rectangle and not
    // just the side that is off.
    EXPECT_EQ((std::vector<int>{t.x, t.y, t.w, t.h}), (std::vector<int>{r.x, r.y, r.w, r.h}))
        << r.id;
    EXPECT_EQ(t.visible, r.visible) << r.id;
  }
  EXPECT_EQ(d.Width(), 327);
  EXPECT_EQ(d.Height(), 151);
}

// InstallPages is not called here: which controls a page shows and what their captions say must be
// right without it.
TEST_F(MainWindowTest, PagesShowOnlyTheirControls) {
  Start();
  ChooseTab(2);  // Parameter
  EXPECT_TRUE(dlg.dlg.Visible(id::kParamList));
  EXPECT_TRUE(dlg.dlg.Visible(id::kValueText));
  EXPECT_FALSE(dlg.dlg.Visible(id::kGridCmdList));
  EXPECT_EQ(dlg.dlg.Text(id::kStartStop), "Operate");
  EXPECT_EQ(dlg.dlg.Text(1006), "Set ID:");
  ChooseTab(4);  // FW Update
  EXPECT_TRUE(dlg.dlg.Visible(id::kPageButton));
  EXPECT_EQ(dlg.dlg.Text(id::kPageButton), "Browse");
  EXPECT_FALSE(dlg.dlg.Visible(id::kParamList));
}

TEST_F(MainWindowTest, ListSelectionsFollowTheCommandRow) {
  InstallPages(dlg);  // the rules of a row are the page's
  Start();
  ChooseTab(1);  // Grid CMD
  // As with tabs, the selection is set first and the handler then reads it.
  auto select = [&](int item) {
    dlg.dlg.SetSelection(id::kGridCmdList, item);
    dlg.OnListSelection(id::kGridCmdList);
  };
  select(0);  // On/Off Inv: recall box captioned for autostart, Read offered
  EXPECT_EQ(dlg.dlg.Text(id::kFirstOption), "Autostart Enable");
  EXPECT_TRUE(dlg.dlg.Visible(id::kFirstOption));
  EXPECT_TRUE(dlg.dlg.Visible(id::kSecondOption));
  select(2);  // Run PF is 1: no value, no Read
  EXPECT_EQ(dlg.dlg.Text(id::kFirstOption), "Recall Enable");
  EXPECT_FALSE(dlg.dlg.Visible(id::kValueText));
  EXPECT_FALSE(dlg.dlg.Visible(id::kSecondOption));
  select(6);  // User PF Line: the eight point edits
  EXPECT_TRUE(dlg.dlg.Visible(id::kFirstPointEdit));
  // The point edits have consecutive ids, so the first and the one seven further on are the two
  // ends of the eight.
  EXPECT_TRUE(dlg.dlg.Visible(id::kFirstPointEdit + 7));
  select(9);  // Enable SPI: no recall
  EXPECT_FALSE(dlg.dlg.Visible(id::kFirstOption));
  EXPECT_FALSE(dlg.dlg.Visible(id::kFirstPointEdit));

  ChooseTab(2);  // Parameter: row 30 hides Read
  // Ticked beforehand, so that the last check shows that hiding the box also clears it. A box left
  // ticked out of sight could still ask for a read that the row does not offer.
  dlg.dlg.SetChecked(id::kSecondOption, true);
  dlg.dlg.SetSelection(id::kParamList, 30);
  dlg.OnListSelection(id::kParamList);
  EXPECT_FALSE(dlg.dlg.Visible(id::kSecondOption));
  EXPECT_FALSE(dlg.dlg.Checked(id::kSecondOption));
}

TEST_F(MainWindowTest, StartOpensThePortAndATabChangeStopsTheRun) {
  Start();
  dlg.dlg.SetText(id::kComName, "/dev/ttyUSB0");
  dlg.OnStartStop();
  EXPECT_EQ(port.openedNames, std::vector<std::string>{"/dev/ttyUSB0"});
  EXPECT_EQ(dlg.cycle.PollStep, 1);
  // The run polls at the period from the settings, 495 ms by default. After the stop further down
  // the period is 1000 ms, so both values have to change together with the step.
  EXPECT_EQ(dlg.cycle.PollPeriodMs, 495u);
  EXPECT_EQ(dlg.dlg.Text(id::kStartStop), "Stop");

  ChooseTab(3);  // Auto Test
  EXPECT_FALSE(port.open);
  EXPECT_EQ(dlg.cycle.PollStep, 0);
  EXPECT_EQ(dlg.cycle.PollPeriodMs, 1000u);
  EXPECT_EQ(dlg.dlg.Text(id::kStartStop), "Test");
}

TEST_F(MainWindowTest, SecondEntryIsKeptOnlyByThePagesThatUseIt) {
  InstallPages(dlg);
  Start();
  const struct {
    int tab;
    const char* after;
  } cases[] = {
      {0, ""},                          // Device Info clears it
      {1, "abc"},                       // Grid CMD, Parameter and FW Update leave it as typed
      {2, "abc"}, {4, "abc"}, {3, ""},  // Auto Test
      {5, ""},                          // Product Set starts with both entries empty
  };
  for (const auto& c : cases) {
    // Every round starts from Product Set and types only after the switch, because that page
    // empties the entry when it is laid out. In the last round tab 5 is chosen while already
    // shown, which lays it out again and clears the text.
    ChooseTab(5);
    dlg.dlg.SetText(id::kSecondText, "abc");
    ChooseTab(c.tab);
    EXPECT_EQ(dlg.dlg.Text(id::kSecondText), c.after) << "tab " << c.tab;
  }
}

TEST_F(MainWindowTest, TabChangeIsRefusedDuringAFirmwareTransfer) {
  InstallPages(dlg);  // the FW Update page holds the window while it runs
  Start();
  ChooseTab(4);  // FW Update
  // Set by hand to stand for a transfer under way; no port is opened and no frame is sent.
  dlg.cycle.PollStep = 7;
  dlg.dlg.SetSelection(id::kTabs, 0);
  dlg.OnTabChange();
  // The control had already moved to tab 0 when the handler ran, so refusing means putting the
  // selection back as well as keeping the page.
  EXPECT_EQ(dlg.dlg.Selection(id::kTabs), 4);
  EXPECT_EQ(dlg.run.CurrentPage, page::kFwUpdate);
}

TEST_F(MainWindowTest, FailedOpenShowsTheMessageAndStartsNothing) {
  Start();
  port.openResult = PortOpenResult::OpenFailed;
  dlg.OnStartStop();
  // A fatal check, because the lines below index the first message and must not run on an empty
  // list.
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, "COM Open Fail");
  EXPECT_EQ(ui.messages[0].caption, "Error");
  EXPECT_EQ(ui.messages[0].detail, "No such device.");
  EXPECT_EQ(dlg.cycle.PollStep, 0);
}

TEST_F(MainWindowTest, AddressAndPeriodThatAreNoNumbersAreRefusedWhenRead) {
  Start();
  const struct {
    const char* address;
    const char* period;
    uint32_t addressKept, periodKept;
  } cases[] = {
      {"7", "fast", 7, 495},
      {"-1", " 250 ", 7, 250},
      {"", "4294967296", 7, 250},
  };
  for (const auto& c : cases) {
    ui.messages.clear();
    dlg.dlg.SetText(id::kInvAddr, c.address);
    dlg.dlg.SetText(id::kSciTime, c.period);
    const bool bothNumbers = dlg.ReadFields();
    EXPECT_EQ(ui.messages.size(), bothNumbers ? 0u : 1u) << c.address << " " << c.period;
    EXPECT_EQ(dlg.settings.InvAddr, c.addressKept) << c.address;
    EXPECT_EQ(dlg.settings.SciTime, c.periodKept) << c.period;
  }
}

TEST_F(MainWindowTest, OpenButUnconfiguredPortIsClosedByTheNextStart) {
  Start();
  port.openResult = PortOpenResult::SettingsFailed;
  dlg.OnStartStop();
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, "COM Setting Fail!!");
  // The port is open although no run has started. PollStep is 0 here just as in a window at rest,
  // so the step alone cannot tell the next press whether to open or to close.
  EXPECT_TRUE(port.open);
  EXPECT_EQ(dlg.cycle.PollStep, 0);
  dlg.OnStartStop();  // takes the stop path
  EXPECT_FALSE(port.open);
  EXPECT_EQ(dlg.cycle.PollStep, 0);
}

// Puts the probe in place of the Device Info page, the one shown at start, and starts a run. From
// there each call of OnPollMessage is one tick, so a test decides what has arrived before it.
class PollCycleTest : public MainWindowTest {
 protected:
  void SetUp() override {
    auto probe = std::make_unique<ProbePage>();
    // Taken before the move, because the window owns the page afterwards. The pointer is good only
    // as long as the window keeps that page.
    page_ = probe.get();
    dlg.SetPage(page::kDeviceInfo, std::move(probe));
    Start();
    dlg.OnStartStop();
  }
  ProbePage* page_ = nullptr;
};

TEST_F(PollCycleTest, TenBytesAfterTheAppendPositionReadFF) {
  // A pattern other than 0xFF, so that bytes the tick fills can be told from bytes it leaves
  // alone. With the append position at 0 the fill covers 0 to 9, three received bytes then replace
  // its start, and byte 10 still holds 0x11.
  std::memset(frame.RxBuf(), 0x11, 180);
  port.Queue({0x01, 0x03, 0x02});
  dlg.OnPollMessage();
  EXPECT_EQ(page_->rxLenSeen, 3);
  EXPECT_EQ(page_->rxSeen[2], 0x02);
  for (int i = 3; i < 10; ++i) EXPECT_EQ(page_->rxSeen[i], 0xFF) << i;
  EXPECT_EQ(page_->rxSeen[10], 0x11);
}

TEST_F(PollCycleTest, AnAnswerInPiecesIsCollectedWhileThePageAsks) {
  page_->collectFrom = 3;
  port.Queue({0x01, 0x03, 0x02});
  dlg.OnPollMessage();
  // The first tick has already left RxStart at 3, so this only stops the page from asking again.
  // The second read lands at 3 and 4, giving a length of 3 + 2 = 5, and the fill shows from byte 5
  // on.
  page_->collectFrom = -1;
  port.Queue({0x12, 0x34});
  dlg.OnPollMessage();
  EXPECT_EQ(page_->rxLenSeen, 5);
  EXPECT_EQ(page_->rxSeen[0], 0x01);
  EXPECT_EQ(page_->rxSeen[4], 0x34);
  EXPECT_EQ(page_->rxSeen[5], 0xFF);
}

TEST_F(PollCycleTest, AppendPositionAbove160StartsAgainAtZero) {
  // The lowest position that is refused. If it were taken, the next tick would report a length of
  // 162 instead of 1.
  page_->collectFrom = 161;
  dlg.OnPollMessage();
  port.Queue({0xAB});
  dlg.OnPollMessage();
  EXPECT_EQ(page_->rxLenSeen, 1);
  EXPECT_EQ(page_->rxSeen[0], 0xAB);
}

TEST_F(PollCycleTest, TheFrameLeftInTxBufGoesOutAfterTheHandler) {
  // The probe never touches the transmit buffer, so the same eight-byte request is still there on
  // the second tick and goes out again: two ticks, two writes.
  BuildRequest(frame, 1, 3, 0, 45);
  dlg.OnPollMessage();
  dlg.OnPollMessage();
  ASSERT_EQ(port.written.size(), 2u);
  EXPECT_EQ(port.written[1], std::vector<uint8_t>(frame.TxBuf(), frame.TxBuf() + 8));
}

TEST_F(PollCycleTest, ATickAfterStopReadsNothingAndSendsNothing) {
  BuildRequest(frame, 1, 3, 0, 45);
  // A tick can still be waiting when the run is stopped. It must not read the port or send the
  // request built above.
  dlg.OnStartStop();  // stop
  port.Queue({0x01});
  const int readsBefore = port.reads;
  dlg.OnPollMessage();
  EXPECT_EQ(port.reads, readsBefore);
  // The probe's value was -1, so 0 shows that the page is still called after the stop and sees
  // that nothing is running.
  EXPECT_EQ(page_->stepSeen, 0);
  EXPECT_EQ(frame.TxLen, 0);
  EXPECT_TRUE(port.written.empty());
}

TEST_F(PollCycleTest, StartResetsThePageLabels) {
  // Stands for a value from the earlier run, which would pass for a fresh answer if the new run
  // left it in place. The caption beside it has to survive the reset.
  dlg.dlg.SetText(1007, "Normal");
  dlg.OnStartStop();  // stop
  dlg.OnStartStop();  // start again
  EXPECT_EQ(dlg.dlg.Text(1007), "");
  EXPECT_EQ(dlg.dlg.Text(1006), "State Info.:");
}

// What Net Set's Connect hands the link.
class RecordingLink : public WindowLink {
 public:
  struct Press {
    std::string address, port;
    uint32_t code;
  };
  void OnConnectButton(const std::string& a, const std::string& p, uint32_t c) override {
    presses->push_back({a, p, c});
  }
  void AfterTabChange() override {}
  void AfterStartStop() override {}
  void OnTimer1() override {}
  void PushImage() override {}
  // Points to a list owned by the test, since the link itself is moved into the window. It has no
  // default, so it must be set before the first press.
  std::vector<Press>* presses;
};

TEST_F(MainWindowTest, NetSetKeepsItsEntriesAndRefusesACodeTheLoginCannotCarry) {
  std::vector<RecordingLink::Press> presses;
  auto link = std::make_unique<RecordingLink>();
  link->presses = &presses;
  dlg.SetLink(std::move(link));
  // Lets Net Set through, which is not among the six tabs the window shows by default. The page
  // numbers serve as tab indices in the calls below.
  dlg.pageEnabled = &ServicePageEnabled;
  InstallPages(dlg);
  Start();
  ChooseTab(page::kNetSet);
  EXPECT_EQ(dlg.dlg.Text(id::kNumberField), "") << "no hidden code";
  dlg.dlg.SetText(id::kSecondText, "192.168.1.20");
  dlg.dlg.SetText(id::kValueText, "5000");
  ChooseTab(page::kDeviceInfo);
  ChooseTab(page::kNetSet);
  dlg.OnStartStop();  // lays the page out again
  EXPECT_EQ(dlg.dlg.Text(id::kSecondText), "192.168.1.20");
  EXPECT_EQ(dlg.dlg.Text(id::kValueText), "5000");

  const struct {
    const char* code;
    // 9999 is the largest code sent and 10000 the smallest refused, because the login text has
    // four places. A shorter code such as 42 is sent and an empty field is not.
    bool sent;
  } cases[] = {{"", false}, {"123456", false}, {"10000", false}, {"9999", true}, {"42", true}};
  for (const auto& c : cases) {
    ui.messages.clear();
    presses.clear();
    dlg.dlg.SetText(id::kNumberField, c.code);
    dlg.OnPageButton();
    EXPECT_EQ(presses.size(), c.sent ? 1u : 0u) << c.code;
    EXPECT_EQ(ui.messages.size(), c.sent ? 0u : 1u) << c.code;
    // The counts above are not fatal, so this guard keeps a failed case from indexing an empty
    // list while the remaining cases still run.
    if (!c.sent && !ui.messages.empty()) {
      EXPECT_EQ(ui.messages[0].text,
                "\"Service Code:\" takes a code of one to four digits; nothing was sent.");
    }
    if (c.sent && !presses.empty()) {
      EXPECT_EQ(presses[0].address, "192.168.1.20");
    }
  }
}

TEST_F(MainWindowTest, ClosingPathsAndTheConfigurationFile) {
  Start();
  // The first start has written the file by itself, with the default settings.
  const std::string defaults = dir.Read("Pel_config.ini");
  EXPECT_EQ(defaults, ConfigFileText(Settings{}));

  dlg.dlg.SetText(id::kSciTime, "1000");
  // Leaving by Escape drops what was typed: the file still holds the defaults, although the period
  // field reads 1000. OnClose, further down, saves that same text.
  dlg.OnEscape();
  EXPECT_EQ(dir.Read("Pel_config.ini"), defaults);
  dlg.OnMenuCommand(cmd::kGerman);  // no language file here
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, "Language File Not Founded.");
  dlg.OnClose();
  Settings saved;
  ASSERT_TRUE(ReadConfigFile(dir.File("Pel_config.ini"), saved));
  EXPECT_EQ(saved.SciTime, 1000u);
  // The language chosen from the menu is saved even though its file was not found, so the next
  // start tries it again.
  EXPECT_EQ(saved.LanguageId, 1);
  // One end from Escape and one from Close. The fake only counts them, which lets the test go on
  // after the first.
  EXPECT_EQ(ui.endRuns, 2);
}

TEST_F(MainWindowTest, LanguageChangeKeepsTheTabAndRebuildsTheMenu) {
  // Holds just two texts. The menu item checked below stays "User Manual", which shows that a text
  // absent from the language file keeps its built-in wording instead of becoming empty.
  dir.Write("Pel_Language_German.ini",
            "Pel.sMenuText.0[=]Datei[;]\r\nPel.sButtonVew.0[=]Beginn[;]\r\n");
  Start();
  ChooseTab(3);
  dlg.OnMenuCommand(cmd::kGerman);
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_EQ(dlg.dlg.Selection(id::kTabs), 3);
  EXPECT_EQ(dlg.dlg.Menu()[0].caption, "Datei");
  EXPECT_EQ(dlg.dlg.Menu()[4].items[0].text, "User Manual");
  EXPECT_EQ(dlg.dlg.Title(), "Pellator -- 5 Auto Test");
  // The translated button text belongs to the Device Info page, so the test has to go there to see
  // it.
  ChooseTab(0);
  EXPECT_EQ(dlg.dlg.Text(id::kStartStop), "Beginn");
}

TEST_F(MainWindowTest, AboutManualAndPlaceholder) {
  Start();
  dlg.OnMenuCommand(cmd::kAbout);
  // The build's version, the same that --version and the package carry.
  EXPECT_EQ(ui.aboutTitle, "Pellator  QA" + std::string(VersionString));
  // Comparing with VersionString alone would accept whatever it holds, even nothing. This pins its
  // form: three numbers separated by dots.
  EXPECT_TRUE(std::regex_match(ui.aboutTitle, std::regex(R"(Pellator  QA[0-9]+\.[0-9]+\.[0-9]+)")))
      << ui.aboutTitle;
  EXPECT_EQ(ui.aboutGroup, "Help");
  ASSERT_EQ(ui.aboutLines.size(), 4u);
  EXPECT_EQ(ui.aboutLines[2].substr(0, 3), "3. ");
  // Beside the program the first note is true as it stands; an installed
  // copy names the folder its reports go to instead.
  EXPECT_NE(ui.aboutLines[0].find("software directory"), std::string::npos);
  const FileLocations besideProgram = dlg.Locations();
  FileLocations installed = besideProgram;
  installed.besideProgram = false;
  installed.documentsDir = "/home/tech/Documents/Pellator";
  dlg.UseLocations(installed);
  dlg.OnMenuCommand(cmd::kAbout);
  ASSERT_EQ(ui.aboutLines.size(), 4u);
  EXPECT_EQ(ui.aboutLines[0],
            "1. Auto test function is for the CEI021 SPI usually; this copy saves the test "
            "results in /home/tech/Documents/Pellator.");
  EXPECT_EQ(ui.aboutLines[2].substr(0, 3), "3. ");
  // Put back before the manual is tried, because the checks below expect it to be looked for in
  // the test's own folder.
  dlg.UseLocations(besideProgram);
  // No manual beside the program: said, with where it was looked for.
  ui.messages.clear();
  dlg.OnMenuCommand(cmd::kManual);
  EXPECT_TRUE(ui.documents.empty());
  const std::string manual = dir.File("Pellator User Manual.pdf");
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, "User manual not found: " + manual);
  dir.Write("Pellator User Manual.pdf", "%PDF-1.4\n");
  ui.messages.clear();
  dlg.OnMenuCommand(cmd::kManual);
  EXPECT_EQ(ui.documents, std::vector<std::string>{manual});
  EXPECT_TRUE(ui.messages.empty());
  // There, but nothing to show it with: said so, with the path to open by hand.
  ui.documentViewer = false;
  // The manual is still there from the step before, so the one message can only be about the
  // viewer.
  dlg.OnMenuCommand(cmd::kManual);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, "No PDF viewer was found. Open the manual by hand: " + manual);
  dlg.OnMenuCommand(cmd::kPlaceholder);
  EXPECT_EQ(ui.placeholderRuns, 1);
}

TEST_F(MainWindowTest, PrintMenuRunsTheFormWithTheFieldsAsTyped) {
  Start();
  // The CEI form changes the period, so each round starts again from this value and does not
  // inherit it from another.
  const uint32_t periodBefore = dlg.cycle.PollPeriodMs;
  const struct {
    int command;
    uint8_t mode;
    bool periodTaken;  // only the CEI form sets the main window's period
  } cases[] = {{cmd::kFormVde, formmode::kVde, false}, {cmd::kFormCei, formmode::kCei, true}};
  for (const auto& c : cases) {
    ui.forms.clear();
    dlg.cycle.PollPeriodMs = periodBefore;
    // Typed but not yet read into the settings: the menu reads the fields first.
    dlg.dlg.SetText(id::kComName, "/dev/ttyUSB3");
    // 258 is 0x0102, so the form is given address 2.
    dlg.dlg.SetText(id::kInvAddr, "258");  // the slave address is its low byte
    dlg.dlg.SetText(id::kSciTime, "730");
    dlg.OnMenuCommand(c.command);
    ASSERT_EQ(ui.forms.size(), 1u) << c.command;
    EXPECT_EQ(ui.forms[0].FormMode, c.mode);
    EXPECT_EQ(ui.forms[0].FormPortName, "/dev/ttyUSB3");
    EXPECT_EQ(ui.forms[0].FormInvAddr, 2);
    EXPECT_EQ(dlg.cycle.PollPeriodMs, c.periodTaken ? 730u : periodBefore) << c.command;
    EXPECT_EQ(dlg.cycle.PollStep, 0) << "opening the form starts no polling run";
  }
}

}  // namespace
}  // namespace pel

namespace pel {
namespace {

// The second setting has no value, and that refuses the whole file: COM goes back to its default
// although it was read without trouble. The file's own text survives unchanged under the new name,
// so nothing the user had is lost.
TEST_F(MainWindowTest, RefusedConfigurationIsKeptAsideAndSaidOnce) {
  const std::string refused = "Pel.sysconfig.COM[=]/dev/ttyUSB3[;]Pel.sysconfig.Invaddr[=][;]";
  dir.Write("Pel_config.ini", refused);
  dlg.OnInitDialog();
  const std::string path = dir.File("Pel_config.ini");
  EXPECT_EQ(dir.Read("Pel_config.ini.bad"), refused);
  EXPECT_EQ(dlg.settings.ComName, "COM1");
  std::vector<std::string> texts_;
  // The language message comes first and is not part of the trouble, but listing all texts proves
  // that the refusal is reported exactly once.
  for (const Message& m : ui.messages) texts_.push_back(m.text);
  EXPECT_EQ(texts_, std::vector<std::string>({"Language File Not Founded.",
                                              "The configuration file " + path +
                                                  " could not be read; it was kept as " + path +
                                                  ".bad and the default settings are used.\n"
                                                  "A setting in it has no value."}));
}

// Each trouble of the configuration file, as the one message the window shows
// at start: why the file was refused, or which values took their default.
TEST(MainWindowConfiguration, TroublesAreSaidOnceWithTheirReasons) {
  const std::string e = "Pel.sysconfig.";
  const std::string noValue = e + "COM[=]/dev/ttyUSB3[;]" + e + "Invaddr[=][;]";
  struct Case {
    const char* what;
    // Prepares the folder before the window is made, since the file is read when the dialog
    // starts.
    std::function<void(test::ScratchDir&)> make;
    const char* said;  // "{p}" stands for the file's path; empty: nothing said
  };
  std::vector<Case> cases = {
      {"no file yet: a first start", [](test::ScratchDir&) {}, ""},
      {"a setting without a value",
       [&](test::ScratchDir& d) { d.Write("Pel_config.ini", noValue); },
       "The configuration file {p} could not be read; it was kept as {p}.bad and the default "
       "settings are used.\nA setting in it has no value."},
      {"cut short", [&](test::ScratchDir& d) { d.Write("Pel_config.ini", e + "COM[=]COM3[;]"); },
       "The configuration file {p} could not be read; it was kept as {p}.bad and the default "
       "settings are used.\nIt holds too few settings; it may have been cut short."},
      {"empty", [](test::ScratchDir& d) { d.Write("Pel_config.ini", ""); },
       "The configuration file {p} could not be read; it was kept as {p}.bad and the default "
       "settings are used.\nIt holds no settings."},
      {"a folder of that name",
       [](test::ScratchDir& d) { std::filesystem::create_directory(d / "Pel_config.ini"); },
       "The configuration file {p} could not be read and the default settings are used.\nIt is "
       "a folder, not a file."},
      {"refused and not kept: a folder holds the place of the kept file",
       [&](test::ScratchDir& d) {
         d.Write("Pel_config.ini", noValue);
         std::filesystem::create_directory(d / "Pel_config.ini.bad");
         // With a file inside, the folder cannot be removed by a plain delete to make room. The
         // refused file then stays where it is, and the message must not claim a copy was kept.
         d.Write("Pel_config.ini.bad/older", "x");
       },
       "The configuration file {p} could not be read and the default settings are used.\nA "
       "setting in it has no value."},
      {"a value out of range and one that is no number: one message",
       [&](test::ScratchDir& d) {
         // The file itself is readable, so it is not refused: only the period of 0 and the address
         // "abc" take their defaults. Both reasons are joined into one message, a line each.
         d.Write("Pel_config.ini", e + "Language[=]0[;]" + e + "COM[=]COM3[;]" + e +
                                       "Invaddr[=]abc[;]" + e + "SCItime[=]0[;]");
       },
       "In the configuration file {p} the value of \"Period(ms):\" is out of range; the default "
       "is used.\nIn the configuration file {p} the value of \"Inv Add:\" is not a number; the "
       "default is used."},
  };
#ifndef _WIN32
  // Opening a pipe for reading normally waits until something opens it for writing. The kind of
  // file therefore has to be checked before it is opened, or the window would hang at start.
  cases.push_back(
      {"a pipe of that name",
       [](test::ScratchDir& d) { ASSERT_EQ(mkfifo(d.File("Pel_config.ini").c_str(), 0600), 0); },
       "The configuration file {p} could not be read and the default settings are "
       "used.\nIt is not an ordinary file (a device or a pipe)."});
#endif
  for (const Case& c : cases) {
    // Each case gets its own folder and window, so that a kept file or a message from one cannot
    // reach the next.
    test::ScratchDir dir;
    test::FakeUi ui;
    test::FakeClock clock;
    test::ScriptedPort port;
    Texts texts = BuiltInTexts();
    c.make(dir);
    MainDlg dlg(texts, nullptr, dir.str(), {port, ui, clock});
    dlg.OnInitDialog();
    std::string said = c.said;
    const std::string path = dir.File("Pel_config.ini");
    // Puts the path in for every mark. The search goes on at the start of the inserted path, so
    // the path must not contain the mark itself.
    for (size_t at = said.find("{p}"); at != std::string::npos; at = said.find("{p}", at))
      said.replace(at, 3, path);
    std::vector<std::string> messages;
    // None of these folders has a language file, so that message appears in every case and is left
    // out of the comparison.
    for (const Message& m : ui.messages)
      if (m.text != "Language File Not Founded.") messages.push_back(m.text);
    EXPECT_EQ(messages, said.empty() ? std::vector<std::string>{} : std::vector<std::string>{said})
        << c.what;
    // The default address, in every case: with no file, with a refused one, and with an address
    // that is no number.
    EXPECT_EQ(dlg.settings.InvAddr, 1u) << c.what;
  }
}

// Two values out of range share one sentence that names both fields. The second message is the one
// checked, as the first is about the missing language file.
TEST_F(MainWindowTest, OutOfRangeSettingIsNamedOnceAndDefaulted) {
  dir.Write("Pel_config.ini",
            "Pel.sysconfig.Language[=]0[;]Pel.sysconfig.COM[=]COM3[;]"
            "Pel.sysconfig.Invaddr[=]999[;]Pel.sysconfig.SCItime[=]0[;]");
  dlg.OnInitDialog();
  EXPECT_EQ(dlg.settings.InvAddr, 1u);
  EXPECT_EQ(dlg.settings.SciTime, 495u);
  ASSERT_EQ(ui.messages.size(), 2u);
  // Named as the window names the fields, not by the file's keys.
  EXPECT_NE(ui.messages[1].text.find("\"Inv Add:\", \"Period(ms):\" is out of range"),
            std::string::npos)
      << ui.messages[1].text;
  // A file with bad values has been read, not refused, so no copy is put aside.
  EXPECT_FALSE(dir.Exists("Pel_config.ini.bad"));
}

TEST_F(MainWindowTest, FailedSaveSaysWhereAndWhy) {
  // Comes before the obstacle is made, because the first start writes the default file itself and
  // would otherwise run into it.
  Start();
  // A folder where the replacement is written makes the save fail.
  std::filesystem::create_directory(dir / "Pel_config.ini.new");
  dlg.OnClose();
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, "The settings could not be saved to " +
                                     dir.File("Pel_config.ini") + ": " +
                                     test::kWriteOverFolderReason);
  // The window closes even though saving failed. Otherwise a folder that cannot be written would
  // keep the user from leaving.
  EXPECT_EQ(ui.endRuns, 1);
}

}  // namespace
}  // namespace pel
