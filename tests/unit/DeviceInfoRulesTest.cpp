/*
 * Checks with tables how PV readings that are missing or too small are filled from an AC figure,
 * and how many PV inputs a device is taken to have. The expected pairs rest on an estimate
 * somewhat above the AC value: 976 of power and 975 of energy both give 1000.
 */
#include <gtest/gtest.h>

#include "pages/DeviceInfoPage.h"

namespace pel {
namespace {

TEST(DeviceInfoRules, PvPowerApportioning) {
  const struct {
    const char* what;
    PvPair read;
    int32_t acPower;
    uint8_t inputs;
    // With two inputs and nothing read, these decide who gets the estimate: 1000 counts as
    // voltage, 999 does not.
    uint16_t pv1V, pv2V;
    PvPair shown;
  } cases[] = {
      {"sum at or above the estimate is shown as read", {600, 500}, 976, 2, 3500, 3500, {600, 500}},
      {"short readings share the estimate", {300, 100}, 976, 2, 3500, 3500, {750, 250}},
      {"nothing read, one input", {0, 0}, 976, 1, 0, 0, {1000, 0}},
      {"nothing read, only PV1 has voltage", {0, 0}, 976, 2, 3500, 0, {1000, 0}},
      {"nothing read, only PV2 has voltage", {0, 0}, 976, 2, 999, 1000, {0, 1000}},
      {"nothing read, both have voltage", {0, 0}, 976, 2, 1000, 1000, {500, 500}},
      {"nothing read, no voltage", {0, 0}, 976, 2, 999, 999, {0, 0}},
  };
  for (const auto& c : cases) {
    const PvPair got = ApportionPvPower(c.read, c.acPower, c.inputs, c.pv1V, c.pv2V);
    EXPECT_EQ(got.first, c.shown.first) << c.what;
    EXPECT_EQ(got.second, c.shown.second) << c.what;
  }
}

TEST(DeviceInfoRules, PvEnergyApportioning) {
  const struct {
    PvPair read;
    uint32_t ac;
    uint8_t inputs;
    PvPair shown;
  } cases[] = {
      {{600, 500}, 975, 2, {600, 500}},
      {{300, 100}, 975, 2, {750, 250}},
      {{0, 0}, 975, 1, {1000, 0}},
      {{0, 0}, 975, 2, {500, 500}},
      // Energies near the top of their 32 bits: the share must not overflow.
      {{3000000000u, 1000000000u}, 0xFFFFFFFFu, 2, {3303820995, 1101273666}},
  };
  // In the last row the estimate is 4405094661, past 32 bits. Three quarters of it, 3303820995.75,
  // is cut to a whole number and the second input takes the rest, so the pair still adds up.
  for (const auto& c : cases) {
    const PvPair got = ApportionPvEnergy(c.read, c.ac, c.inputs);
    EXPECT_EQ(got.first, c.shown.first);
    EXPECT_EQ(got.second, c.shown.second);
  }
}

TEST(DeviceInfoRules, PvInputCount) {
  const struct {
    // A 1 or 2 here outranks the firmware text: "S.123" means two inputs at 0, but one at 1.
    uint8_t reg44High;
    const char* fw;
    uint16_t model;
    uint8_t count;
  } cases[] = {
      {1, "S.123", 0, 1},      {2, "X.123", 0, 2},      {0, "S.123", 0, 2}, {0, "0D100", 0, 2},
      {0, "U.100", 0x0090, 2}, {0, "U.100", 0x00B0, 1}, {0, "G1.00", 0, 1}, {7, "", 0, 1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(DecidePvInputCount(c.reg44High, c.fw, c.model), c.count) << c.fw;
}

}  // namespace
}  // namespace pel
