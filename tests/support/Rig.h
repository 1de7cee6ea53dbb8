#pragma once
// The one test rig: the main window's core joined to a fresh in-process
// simulated inverter through a port that records every write, in a fresh
// program directory, with a recording desktop, the built-in texts and a
// virtual clock. The test picks the page and its inputs, presses the buttons
// and drives the ticks itself.

#include <cstdint>
#include <memory>
#include <string>

#include "SimPort.h"
#include "Simulator.h"
#include "app/InstallPages.h"
#include "firmware/FwImage.h"
#include "link/FrameBuf.h"
#include "pages/FwUpdatePage.h"
#include "shell/MainDlg.h"
#include "support/FakeHost.h"
#include "support/FullDiskFiles.h"
#include "support/RecordingPort.h"
#include "support/ScratchDir.h"
#include "ui/MainWindowTemplate.h"

namespace pel::test {

struct RigOptions {
  sim::SimulatorOptions sim;   // the inverter, its faults and loaders
  std::string portName;        // typed into the port field; empty: the configured one
  int page = -1;               // laid out at start; -1: the first tab
  uint32_t fixedPeriodMs = 0;  // each tick passes this period; 0: the run's PollPeriodMs
};

// An inverter that keeps its live values still.
inline sim::SimulatorOptions QuietInverter() {
  sim::SimulatorOptions o;
  o.live = false;
  return o;
}

// The usual set-ups: a settings page (quiet inverter unless told), the FW
// Update page shown, the window on the simulator's port, a fixed poll period.
inline RigOptions PageRig(const sim::SimulatorOptions& o = QuietInverter()) {
  return {o, "", -1, 0};
}
inline RigOptions FwUpdateRig(const sim::SimulatorOptions& o = {}) {
  return {o, "/dev/ttySIM0", page::kFwUpdate, 0};
}
inline RigOptions WindowRig(const sim::SimulatorOptions& o = {}) {
  return {o, "/dev/ttySIM0", -1, 0};
}
inline RigOptions FixedPeriodRig(const sim::SimulatorOptions& o = {}) {
  return {o, "", -1, 495};
}

class Rig {
 public:
  explicit Rig(const RigOptions& options = PageRig())
      : options_(options),
        sim(options.sim),
        simPort(sim.line(), clock),
        port(simPort, clock),
        texts(BuiltInTexts()),
        dlg(texts, fw.get(), dir.str(), {.port = port, .ui = ui, .clock = clock, .files = files}) {
    InstallPages(dlg);
    dlg.OnInitDialog();
    ui.messages.clear();  // no language file in the fresh directory
    if (!options.portName.empty()) dlg.dlg.SetText(id::kComName, options.portName);
    if (options.page >= 0) ShowPage(static_cast<uint8_t>(options.page));
  }

  // Lays a page out as a click on its tab would, or as the CLI does for a
  // page without a tab.
  void ShowPage(uint8_t page) {
    const auto& tabs = dlg.dlg.At(id::kTabs).items;
    for (size_t tab = 0; tab < tabs.size(); ++tab) {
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
      if (dlg.RowOfItem(listId, static_cast<int>(item)) != row) continue;
      dlg.dlg.SetSelection(listId, static_cast<int>(item));
      dlg.OnListSelection(listId);
      return;
    }
  }
  void SetValue(const std::string& text) { dlg.dlg.SetText(id::kValueText, text); }
  void SetInvAddr(uint32_t address) { dlg.dlg.SetText(id::kInvAddr, std::to_string(address)); }
  void Check(int box, bool on) { dlg.dlg.SetChecked(box, on); }

  // One poll period passes, then the tick; then, as the ticker does, the
  // pause the tick asked for before its frame, and the frame.
  void Tick() {
    clock.Advance(options_.fixedPeriodMs != 0 ? options_.fixedPeriodMs
                                              : dlg.cycle.PollPeriodMs.load());
    dlg.OnPollMessage();
    if (const uint32_t pause = dlg.cycle.DelayedDeliveryMs(); pause != 0) {
      clock.WaitMs(pause);
      dlg.cycle.DeliverDelayed();
    }
  }
  void Ticks(int n) {
    for (int i = 0; i < n; ++i) Tick();
  }
  // Ticks until the run ends; returns the ticks used, or -1 when it still
  // runs after `limit`.
  int RunToEnd(int limit = 100000) {
    for (int n = 0; n < limit; ++n) {
      if (dlg.cycle.PollStep == 0) return n;
      Tick();
    }
    return dlg.cycle.PollStep == 0 ? limit : -1;
  }
  // Ticks until `step` is reached (or the run ends); returns the ticks used.
  int RunToStep(uint8_t step, int limit = 100000) {
    for (int n = 0; n < limit; ++n) {
      if (dlg.cycle.PollStep == step || dlg.cycle.PollStep == 0) return n;
      Tick();
    }
    return -1;
  }
  // Presses Start ("Operate", "Set", "Read") and ticks until the run ends.
  int Run(int limit = 200) {
    dlg.OnStartStop();
    return RunToEnd(limit);
  }
  // Types `path` into the FW Update page's path field and presses Update.
  void Update(const std::string& path) {
    dlg.dlg.SetText(id::kValueText, path);
    dlg.OnStartStop();
  }

  const std::string& Text(int control) const { return dlg.dlg.Text(control); }
  // "Set Result:" or "Step:" of the settings pages.
  const std::string& Status() const { return dlg.dlg.Text(1013); }
  // "Op State:" of the FW Update page.
  std::string Result() const { return Text(FwUpdatePage::kOpState); }
  uint16_t Holding(uint16_t reg) { return sim.inverter().holding.at(reg); }
  std::string Write(const std::string& name, const std::string& content) const {
    return dir.Write(name, content);
  }
  FwUpdatePage& page() { return *static_cast<FwUpdatePage*>(dlg.Page(page::kFwUpdate)); }

 private:
  RigOptions options_;

 public:
  ScratchDir dir;
  FullDiskFiles files;  // the pages' documents: a disk the test can fill
  FakeUi ui;
  RecordingSimClock clock;
  sim::Simulator sim;
  sim::SimPort simPort;
  RecordingPort port;
  Texts texts;
  std::unique_ptr<FwImage> fw = std::make_unique<FwImage>();
  MainDlg dlg;
  FrameBuf& frame = dlg.frame;
};

}  // namespace pel::test
