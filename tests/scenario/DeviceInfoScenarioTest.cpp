// The Device Info page against the simulated inverter, ticks driven here.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "LineProtocol.h"
#include "link/RunCounters.h"
#include "pages/DeviceInfoPage.h"
#include "support/Rig.h"

namespace pel {
namespace {

using sim::Bank;

// Drives the Device Info page against a simulated inverter and checks the texts shown, the poll
// step and the bytes sent. A test sets registers, shows the page, presses start and advances ticks
// by hand. The first tick sends a request; a later tick takes the answer and sends the next
// request, so one pass over holding 0, holding 45, input 0 and input 45 takes five ticks. After
// that the two input blocks alternate. Registers must be set before their block is read, or the
// page shows other values.
constexpr int kState = 1007, kGridVolts = 1009, kAcToday = 1011, kPvVolts = 1013, kPvPowers = 1015,
              kPvTotal = 1017, kModel = 1019, kModbus = 1021, kAcWatt = 1202, kCurrents = 1204,
              kAcTotal = 1206, kPvToday = 1208, kSerial = 1210, kFw = 1212;

// An inverter whose registers hold fixed, chosen values.
sim::SimulatorOptions Fixed(sim::FaultPlan faults = {}) {
  sim::SimulatorOptions o;
  o.live = false;
  o.faults = std::move(faults);
  return o;
}

// Baseline behind the expected texts below. Voltages, currents, powers and energies are in tenths,
// so 2304 is 230.4 V and shows as 230. A Set32 value fills two registers, which is why the
// addresses step from 5 to 7.
void SetKnownRegisters(sim::Inverter& inv) {
  inv.SetText(Bank::Holding, 9, "S.123");  // 9, 10, 11 hi
  inv.SetText(Bank::Holding, 23, "AB12345678");
  // The model text comes from the hex digits of registers 28 and 29: 1, 2 and 3, A, 5, F give D1
  // T2 P3 UA M5 SF.
  inv.Set(Bank::Holding, 28, 0x12);
  inv.Set(Bank::Holding, 29, 0x3A5F);
  inv.Set(Bank::Holding, 44, 0x0200);
  inv.SetText(Bank::Holding, 67, "1607");
  inv.SetText(Bank::Holding, 69, "0815");
  inv.Set(Bank::Holding, 73, 315);
  inv.Set(Bank::Input, 0, 1);
  inv.Set(Bank::Input, 3, 3500);
  inv.Set32(Bank::Input, 5, 30000);  // 3000.0 W
  inv.Set(Bank::Input, 7, 3412);
  inv.Set32(Bank::Input, 9, 10000);  // 1000.0 W
  inv.Set32(Bank::Input, 11, 9760);  // 976.0 W
  inv.Set(Bank::Input, 14, 2304);
  inv.Set(Bank::Input, 15, 15);
  // Three phases of 330.0 VA add up to the 990 shown after the active power.
  inv.Set32(Bank::Input, 16, 3300);
  inv.Set(Bank::Input, 18, 2298);
  inv.Set(Bank::Input, 19, 14);
  inv.Set32(Bank::Input, 20, 3300);
  inv.Set(Bank::Input, 22, 2311);
  inv.Set(Bank::Input, 23, 16);
  inv.Set32(Bank::Input, 24, 3300);
  inv.Set32(Bank::Input, 26, 421);
  inv.Set32(Bank::Input, 28, 187334);
  // Registers 48 and 52 are today's energy of PV1 and PV2, 50 and 54 their totals, so the two
  // inputs interleave.
  inv.Set32(Bank::Input, 48, 300);
  inv.Set32(Bank::Input, 52, 100);
  inv.Set32(Bank::Input, 50, 100000);
  inv.Set32(Bank::Input, 54, 100000);
}

// Takes every read that starts at register 45 off the line unanswered.
class IgnoreReadsFrom45 : public sim::LineProtocol {
 public:
  Result Offer(const Input& in, std::vector<uint8_t>&) override {
    // A read request is eight bytes long. A shorter piece waits for more, unless the line has gone
    // idle, when it is passed on.
    if (in.bytes.size() < 8) return {in.idle ? Take::NotMine : Take::NeedMore, 0};
    // Bytes 2 and 3 are the start register. The function code is not looked at, so the holding
    // block and the input block at 45 both go unanswered.
    if (in.bytes[2] == 0 && in.bytes[3] == 45) return {Take::Consumed, 8};
    return {Take::NotMine, 0};
  }
  bool Active() const override { return true; }
  const char* Name() const override { return "ignore-45"; }
};

struct DeviceInfoScenario : ::testing::Test {
  // Registers, and any handler added to the line, have to be in place before this call, since it
  // starts polling at once.
  void Run(int ticks) {
    h.ShowPage(page::kDeviceInfo);
    h.dlg.OnStartStop();
    h.Ticks(ticks);
  }
  test::Rig h{test::WindowRig(Fixed())};
};

TEST_F(DeviceInfoScenario, EveryValueReadsAsThePageFormatsIt) {
  SetKnownRegisters(h.sim.inverter());
  Run(5);  // request, four answers
  EXPECT_EQ(h.Text(kSerial), "AB12345678");
  EXPECT_EQ(h.Text(kModel), "D1T2P3UAM5SF");
  EXPECT_EQ(h.Text(kFw), "S.123(1607-0815)");
  EXPECT_EQ(h.Text(kModbus), "V3.15");
  EXPECT_EQ(h.Text(kState), "Normal");
  EXPECT_EQ(h.Text(kAcWatt), "976 / 990");
  EXPECT_EQ(h.Text(kGridVolts), "230/229/231 V");
  EXPECT_EQ(h.Text(kCurrents), "1.5/1.4/1.6 A");
  EXPECT_EQ(h.Text(kPvVolts), "350/341 V");
  EXPECT_EQ(h.Text(kPvPowers), "3000/1000 W");
  EXPECT_EQ(h.Text(kAcToday), "42.1 kWh");
  EXPECT_EQ(h.Text(kAcTotal), "18733.4 kWh");
  // PV1 gets 300 x 431 / 400 = 323.25, cut to 323; PV2 gets the rest, 431 - 323 = 108.
  EXPECT_EQ(h.Text(kPvToday), "32.3/10.8 kWh");  // 40.0 kWh read, 43.1 estimated
  EXPECT_EQ(h.Text(kPvTotal), "10000.0/10000.0 kWh");
  // Steps 4 and 5 keep alternating.
  EXPECT_EQ(h.dlg.cycle.PollStep, DeviceInfoPage::kReadInputLow);
  EXPECT_EQ(h.frame.TxBuf()[1], 4);
}

struct EdgeCase {
  const char* what;
  std::function<void(sim::Inverter&)> set;
  int control;
  const char* shown;
};

TEST_F(DeviceInfoScenario, EdgeCasesOfTheDisplay) {
  // In the short PV case 300 W and 100 W are read against an estimate of 1000 W, so the shares are
  // 1000 x 300 / 400 = 750 and 250. The serial number passes its length of 10 because a plain
  // literal would end at the first NUL.
  const EdgeCase cases[] = {
      {"CS10 build gives AS1.0",
       [](sim::Inverter& i) {
         i.SetText(Bank::Holding, 67, "2001");
         i.SetText(Bank::Holding, 69, "CS10");
       },
       kFw, "AS1.0(2001-CS10)"},
      {"build below '0' keeps five characters",
       [](sim::Inverter& i) { i.Set(Bank::Holding, 67, 0); }, kFw, "S.123"},
      {"nothing from PV, two inputs, only PV1 has voltage",
       [](sim::Inverter& i) {
         i.Set32(Bank::Input, 5, 0);
         i.Set32(Bank::Input, 9, 0);
         i.Set(Bank::Input, 7, 0);
       },
       kPvPowers, "1000/0 W"},
      {"short PV readings share the estimate",
       [](sim::Inverter& i) {
         i.Set32(Bank::Input, 5, 3000);
         i.Set32(Bank::Input, 9, 1000);
       },
       kPvPowers, "750/250 W"},
      {"serial number ends at the first NUL",
       [](sim::Inverter& i) { i.SetText(Bank::Holding, 23, std::string("AB123\0\0\0\0\0", 10)); },
       kSerial, "AB123"},
      {"a state above 4 shows as its number", [](sim::Inverter& i) { i.Set(Bank::Input, 0, 7); },
       kState, "7"},
      {"apparent power below the active power shows the active power",
       [](sim::Inverter& i) {
         i.Set32(Bank::Input, 16, 0);
         i.Set32(Bank::Input, 20, 0);
         i.Set32(Bank::Input, 24, 0);
       },
       kAcWatt, "976 / 976"},
  };
  for (const EdgeCase& c : cases) {
    // A new rig per case keeps one case's registers and page state out of the next.
    test::Rig fresh{test::WindowRig(Fixed())};
    SetKnownRegisters(fresh.sim.inverter());
    // Has to follow the baseline, which would otherwise overwrite the case's own values.
    c.set(fresh.sim.inverter());
    fresh.ShowPage(page::kDeviceInfo);
    fresh.dlg.OnStartStop();
    fresh.Ticks(5);
    EXPECT_EQ(fresh.Text(c.control), c.shown) << c.what;
  }
}

TEST_F(DeviceInfoScenario, SilentInverterKeepsAskingForTheFirstBlock) {
  h.sim.inverter().address = 9;  // nobody answers address 1
  Run(12);
  EXPECT_EQ(h.dlg.cycle.PollStep, DeviceInfoPage::kReadHoldingLow);
  // One write per tick: a missing answer makes the page send again on the next tick.
  EXPECT_EQ(h.simPort.writes, 12u);
  // Unit 1, function 3, start 0, count 0x2D = 45, which covers holding registers 0 to 44. The
  // checksum behind these six bytes is not compared.
  const uint8_t first[] = {0x01, 0x03, 0x00, 0x00, 0x00, 0x2D};
  EXPECT_TRUE(std::equal(first, first + 6, h.frame.TxBuf()));
  EXPECT_EQ(h.Text(kSerial), "");
}

TEST_F(DeviceInfoScenario, OptionalBlocksAreSkippedAfterThreeRepeats) {
  SetKnownRegisters(h.sim.inverter());
  // Answer nothing from register 45 on: the build block and the PV energies.
  h.sim.line().Add(std::make_unique<IgnoreReadsFrom45>());
  Run(2);  // request, identity
  ASSERT_EQ(h.dlg.cycle.PollStep, DeviceInfoPage::kReadHoldingHigh);
  h.Ticks(3);  // three repeats of the build block
  EXPECT_EQ(h.dlg.cycle.PollStep, DeviceInfoPage::kReadHoldingHigh);
  EXPECT_EQ(h.frame.TxBuf()[1], 3);
  h.Tick();  // the fourth failure moves on to the live values
  EXPECT_EQ(h.dlg.cycle.PollStep, DeviceInfoPage::kReadInputLow);
  EXPECT_EQ(h.frame.TxBuf()[1], 4);
  // Without the build block the version stays at its five characters from the first block.
  EXPECT_EQ(h.Text(kFw), "S.123");
  EXPECT_EQ(h.Text(kModbus), "");
  // The step is back at the live values because the energy block is given up just like the build
  // block.
  h.Ticks(1 + 4);  // live values, then four failures of the PV energies
  EXPECT_EQ(h.dlg.cycle.PollStep, DeviceInfoPage::kReadInputLow);
  EXPECT_EQ(h.Text(kState), "Normal");
  EXPECT_EQ(h.Text(kPvToday), "");
}

TEST_F(DeviceInfoScenario, FaultyLineShowsTheSameValuesAsACleanOne) {
  test::Rig clean{test::WindowRig(Fixed())};
  SetKnownRegisters(clean.sim.inverter());
  clean.ShowPage(page::kDeviceInfo);
  clean.dlg.OnStartStop();
  clean.Ticks(5);

  auto faults = sim::FaultPlan::Parse("drop=0.2,corrupt=0.2,split=0.2", 7);
  // Stops the test here if the plan did not parse, before it is dereferenced below.
  ASSERT_TRUE(faults);
  test::Rig faulty{test::WindowRig(Fixed(*faults))};
  SetKnownRegisters(faulty.sim.inverter());
  faulty.ShowPage(page::kDeviceInfo);
  faulty.dlg.OnStartStop();
  // Run until both optional blocks have been answered once.
  for (int i = 0; i < 400 && (faulty.Text(kModbus).empty() || faulty.Text(kPvTotal).empty()); ++i)
    faulty.Tick();
  // If the 400 ticks run out first, a text still empty fails here against the clean rig's.
  for (int control : {kSerial, kModel, kFw, kModbus, kState, kAcWatt, kPvPowers, kPvTotal})
    EXPECT_EQ(faulty.Text(control), clean.Text(control)) << control;
}

TEST_F(DeviceInfoScenario, StopClosesThePortAndTheNextStartBeginsAgain) {
  SetKnownRegisters(h.sim.inverter());
  Run(3);
  h.dlg.OnStartStop();  // stop
  EXPECT_FALSE(h.port.IsOpen());
  EXPECT_EQ(h.Text(id::kStartStop), "Start");
  h.dlg.OnStartStop();  // start again: the first request once more
  h.Tick();
  EXPECT_EQ(h.dlg.cycle.PollStep, DeviceInfoPage::kReadHoldingLow);
  EXPECT_EQ(h.frame.TxBuf()[1], 3);
  // Start register 0 tells the first block from the other holding block, which starts at 45 with
  // the same function code.
  EXPECT_EQ(h.frame.TxBuf()[3], 0);
}

TEST_F(DeviceInfoScenario, AVanishedPortEndsInRetriesNotACrash) {
  SetKnownRegisters(h.sim.inverter());
  Run(3);
  h.simPort.Vanish();
  const uint8_t step = h.dlg.cycle.PollStep;
  h.Ticks(5);
  // An optional block is given up after four failures, so five ticks would move on from the build
  // block; the live values are repeated without limit.
  EXPECT_EQ(h.dlg.cycle.PollStep,
            step == DeviceInfoPage::kReadHoldingHigh ? DeviceInfoPage::kReadInputLow : step);
  h.dlg.OnStartStop();
  EXPECT_EQ(h.dlg.cycle.PollStep, 0);
}

TEST_F(DeviceInfoScenario, OneRefreshAsksForFourBlocksAndLeavesNothingWaiting) {
  SetKnownRegisters(h.sim.inverter());
  auto& page = static_cast<DeviceInfoPage&>(*h.dlg.Page(page::kDeviceInfo));
  // Makes the page end the run itself after one full pass, so no fifth request may go out.
  page.stopAfterRefresh = true;
  int refreshes = 0;
  page.onRefresh = [&](const QuantityValues&) { ++refreshes; };
  h.ShowPage(page::kDeviceInfo);
  h.dlg.OnStartStop();
  EXPECT_GE(h.RunToEnd(20), 0);
  EXPECT_EQ(refreshes, 1);
  EXPECT_EQ(h.simPort.writes, 4u) << "holding 0, 45, input 0, 45 and nothing after";
  EXPECT_FALSE(h.dlg.cycle.ledger().Waiting());
  EXPECT_FALSE(h.port.IsOpen());
  EXPECT_EQ(h.Text(kPvTotal), "10000.0/10000.0 kWh");
}

TEST_F(DeviceInfoScenario, RefusedBlockIsCountedWithItsException) {
  SetKnownRegisters(h.sim.inverter());
  // A unit without the PV energy block: exception 2 for input 45..89.
  h.sim.inverter().readCheck.push_back([](uint8_t function, uint16_t start, uint16_t) {
    // Function 4 is part of the test so that the holding block at 45 still gets its answer.
    return function == 4 && start == 45 ? sim::kIllegalAddress : sim::kNoException;
  });
  RunCounters counters;
  // Attached before the start so that the first request is counted too.
  h.dlg.SetPollWatch(&counters);
  auto& page = static_cast<DeviceInfoPage&>(*h.dlg.Page(page::kDeviceInfo));
  page.stopAfterRefresh = true;
  h.ShowPage(page::kDeviceInfo);
  h.dlg.OnStartStop();
  EXPECT_GE(h.RunToEnd(20), 0);
  // Asked once and repeated three times, each refused.
  EXPECT_EQ(counters.Counts().Of(AnswerVerdict::Exception), 4u);
  EXPECT_EQ(counters.Counts().lastException, 2);
  // Holding 0, holding 45 and input 0 are the three accepted answers.
  EXPECT_EQ(counters.Counts().Accepted(), 3u);
  EXPECT_EQ(h.Text(kPvTotal), "");
  EXPECT_EQ(h.Text(kState), "Normal");
}

}  // namespace
}  // namespace pel
