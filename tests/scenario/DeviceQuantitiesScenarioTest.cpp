// The Device Info page's refreshes as numbers: each one against the registers
// the simulated inverter was given, and the blocks that were not read.

#include <gtest/gtest.h>

#include <vector>

#include "LineProtocol.h"
#include "pages/DeviceInfoPage.h"
#include "support/Rig.h"

namespace pel {
namespace {

using sim::Bank;
namespace q = quantity;

void SetRegisters(sim::Inverter& inv) {
  inv.SetText(Bank::Holding, 9, "S.123");
  inv.Set(Bank::Holding, 44, 0x0200);
  inv.Set(Bank::Input, 0, 3);
  inv.Set(Bank::Input, 3, 3509);     // 350.9 V shows as 350
  inv.Set32(Bank::Input, 5, 30007);  // 3000.7 W
  inv.Set(Bank::Input, 7, 3412);
  inv.Set32(Bank::Input, 9, 10000);
  inv.Set32(Bank::Input, 11, 39049);  // 3904.9 W
  inv.Set(Bank::Input, 14, 2304);
  inv.Set(Bank::Input, 15, 157);
  inv.Set32(Bank::Input, 16, 13300);
  inv.Set(Bank::Input, 18, 2298);
  inv.Set(Bank::Input, 19, 14);
  inv.Set32(Bank::Input, 20, 13300);
  inv.Set(Bank::Input, 22, 2311);
  inv.Set(Bank::Input, 23, 1000);
  inv.Set32(Bank::Input, 24, 13300);
  inv.Set32(Bank::Input, 26, 421);
  inv.Set32(Bank::Input, 28, 187334);
  inv.Set32(Bank::Input, 48, 300);
  inv.Set32(Bank::Input, 52, 100);
  inv.Set32(Bank::Input, 50, 100000);
  inv.Set32(Bank::Input, 54, 100001);
}

class IgnoreReadsFrom45 : public sim::LineProtocol {
 public:
  Result Offer(const Input& in, std::vector<uint8_t>&) override {
    if (in.bytes.size() < 8) return {in.idle ? Take::NotMine : Take::NeedMore, 0};
    if (in.bytes[2] == 0 && in.bytes[3] == 45) return {Take::Consumed, 8};
    return {Take::NotMine, 0};
  }
  bool Active() const override { return true; }
  const char* Name() const override { return "ignore-45"; }
};

sim::SimulatorOptions Fixed() {
  sim::SimulatorOptions o;
  o.live = false;
  return o;
}

struct Refreshes : ::testing::Test {
  Refreshes() {
    SetRegisters(h.sim.inverter());
    page().onRefresh = [this](const QuantityValues& v) { seen.push_back(v); };
    h.ShowPage(page::kDeviceInfo);
  }
  DeviceInfoPage& page() { return static_cast<DeviceInfoPage&>(*h.dlg.Page(page::kDeviceInfo)); }
  test::Rig h{test::WindowRig(Fixed())};
  std::vector<QuantityValues> seen;
};

TEST_F(Refreshes, EachQuantityIsTheNumberThePageShows) {
  h.dlg.OnStartStop();
  h.Ticks(5);  // request, identity, build, live values, PV energies
  ASSERT_EQ(seen.size(), 1u);
  const QuantityValues& v = seen[0];
  struct Expected {
    q::Id id;
    double value;
  };
  // By hand from the registers above, as the page's texts round them.
  const Expected expected[] = {
      {q::kState, 3},
      {q::kAcPower, 3904},
      {q::kApparentPower, 3990},  // 3 x 1330.0 VA
      {q::kVoltageR, 230},
      {q::kVoltageS, 229},
      {q::kVoltageT, 231},
      {q::kCurrentR, 15.7},
      {q::kCurrentS, 1.4},
      {q::kCurrentT, 100.0},
      {q::kPv1Voltage, 350},
      {q::kPv2Voltage, 341},
      {q::kPv1Power, 3000},  // 4000 W read, above the 4000 W estimate of 3904 W AC
      {q::kPv2Power, 1000},
      {q::kAcEnergyToday, 42.1},
      {q::kAcEnergyTotal, 18733.4},
      {q::kPv1EnergyToday, 32.3},  // 40.0 read, 43.1 estimated: 300 x 431 / 400, rest to PV2
      {q::kPv2EnergyToday, 10.8},
      {q::kPv1EnergyTotal, 10000.0},
      {q::kPv2EnergyTotal, 10000.1},
  };
  for (const Expected& e : expected) {
    EXPECT_TRUE(v.Has(e.id)) << DeviceQuantities[e.id].name;
    EXPECT_NEAR(v.value[e.id], e.value, 1e-9) << DeviceQuantities[e.id].name;
  }
  // The texts are made from the same numbers.
  EXPECT_EQ(h.Text(DeviceInfoPage::kAcPower), "3904 / 3990");
  EXPECT_EQ(h.Text(DeviceInfoPage::kGridCurrents), "15.7/1.4/100.0 A");
  EXPECT_EQ(h.Text(DeviceInfoPage::kPvEnergyToday), "32.3/10.8 kWh");
}

TEST_F(Refreshes, OneRefreshPerRoundFollowingTheRegisters) {
  h.dlg.OnStartStop();
  h.Ticks(5);
  h.sim.inverter().Set32(Bank::Input, 11, 12345);
  h.sim.inverter().Set32(Bank::Input, 26, 422);
  // The read of the live values already on the line answers with the old
  // registers; the round after it reads the new ones.
  h.Ticks(4);
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[1].value[q::kAcPower], 3904);
  EXPECT_EQ(seen[2].value[q::kAcPower], 1234);
  EXPECT_NEAR(seen[2].value[q::kAcEnergyToday], 42.2, 1e-9);
  h.Tick();  // live values only: the refresh is not yet whole
  EXPECT_EQ(seen.size(), 3u);
}

TEST_F(Refreshes, UnansweredEnergyBlockLeavesItsQuantitiesAbsent) {
  h.sim.line().Add(std::make_unique<IgnoreReadsFrom45>());
  h.dlg.OnStartStop();
  h.Ticks(2 + 4);  // request, identity, the build block given up
  h.Tick();        // live values
  EXPECT_TRUE(seen.empty());
  h.Ticks(4);  // the PV energies given up: the refresh goes on without them
  ASSERT_EQ(seen.size(), 1u);
  for (const QuantityRow& row : DeviceQuantities)
    EXPECT_EQ(seen[0].Has(row.id), row.block == QuantityBlock::LiveValues) << row.name;
  EXPECT_EQ(seen[0].value[q::kAcPower], 3904);
}

TEST_F(Refreshes, StopHandsOnTheRefreshWhoseEnergiesHadNotCome) {
  h.dlg.OnStartStop();
  h.Ticks(5 + 1);  // a whole refresh, then the next live values
  ASSERT_EQ(seen.size(), 1u);
  h.dlg.OnStartStop();  // stop
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_TRUE(seen[1].Has(q::kAcPower));
  EXPECT_FALSE(seen[1].Has(q::kPv1EnergyTotal));
  // A new start begins without a refresh left over.
  h.dlg.OnStartStop();
  h.Ticks(4);
  EXPECT_EQ(seen.size(), 2u);
}

}  // namespace
}  // namespace pel
