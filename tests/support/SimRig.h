#pragma once
// The main window's core joined to the in-process simulator: a fresh inverter,
// program directory and desktop per test, and ticks driven by the test on
// the simulator's virtual clock.

#include <string>
#include <vector>

#include "SimPort.h"
#include "Simulator.h"
#include "link/FrameBuf.h"
#include "app/InstallPages.h"
#include "shell/MainDlg.h"
#include "support/FakeHost.h"
#include "support/TempDir.h"
#include "ui/MainWindowTemplate.h"

namespace pel::test {

// Passes everything to the simulator's port and keeps every frame the tool wrote.
class RecordingPort : public SerialPort {
 public:
  explicit RecordingPort(SerialPort& inner) : inner_(inner) {}
  PortOpenResult Open(const std::string& name, PortFailure& failure) override {
    return inner_.Open(name, failure);
  }
  bool IsOpen() const override { return inner_.IsOpen(); }
  size_t ReadAvailable(uint8_t* destination, size_t capacity) override {
    return inner_.ReadAvailable(destination, capacity);
  }
  void Write(const uint8_t* bytes, size_t length) override {
    written.emplace_back(bytes, bytes + length);
    inner_.Write(bytes, length);
  }
  void Close() override { inner_.Close(); }

  std::vector<std::vector<uint8_t>> written;

 private:
  SerialPort& inner_;
};

class SimRig {
 public:
  static constexpr uint32_t kPeriodMs = 495;

  explicit SimRig(const sim::SimulatorOptions& options = {})
      : sim(options),
        simPort(sim.line(), clock),
        port(simPort),
        texts(BuiltInTexts()),
        dlg(texts, frame, nullptr, dir.str(), {port, ui, clock}) {
    InstallPages(dlg);
    dlg.OnInitDialog();
    ui.messages.clear();  // no language file in the fresh directory
  }

  // Shows `page` through its tab, as a click on the tab strip would.
  void ShowPage(uint8_t page) {
    for (int tab = 0; tab < page::kCount; ++tab) {
      if (dlg.PageOfTab[static_cast<size_t>(tab)] != page) continue;
      dlg.dlg.SetSelection(id::kTabs, tab);
      dlg.OnTabChange();
      return;
    }
  }

  // One poll period passes, then the tick.
  void Tick() {
    clock.Advance(kPeriodMs);
    dlg.OnPollMessage();
  }
  // Ticks until the run ends; returns the number of ticks, or -1 at the limit.
  int RunToEnd(int limit = 1000) {
    for (int n = 1; n <= limit; ++n) {
      Tick();
      if (dlg.run.PollStep == 0) return n;
    }
    return -1;
  }

  const std::string& Text(int id) const { return dlg.dlg.Text(id); }

  sim::SimClock clock;
  sim::Simulator sim;
  sim::SimPort simPort;
  RecordingPort port;
  TempDir dir;
  FakeUi ui;
  Texts texts;
  FrameBuf frame;
  MainDlg dlg;
};

}  // namespace pel::test
