#pragma once
// The FW Update page joined to an in-process simulated inverter, on a virtual
// clock, with every write the tool makes and every wait it asks for recorded.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "SimPort.h"
#include "Simulator.h"
#include "firmware/FwImage.h"
#include "pages/FwUpdatePage.h"
#include "app/InstallPages.h"
#include "shell/MainDlg.h"
#include "support/FakeHost.h"
#include "support/TempDir.h"
#include "ui/MainWindowTemplate.h"

namespace pel::test {

class RecordingSimClock : public sim::SimClock {
 public:
  void WaitMs(uint32_t ms) override {
    waits.push_back(ms);
    SimClock::WaitMs(ms);
  }
  std::vector<uint32_t> waits;
};

// Remembers each write with the moment it was made.
class TappedSimPort : public sim::SimPort {
 public:
  TappedSimPort(sim::LineResponder& line, RecordingSimClock& clock)
      : SimPort(line, clock), clock_(clock) {}
  void Write(const uint8_t* bytes, size_t length) override {
    written.emplace_back(bytes, bytes + length);
    writtenAtMs.push_back(clock_.NowMs());
    waitsBefore.push_back(clock_.waits.size());
    SimPort::Write(bytes, length);
  }
  std::vector<std::vector<uint8_t>> written;
  std::vector<uint64_t> writtenAtMs;
  std::vector<size_t> waitsBefore;  // waits asked for before each write

 private:
  RecordingSimClock& clock_;
};

struct FwHarness {
  explicit FwHarness(const sim::SimulatorOptions& options = {})
      : sim(options),
        port(sim.line(), clock),
        texts(BuiltInTexts()),
        dlg(texts, frame, fw.get(), dir.str(), {port, ui, clock}) {
    InstallPages(dlg);
    dlg.OnInitDialog();
    ui.messages.clear();
    dlg.dlg.SetText(id::kComName, "/dev/ttySIM0");
    ShowPage(page::kFwUpdate);
  }

  // Selects the tab of `p` as the user would.
  void ShowPage(uint8_t p) {
    const auto& tabs = dlg.dlg.At(id::kTabs).items;
    for (size_t tab = 0; tab < tabs.size(); ++tab) {
      if (dlg.PageOfTab[tab] != p) continue;
      dlg.dlg.SetSelection(id::kTabs, static_cast<int>(tab));
      dlg.OnTabChange();
      return;
    }
    dlg.LayoutPageOf(p);
  }

  FwUpdatePage& page() { return *static_cast<FwUpdatePage*>(dlg.Page(page::kFwUpdate)); }

  // Types `path` into the value field and presses Update.
  void Update(const std::string& path) {
    dlg.dlg.SetText(id::kValueText, path);
    dlg.OnStartStop();
  }
  void Tick() {
    clock.Advance(dlg.run.PollPeriodMs);
    dlg.OnPollMessage();
  }
  void Ticks(int n) {
    for (int i = 0; i < n; ++i) Tick();
  }
  // Ticks until the run ends; returns the ticks used (-1 past `limit`).
  int RunToEnd(int limit = 100000) {
    for (int n = 0; n < limit; ++n) {
      if (dlg.run.PollStep == 0) return n;
      Tick();
    }
    return -1;
  }
  // Ticks until `step` is reached (or the run ends); returns the ticks used.
  int RunToStep(uint8_t step, int limit = 100000) {
    for (int n = 0; n < limit; ++n) {
      if (dlg.run.PollStep == step || dlg.run.PollStep == 0) return n;
      Tick();
    }
    return -1;
  }

  const std::string& Text(int control) const { return dlg.dlg.Text(control); }
  std::string Result() const { return Text(1011); }
  std::string Write(const std::string& name, const std::string& content) const {
    dir.Write(name, content);
    return (dir / name).string();
  }

  TempDir dir;
  FakeUi ui;
  RecordingSimClock clock;
  sim::Simulator sim;
  TappedSimPort port;
  Texts texts;
  FrameBuf frame;
  std::unique_ptr<FwImage> fw = std::make_unique<FwImage>();
  MainDlg dlg;
};

}  // namespace pel::test
