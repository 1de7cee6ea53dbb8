// The simulator's example register files and its factory unit, read on the
// Device Info page: what the files promise is what the page shows.

#include <gtest/gtest.h>

#include <string>

#include "RegisterFile.h"
#include "pages/DeviceInfoPage.h"
#include "support/Rig.h"

namespace pel {
namespace {

constexpr int kState = 1007, kPvPowers = 1015, kSerial = 1210, kFw = 1212;

struct SimExamples : ::testing::Test {
  void Load(const char* name) {
    sim::RegisterFile file;
    std::string error;
    const std::string path = std::string(PELLATOR_SOURCE_DIR) + "/sim/examples/" + name;
    ASSERT_TRUE(sim::LoadRegisterFile(path, file, error)) << error;
    ASSERT_TRUE(sim::ApplyRegisterFile(file, h.sim.inverter(), h.sim.live(), error)) << error;
  }
  void Run() {
    h.ShowPage(page::kDeviceInfo);
    h.dlg.OnStartStop();
    h.Ticks(6);  // start, the two holding blocks, the two input blocks, one more
  }
  test::Rig h{test::WindowRig()};
};

TEST_F(SimExamples, PvApportioningShowsTheEstimateOnPv1) {
  Load("pv-apportioning.txt");
  Run();
  EXPECT_EQ(h.Text(kPvPowers), "1000/0 W");
}

TEST_F(SimExamples, FirmwareAndSerialShowAsDescribed) {
  Load("firmware-and-serial.txt");
  Run();
  EXPECT_EQ(h.Text(kSerial), "AB123");
  EXPECT_EQ(h.Text(kFw), "AS1.0(1234-CS10)");
}

TEST_F(SimExamples, FactoryUnitReadsAsARunningInverter) {
  Run();
  EXPECT_EQ(h.Text(kState), "Normal");
  EXPECT_EQ(h.Text(kSerial), "PS24A10037");
  EXPECT_EQ(h.Text(kFw), "S.2.7(0612-R207)");
}

}  // namespace
}  // namespace pel
