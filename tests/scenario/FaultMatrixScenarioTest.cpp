// Every read of the tool on lines whose answers come one to three periods
// late, some or all of them, with answers lost besides, over several seeds:
// a read may take longer or fail, but what it shows or keeps as read must be
// what a clean line gives, never the answer to another request.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pages/SnapshotReader.h"
#include "support/FormRig.h"
#include "support/Rig.h"
#include "support/SnapshotRun.h"

namespace pel {
namespace {

constexpr uint32_t kPeriodMs = 495;

// Every register different from every other, so that one block's or one
// register's answer taken for another's cannot pass for it.
void FillDistinct(sim::Simulator& sim) {
  for (uint16_t r = 0; r < 183; ++r)
    sim.inverter().Set(sim::Bank::Holding, r, static_cast<uint16_t>(0x0101 + 53 * r));
  for (uint16_t r = 0; r < 90; ++r)
    sim.inverter().Set(sim::Bank::Input, r, static_cast<uint16_t>(1000 + 37 * r));
}

sim::SimulatorOptions Line(const sim::FaultSettings& faults, uint32_t seed) {
  sim::SimulatorOptions o = test::QuietInverter();
  o.baud = 9600;
  o.grid.unlockCode = "";
  o.faults = sim::FaultPlan(faults, seed);
  return o;
}

// What one read gave: whether it ended as read, and what it showed or kept.
struct Outcome {
  bool read = false;
  std::string values;
};

std::string Labels(const test::Rig& rig) {
  std::string v;
  for (int entry = 1; entry < 28; entry += 2) v += rig.Text(LabelControl(entry)) + "|";
  return v;
}

// Runs the page shown until it ends; the values it shows then.
Outcome RunPage(test::Rig& rig, const std::function<std::string(test::Rig&)>& values) {
  rig.dlg.OnStartStop();
  rig.RunToEnd(2000);
  const PageOutcome& o = rig.dlg.Page(rig.dlg.run.CurrentPage)->Outcome();
  return {o.state == PageOutcome::State::Done, values(rig)};
}

using Reader = std::function<std::vector<Outcome>(const sim::SimulatorOptions&)>;

std::vector<Outcome> DeviceInfo(const sim::SimulatorOptions& options) {
  test::Rig rig(test::FixedPeriodRig(options));
  FillDistinct(rig.sim);
  rig.ShowPage(page::kDeviceInfo);
  rig.dlg.OnStartStop();
  std::vector<std::string> before;
  for (int entry = 1; entry < 28; entry += 2) before.push_back(rig.Text(LabelControl(entry)));
  // The page reads on until Stop; a value not shown yet is no wrong value.
  rig.Ticks(120);
  std::vector<Outcome> seen;
  for (int entry = 1, i = 0; entry < 28; entry += 2, ++i) {
    const std::string& now = rig.Text(LabelControl(entry));
    seen.push_back({now != before[static_cast<size_t>(i)], now});
  }
  return seen;
}

std::vector<Outcome> ReadCmd(const sim::SimulatorOptions& options) {
  test::Rig rig(test::FixedPeriodRig(options));
  FillDistinct(rig.sim);
  rig.ShowPage(page::kReadCmd);
  return {RunPage(rig, Labels)};
}

// Several reads one after another in one window: a late answer of one may
// still be on the line when the next one starts.
std::vector<Outcome> ListReads(const sim::SimulatorOptions& options, uint8_t page, int listId,
                               const std::vector<int>& rows) {
  test::Rig rig(test::FixedPeriodRig(options));
  FillDistinct(rig.sim);
  rig.ShowPage(page);
  std::vector<Outcome> seen;
  for (int row : rows) {
    rig.SelectRow(listId, row);
    rig.SetValue("");
    rig.Check(id::kSecondOption, true);
    if (page == page::kGridCmd) rig.Check(id::kFirstOption, false);
    seen.push_back(RunPage(rig, [](test::Rig& r) { return r.Text(id::kValueText); }));
  }
  return seen;
}

std::vector<Outcome> ParameterReads(const sim::SimulatorOptions& options) {
  return ListReads(options, page::kParameter, id::kParamList, {9, 10, 11, 12, 13, 14});
}

std::vector<Outcome> GridCmdReads(const sim::SimulatorOptions& options) {
  return ListReads(options, page::kGridCmd, id::kGridCmdList, {1, 3, 17, 21, 26, 35});
}

std::vector<Outcome> Snapshot(const sim::SimulatorOptions& options) {
  test::Rig rig(test::PageRig(options));
  FillDistinct(rig.sim);
  if (!rig.dlg.OpenLineForOwnRun()) return {{}};
  SnapshotReader reader(rig.dlg.cycle, rig.dlg.SlaveAddress(), kPeriodMs);
  reader.Start();
  test::TickSnapshot(rig, reader);
  std::string v;
  for (uint16_t r : reader.Registers()) v += std::to_string(r) + " ";
  return {{reader.Done(), v}};
}

std::vector<Outcome> FormRead(const sim::SimulatorOptions& options) {
  test::FormRig rig(formmode::kCei, options);
  FillDistinct(rig.sim);
  rig.Read();
  std::string v;
  for (uint16_t r : rig.form.data.FormRegs) v += std::to_string(r) + " ";
  return {{rig.form.Outcome().run == FormRun::Succeeded, v}};
}

TEST(FaultMatrix, NoReadTakesTheAnswerToAnotherRequest) {
  const struct {
    const char* what;
    Reader read;
  } readers[] = {
      {"Device Info", DeviceInfo},     {"Read CMD", ReadCmd},  {"Parameter read", ParameterReads},
      {"Grid CMD read", GridCmdReads}, {"snapshot", Snapshot}, {"form read", FormRead},
  };
  for (const auto& reader : readers) {
    const std::vector<Outcome> clean = reader.read(Line({}, 1));
    ASSERT_TRUE(clean[0].read) << reader.what << " on a clean line";
    int wrong = 0;
    int failed = 0;
    // Just over one, two and three periods late, and the edge of two.
    for (uint32_t delayMs :
         {kPeriodMs + 60, 2 * kPeriodMs + 25, 2 * kPeriodMs + 50, 3 * kPeriodMs + 60}) {
      for (double rate : {1.0, 0.3}) {
        for (uint32_t seed = 2; seed <= 5; ++seed) {
          sim::FaultSettings faults;
          faults.delayMs = delayMs;
          faults.delayRate = rate;
          faults.drop = 0.2;
          const std::vector<Outcome> got = reader.read(Line(faults, seed));
          ASSERT_EQ(got.size(), clean.size());
          for (size_t i = 0; i < got.size(); ++i) {
            if (!got[i].read) {
              ++failed;
              continue;
            }
            if (!clean[i].read) continue;  // shows nothing of the inverter
            if (got[i].values == clean[i].values) continue;
            ++wrong;
            ADD_FAILURE() << reader.what << ", " << delayMs << " ms late at rate " << rate
                          << ", seed " << seed << ", read " << i << ":\n  " << got[i].values
                          << "\ninstead of\n  " << clean[i].values;
          }
        }
      }
    }
    EXPECT_EQ(wrong, 0) << reader.what << " (" << failed << " reads failed)";
  }
}

// The main window's last answer came late, the form opens on the same line
// at once: it reads with a cycle of its own, and reads what a clean line gives.
TEST(FormAfterWindow, ReadsWhatTheInverterHoldsAfterALateAnswerInTheMainWindow) {
  sim::FaultSettings faults;
  faults.delayMs = 600;
  test::Rig rig(test::FixedPeriodRig(Line(faults, 3)));
  FillDistinct(rig.sim);
  sim::SimPort formPort(rig.sim.line(), rig.clock);
  test::FakeSaveDialog save;
  FormKeep keep;
  LayoutDlg form(
      FormContext{formPort, rig.texts, rig.clock, rig.ui, save, keep, {formmode::kCei, "COM1", 1}});
  form.OnInitDialog();
  auto read = [&] {
    form.OnButton(formid::kRead);
    for (int t = 0; t < 60 && form.Ticking(); ++t) {
      rig.clock.Advance(LayoutDlg::kFormPollPeriodMs);
      form.OnFormPoll();
    }
    return form.Outcome().run == FormRun::Succeeded ? form.data.FormRegs
                                                    : std::array<uint16_t, 200>{};
  };
  const auto before = read();
  ASSERT_NE(before, (std::array<uint16_t, 200>{}));

  rig.ShowPage(page::kDeviceInfo);
  rig.dlg.OnStartStop();
  rig.Ticks(9);
  ASSERT_TRUE(rig.dlg.cycle.ledger().Waiting()) << "the window's run must end with answers due";
  rig.dlg.OnStartStop();  // Stop
  EXPECT_EQ(read(), before);
}

// The window's last request goes unanswered until after the form, opened on
// the line at once, has had its first tick: the answer arrives later than
// the form's first request would go out, with that request's shape and the
// registers of another block. The form takes over the window's waiting
// request and holds its own until that answer is in, so it reads what the
// inverter holds.
TEST(FormAfterWindow, AWindowsAnswerLaterThanTheFormsFirstTickIsNotTheForms) {
  test::Rig rig(test::FixedPeriodRig(Line({}, 1)));
  FillDistinct(rig.sim);
  sim::SimPort formPort(rig.sim.line(), rig.clock);
  test::FakeSaveDialog save;
  FormKeep keep;
  auto read = [&](const FormHandover& handover) {
    LayoutDlg form(FormContext{formPort, rig.texts, rig.clock, rig.ui, save, keep, handover});
    form.OnInitDialog();
    form.OnButton(formid::kRead);
    for (int t = 0; t < 60 && form.Ticking(); ++t) {
      rig.clock.Advance(LayoutDlg::kFormPollPeriodMs);
      form.OnFormPoll();
    }
    return form.Outcome().run == FormRun::Succeeded ? form.data.FormRegs
                                                    : std::array<uint16_t, 200>{};
  };
  const auto clean = read({formmode::kCei, "COM1", 1});
  ASSERT_NE(clean, (std::array<uint16_t, 200>{}));

  rig.ShowPage(page::kDeviceInfo);
  rig.dlg.OnStartStop();
  // Holding 0..44 answered, then holding 45..89 out.
  for (int t = 0; t < 5 && (rig.port.requests.empty() || rig.port.requests.back().reg != 45); ++t)
    rig.Tick();
  ASSERT_EQ(rig.port.requests.back().reg, 45);
  sim::FaultSettings late;
  late.delayMs = 1000;  // more than the form's period: the answer comes in a second
  rig.sim.line().SetFaults(sim::FaultPlan(late, 1));
  rig.dlg.OnStartStop();  // Stop
  rig.dlg.OnMenuCommand(cmd::kFormCei);
  ASSERT_EQ(rig.ui.forms.size(), 1u);
  EXPECT_EQ(read(rig.ui.forms[0]), clean);
}

}  // namespace
}  // namespace pel
