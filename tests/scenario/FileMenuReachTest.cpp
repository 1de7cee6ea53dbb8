// The File menu's search for the inverter's address and its choice of an
// adapter that echoes.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/InstallPages.h"
#include "shell/MainDlg.h"
#include "support/FakeHost.h"
#include "support/ScratchDir.h"
#include "support/ScriptedPort.h"
#include "text/ToolTexts.h"

namespace pel {
namespace {

// Takes the place of the search dialog: each call notes the port to search and gives back the
// address set beforehand, with nullopt for a search that ends without a choice.
class FinderUi : public test::FakeUi {
 public:
  std::optional<uint8_t> FindInverter(const std::string& portName) override {
    searchedPorts.push_back(portName);
    return chosen;
  }
  std::optional<uint8_t> chosen;
  std::vector<std::string> searchedPorts;
};

class FileMenuReachTest : public ::testing::Test {
 protected:
  // Members are built in the order the class declares them. dlg is declared last, so that dir, ui,
  // clock, port, texts and echoes exist when EchoHost and dlg take hold of them; moving it up
  // would break that.
  FileMenuReachTest() : texts(BuiltInTexts()), dlg(texts, nullptr, dir.str(), EchoHost()) {
    InstallPages(dlg);
    dlg.OnInitDialog();
    ui.messages.clear();
    dlg.dlg.SetText(id::kComName, "tcp://192.168.1.20:4001");
  }
  MainDlg::Host EchoHost() {
    MainDlg::Host host{port, ui, clock};
    host.adapterEchoes = [this](bool on) { echoes.push_back(on); };
    return host;
  }
  // Looks through the first menu, File, and gives nullptr for a command that is not in it.
  const MenuItem* FileItem(int command) const {
    for (const MenuItem& item : dlg.dlg.Menu()[0].items)
      if (item.command == command) return &item;
    return nullptr;
  }

  test::ScratchDir dir;
  FinderUi ui;
  test::FakeClock clock;
  test::ScriptedPort port;
  Texts texts;
  std::vector<bool> echoes;
  MainDlg dlg;
};

TEST_F(FileMenuReachTest, TheEchoChoiceIsACheckMarkThatTheHostKeeps) {
  const MenuItem* item = FileItem(cmd::kAdapterEchoes);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->text, "Adapter echoes what it sends");
  EXPECT_TRUE(item->checkable);
  EXPECT_FALSE(item->checked);
  dlg.OnMenuCommand(cmd::kAdapterEchoes);
  EXPECT_TRUE(FileItem(cmd::kAdapterEchoes)->checked);
  dlg.OnMenuCommand(cmd::kAdapterEchoes);
  EXPECT_FALSE(FileItem(cmd::kAdapterEchoes)->checked);
  // The host hears of each switch once, with the new state.
  EXPECT_EQ(echoes, (std::vector<bool>{true, false}));
}

TEST_F(FileMenuReachTest, FindInverterPutsTheChosenAddressIntoTheAddressField) {
  ASSERT_NE(FileItem(cmd::kFindInverter), nullptr);
  EXPECT_EQ(FileItem(cmd::kFindInverter)->text, "Find inverter\xE2\x80\xA6");
  struct Case {
    std::optional<uint8_t> chosen;
    const char* field;
  };
  // The cases share one window and build on each other: nullopt must leave the 42 of the case
  // before, then 7 replaces it. Their order therefore matters.
  const Case cases[] = {{42, "42"}, {std::nullopt, "42"}, {7, "7"}};
  for (const Case& c : cases) {
    ui.chosen = c.chosen;
    dlg.OnMenuCommand(cmd::kFindInverter);
    EXPECT_EQ(dlg.dlg.Text(id::kInvAddr), c.field);
  }
  // The search that ended without a choice counts as well.
  EXPECT_EQ(ui.searchedPorts.size(), 3u);
  EXPECT_EQ(ui.searchedPorts[0], "tcp://192.168.1.20:4001");
  // A run holds the port: the search ends it first.
  dlg.OnStartStop();
  ASSERT_NE(dlg.cycle.PollStep, 0);
  dlg.OnMenuCommand(cmd::kFindInverter);
  EXPECT_EQ(dlg.cycle.PollStep, 0);
  EXPECT_FALSE(port.open);
}

}  // namespace
}  // namespace pel
