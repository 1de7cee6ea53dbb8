#pragma once
// The main window's core joined to the in-process simulator, for page
// scenarios: the test picks the page and its inputs, presses the button and
// drives the ticks itself on the virtual clock.

#include <string>

#include "SimPort.h"
#include "Simulator.h"
#include "app/InstallPages.h"
#include "shell/MainDlg.h"
#include "support/FakeHost.h"
#include "support/TappedPort.h"
#include "support/TempDir.h"
#include "ui/MainWindowTemplate.h"

namespace pel::test {

inline sim::SimulatorOptions QuietInverter() {
  sim::SimulatorOptions o;
  o.live = false;
  return o;
}

class PageBench {
 public:
  explicit PageBench(const sim::SimulatorOptions& options = QuietInverter())
      : sim(options),
        simPort(sim.line(), clock),
        port(simPort),
        texts(BuiltInTexts()),
        dlg(texts, frame, nullptr, dir.str(), {port, ui, clock}) {
    InstallPages(dlg);
    dlg.OnInitDialog();
    ui.messages.clear();
  }

  // Lays out a page, with or without a tab, as the window or the CLI would.
  void ShowPage(uint8_t page) {
    for (size_t tab = 0; tab < dlg.dlg.At(id::kTabs).items.size(); ++tab) {
      if (dlg.PageOfTab[tab] != page) continue;
      dlg.dlg.SetSelection(id::kTabs, static_cast<int>(tab));
      dlg.OnTabChange();
      return;
    }
    dlg.LayoutPageOf(page);
  }
  // Selects the list item of grid command or parameter `row` (0-based).
  void SelectRow(int listId, int row) {
    const auto& items = dlg.dlg.At(listId).items;
    for (size_t item = 0; item < items.size(); ++item) {
      const int r = dlg.RowOfItem(listId, static_cast<int>(item));
      if (r != row) continue;
      dlg.dlg.SetSelection(listId, static_cast<int>(item));
      dlg.OnListSelection(listId);
      return;
    }
  }
  void SetValue(const std::string& text) { dlg.dlg.SetText(id::kValueText, text); }
  void SetInvAddr(uint32_t address) { dlg.dlg.SetText(id::kInvAddr, std::to_string(address)); }
  void Check(int box, bool on) { dlg.dlg.SetChecked(box, on); }

  // Presses Start ("Operate", "Set", "Read") and ticks until the run ends.
  // Returns the number of ticks, or -1 when it is still running after `limit`.
  int Run(int limit = 200) {
    dlg.OnStartStop();
    int ticks = 0;
    while (dlg.run.PollStep != 0) {
      if (ticks == limit) return -1;
      Tick();
      ++ticks;
    }
    return ticks;
  }
  void Tick() {
    clock.Advance(dlg.run.PollPeriodMs);
    dlg.OnPollMessage();
  }

  const std::string& Status() const { return dlg.dlg.Text(1013); }
  uint16_t Holding(uint16_t reg) { return sim.inverter().holding.at(reg); }

  TempDir dir;
  sim::SimClock clock;
  sim::Simulator sim;
  sim::SimPort simPort;
  TappedPort port;
  FakeUi ui;
  Texts texts;
  FrameBuf frame;
  MainDlg dlg;
};

}  // namespace pel::test
