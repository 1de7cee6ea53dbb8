#pragma once
// The main window's core joined to an in-process simulated inverter, with
// ticks driven by the test on a virtual clock.

#include <memory>
#include <string>

#include "SimPort.h"
#include "Simulator.h"
#include "firmware/FwImage.h"
#include "app/InstallPages.h"
#include "shell/MainDlg.h"
#include "support/FakeHost.h"
#include "support/TempDir.h"
#include "ui/MainWindowTemplate.h"

namespace pel::test {

struct SimHarness {
  explicit SimHarness(const sim::SimulatorOptions& options = {})
      : sim(options),
        port(sim.line(), clock),
        texts(BuiltInTexts()),
        dlg(texts, frame, fwImage.get(), dir.str(), {port, ui, clock}) {
    InstallPages(dlg);
    dlg.OnInitDialog();
    ui.messages.clear();
    dlg.dlg.SetText(id::kComName, "/dev/ttySIM0");
  }

  // Selects the tab of `page` as the user would.
  void ShowPage(uint8_t page) {
    for (int tab = 0; tab < static_cast<int>(dlg.dlg.At(id::kTabs).items.size()); ++tab) {
      if (dlg.PageOfTab[static_cast<size_t>(tab)] != page) continue;
      dlg.dlg.SetSelection(id::kTabs, tab);
      dlg.OnTabChange();
      return;
    }
    dlg.LayoutPageOf(page);
  }

  // One period passes, then one tick runs.
  void Tick() {
    clock.Advance(dlg.run.PollPeriodMs);
    dlg.OnPollMessage();
  }
  void Ticks(int n) {
    for (int i = 0; i < n; ++i) Tick();
  }
  // Ticks until the run ends or `limit` ticks have passed; returns the ticks used.
  int RunToEnd(int limit = 1000) {
    int n = 0;
    while (dlg.run.PollStep != 0 && n < limit) {
      Tick();
      ++n;
    }
    return n;
  }

  const std::string& Text(int control) const { return dlg.dlg.Text(control); }

  TempDir dir;
  FakeUi ui;
  sim::SimClock clock;
  sim::Simulator sim;
  sim::SimPort port;
  Texts texts;
  FrameBuf frame;
  std::unique_ptr<FwImage> fwImage = std::make_unique<FwImage>();
  MainDlg dlg;
};

}  // namespace pel::test
