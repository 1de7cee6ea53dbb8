#pragma once
// The grid-code form's core joined to the in-process simulator: a fresh
// inverter, desktop and directory per test, and form ticks driven by the
// test on the simulator's virtual clock.

#include <string>
#include <vector>

#include "SimPort.h"
#include "Simulator.h"
#include "gridform/LayoutDlg.h"
#include "support/FakeHost.h"
#include "support/RecordingPort.h"
#include "support/ScratchDir.h"

namespace pel::test {

class FakeSaveDialog : public LayoutSaveDialog {
 public:
  bool AskSaveFile(const std::string& filter, std::string& path) override {
    filters.push_back(filter);
    if (answer.empty()) return false;
    path = answer;
    return true;
  }
  std::string answer;  // empty: cancelled
  std::vector<std::string> filters;
};

// An inverter without the grid lock (the form writes without unlocking) and
// without drifting values.
inline sim::SimulatorOptions FormInverter() {
  sim::SimulatorOptions o;
  o.live = false;
  o.grid.unlockCode = "";
  return o;
}

class FormRig {
 public:
  explicit FormRig(uint8_t mode = formmode::kVde,
                   const sim::SimulatorOptions& options = FormInverter(),
                   bool mainWindowHoldsPort = false)
      : sim(options),
        simPort(sim.line(), clock),
        port(simPort, clock),
        texts(BuiltInTexts()),
        form(FormContext{
            port, texts, clock, ui, save, keep, {mode, "COM1", 1, mainWindowHoldsPort}}) {
    form.OnInitDialog();
  }

  void SetRegister(uint16_t reg, uint16_t value) {
    sim.inverter().Set(sim::Bank::Holding, reg, value);
  }
  uint16_t Register(uint16_t reg) { return sim.inverter().holding[reg]; }

  void Tick() {
    clock.Advance(LayoutDlg::kFormPollPeriodMs);
    form.OnFormPoll();
  }
  // Ticks until the sequence ends; the number of ticks, or -1 at the limit.
  int RunToEnd(int limit = 400) {
    for (int n = 1; n <= limit; ++n) {
      Tick();
      if (!form.Ticking()) return n;
    }
    return -1;
  }
  int Read() {
    port.requests.clear();
    form.OnButton(formid::kRead);
    return RunToEnd();
  }
  int Write() {
    port.requests.clear();
    form.OnButton(formid::kWrite);
    return RunToEnd();
  }

  std::string Field(int i) const { return form.dlg.Text(formid::kFirstField + i); }
  void Type(int i, const std::string& text) {
    form.dlg.SetText(formid::kFirstField + i, text);
    form.OnEditChanged(formid::kFirstField + i);
  }
  void Choose(int combo, int item) {
    form.dlg.SetSelection(formid::kFirstCombo + combo, item);
    form.OnComboChanged(formid::kFirstCombo + combo);
  }
  void Click(int radio) { form.OnRadioClicked(formid::kFirstRadio + radio); }
  const std::string& Status() const { return form.dlg.Text(formid::kStatus); }

  RecordingSimClock clock;
  sim::Simulator sim;
  sim::SimPort simPort;
  RecordingPort port;
  FakeUi ui;
  FakeSaveDialog save;
  Texts texts;
  FormKeep keep;
  ScratchDir dir;
  LayoutDlg form;
};

}  // namespace pel::test
