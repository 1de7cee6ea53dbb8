// The simulator's lock on the grid registers and its address setting, at
// the level of the inverter's register writes.

#include <gtest/gtest.h>

#include "GridSettings.h"

namespace pel::sim {
namespace {

// Works on the inverter's register writes directly, without a line or frames. The lock asks the
// fixture's `nowMs` for the time, so a test lets it lapse by setting that field.
class SimGridSettingsTest : public ::testing::Test {
 protected:
  SimGridSettingsTest() : grid(GridSettingsOptions{"AbCdEf", 1000}) {
    GridSettings::LoadDefaults(inverter);
    grid.Install(inverter, [this] { return nowMs; });
  }
  // Register 135 opens the sequence and 136 to 138 carry the code, two characters each with the
  // first in the high byte: "Ab" is 0x4162. These writes succeed even with a wrong code, so only a
  // later write to a grid register shows whether the lock opened.
  void Unlock(uint16_t second = 'A' << 8 | 'b') {
    EXPECT_EQ(inverter.Write(135, 0), kNoException);
    EXPECT_EQ(inverter.Write(136, second), kNoException);
    EXPECT_EQ(inverter.Write(137, 'C' << 8 | 'd'), kNoException);
    EXPECT_EQ(inverter.Write(138, 'E' << 8 | 'f'), kNoException);
  }
  Inverter inverter;
  uint64_t nowMs = 0;
  GridSettings grid;
};

TEST_F(SimGridSettingsTest, GridRegistersNeedTheUnlockFirst) {
  EXPECT_EQ(inverter.Write(108, 2530), kIllegalValue);
  EXPECT_EQ(inverter.Write(2, 1), kIllegalValue);
  EXPECT_EQ(inverter.Write(99, 1), kIllegalValue);
  // The refused write left the default in place.
  EXPECT_EQ(inverter.holding[108], 2480);
  Unlock();
  EXPECT_EQ(inverter.Write(108, 2530), kNoException);
  EXPECT_EQ(inverter.Write(99, 6), kNoException);
  EXPECT_EQ(inverter.holding[108], 2530);
}

TEST_F(SimGridSettingsTest, WrongCodeOrOrderKeepsTheLock) {
  // 'B' for 'b': the code is compared with regard to case.
  Unlock('A' << 8 | 'B');
  EXPECT_EQ(inverter.Write(5, 500), kIllegalValue);
  // 136 to 138 without 135 first.
  EXPECT_EQ(inverter.Write(136, 'A' << 8 | 'b'), kNoException);
  EXPECT_EQ(inverter.Write(137, 'C' << 8 | 'd'), kNoException);
  EXPECT_EQ(inverter.Write(138, 'E' << 8 | 'f'), kNoException);
  // The right code counts for nothing unless 135 was written before it.
  EXPECT_EQ(inverter.Write(5, 500), kIllegalValue);
}

// Each accepted grid write starts the 1000 ms anew, so 1800 is still open though the unlock was at
// 0. At 2801 the last one is 1001 ms old.
TEST_F(SimGridSettingsTest, UnlockLapsesWithANewSequenceOrIdleTime) {
  Unlock();
  nowMs = 900;
  EXPECT_EQ(inverter.Write(3, 50), kNoException);
  nowMs = 1800;  // 900 ms after the last grid write: still open
  EXPECT_EQ(inverter.Write(3, 60), kNoException);
  nowMs = 2801;
  EXPECT_EQ(inverter.Write(3, 70), kIllegalValue);
  Unlock();
  // Beginning a new sequence closes a lock that was open a moment before.
  EXPECT_EQ(inverter.Write(135, 0), kNoException);
  EXPECT_EQ(inverter.Write(3, 70), kIllegalValue);
}

TEST_F(SimGridSettingsTest, UnlockRegistersNeverGiveTheCodeAway) {
  Unlock();
  for (uint16_t reg = 135; reg <= 138; ++reg) EXPECT_EQ(inverter.holding[reg], 0) << reg;
}

TEST_F(SimGridSettingsTest, SettingsOfTheParameterPageAreOpen) {
  // No unlock comes first here. Register 30 also moves the slave address to 5, which does not
  // disturb the later writes because they bypass the line.
  for (uint16_t reg : {15, 16, 17, 30, 41, 45, 51, 89, 112, 119, 151, 163, 181, 4124})
    EXPECT_EQ(inverter.Write(reg, 5), kNoException) << reg;
}

// Modbus slaves have addresses 1 to 247, so 0 and 248 are refused and the address stays at 17.
TEST_F(SimGridSettingsTest, ComAddrMovesTheInverter) {
  EXPECT_EQ(inverter.Write(30, 17), kNoException);
  EXPECT_EQ(inverter.address, 17);
  EXPECT_EQ(inverter.Write(30, 0), kIllegalValue);
  EXPECT_EQ(inverter.Write(30, 248), kIllegalValue);
  EXPECT_EQ(inverter.address, 17);
}

TEST(SimGridSettings, EmptyCodeMeansNoLock) {
  Inverter inverter;
  GridSettings grid(GridSettingsOptions{"", 1000});
  grid.Install(inverter, [] { return uint64_t{0}; });
  EXPECT_EQ(inverter.Write(108, 2530), kNoException);
}

}  // namespace
}  // namespace pel::sim
