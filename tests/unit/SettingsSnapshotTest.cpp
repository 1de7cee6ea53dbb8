// Settings snapshots: the settings named and converted as the pages show
// them, the JSON written and read back, the refusal of what is no snapshot,
// and the difference of two.

#include <gtest/gtest.h>

#include <string>

#include "pages/SettingsSnapshot.h"

namespace pel {
namespace {

// Returns the first entry of that name, or nullptr. The pointer leads into the caller's vector and
// holds only while that vector lives unchanged.
const SnapshotEntry* Find(const std::vector<SnapshotEntry>& entries, const std::string& name) {
  for (const SnapshotEntry& e : entries)
    if (e.name == name) return &e;
  return nullptr;
}

TEST(SettingsSnapshot, SettingsAreNamedAndConvertedAsThePagesShowThem) {
  // All registers start at 0, so only the ones set below carry a telling value.
  std::array<uint16_t, kSnapshotRegisters> regs{};
  regs[17] = 1500;     // Vpv Start, tenths
  regs[41] = 4990;     // Connect Fac Low, hundredths
  regs[30] = 7;        // COM Addr
  // An address takes two registers, two parts in each, high byte first: 0xC0A8 is 192 and 168,
  // 0x0132 is 1 and 50.
  regs[181] = 0xC0A8;  // Local IP 192.168.1.50
  regs[182] = 0x0132;
  const std::vector<SnapshotEntry> s = SettingsFromRegisters(regs, BuiltInTexts());
  struct Case {
    const char* name;
    const char* value;
    const char* unit;
  };
  // The scale also sets the number of decimals: 1500 in tenths is "150.0", and 4990 in hundredths
  // keeps its last zero as "49.90".
  for (const Case& c : {Case{"Vpv Start", "150.0", "V"}, Case{"Connect Fac Low", "49.90", "Hz"},
                        Case{"COM Addr", "7", ""}, Case{"Local IP", "192.168.1.50", ""}}) {
    const SnapshotEntry* e = Find(s, c.name);
    // Stops the test here when the name is not found, since e is dereferenced next.
    ASSERT_NE(e, nullptr) << c.name;
    EXPECT_EQ(e->group, "Parameter");
    EXPECT_EQ(e->value, c.value) << c.name;
    EXPECT_EQ(e->unit, c.unit) << c.name;
  }
  EXPECT_EQ(Find(s, "Change Total Energy"), nullptr) << "the page cannot read it back";
}

// The common snapshot of the tests below, with one raw register set. Its third setting holds a
// quote, a backslash and a control character, each of which JSON must escape, so a round trip
// tests the escaping as well.
SettingsSnapshot Sample() {
  SettingsSnapshot s;
  s.taken = "2026-05-01 14:03:07";
  s.serial = "AB12345678";
  s.identity = {{"Identity", "Serial No.:", "AB12345678", ""}};
  s.settings = {{"Parameter", "Vpv Start", "150.0", "V"},
                {"Parameter", "Time Start", "60", ""},
                {"Read CMD", "On/Off Start:", "On \"quoted\" \\ \x01", ""}};
  s.holding.assign(kSnapshotRawRegisters, 0);
  s.holding[17] = 1500;
  return s;
}

TEST(SettingsSnapshot, JsonReadsBackAsWritten) {
  const SettingsSnapshot s = Sample();
  std::string error;
  const auto back = ParseSnapshotJson(SnapshotJson(s), error);
  ASSERT_TRUE(back) << error;
  // Sample does not set the format itself, so this also pins the number a new snapshot carries.
  EXPECT_EQ(back->format, kSnapshotFormat);
  EXPECT_EQ(back->taken, s.taken);
  EXPECT_EQ(back->serial, s.serial);
  ASSERT_EQ(back->settings.size(), 3u);
  EXPECT_EQ(back->settings[2].value, s.settings[2].value);
  EXPECT_EQ(back->holding, s.holding);
  EXPECT_TRUE(DiffSnapshots(s, *back).empty());
}

TEST(SettingsSnapshot, WhatIsNoSnapshotIsRefusedWithAReason) {
  const std::string good = SnapshotJson(Sample());
  for (const std::string& text :
       {std::string(""), std::string("[]"), std::string("{\"taken\":\"x\"}"),
        good.substr(0, good.size() / 2), good + "x",
        std::string("{\"format\":1,\"holding\":[70000]}"),
        std::string("{\"format\":1,\"settings\":[{\"name\":\"a\""),
        std::string("{\"format\":1,\"serial\":\"\\uZZZZ\"}"), std::string("{\"format\":-}")}) {
    std::string error;
    EXPECT_FALSE(ParseSnapshotJson(text, error)) << text;
    EXPECT_FALSE(error.empty()) << text;
  }
  std::string error;
  // A later format is still parsed, and the unknown key is skipped together with the object and
  // array nested in it. Were it refused here, the caller could not tell a newer file from a broken
  // one.
  const auto future =
      ParseSnapshotJson("{\"format\":2,\"serial\":\"X\",\"extra\":{\"a\":[1,2]}}", error);
  ASSERT_TRUE(future) << error;
  EXPECT_EQ(future->format, 2) << "the caller says it cannot read it";
}

TEST(SettingsSnapshot, DiffNamesChangedNewAndGoneEntriesAndRawRegisters) {
  const SettingsSnapshot before = Sample();
  SettingsSnapshot after = Sample();
  after.settings[0].value = "180.0";
  // Index 1 is "Time Start", which thus exists only in the older snapshot.
  after.settings.erase(after.settings.begin() + 1);
  after.settings.push_back({"Grid CMD", "Enable SPI", "1", ""});
  after.holding[17] = 1800;
  const std::vector<SnapshotChange> d = DiffSnapshots(before, after);
  // The order is part of the result: changed and new entries first, then those that are gone, then
  // the raw registers. An empty before marks a new entry, an empty after one that is gone.
  ASSERT_EQ(d.size(), 4u);
  EXPECT_EQ(d[0].name, "Vpv Start");
  EXPECT_EQ(d[0].before, "150.0");
  EXPECT_EQ(d[0].after, "180.0");
  EXPECT_EQ(d[0].unit, "V");
  EXPECT_EQ(d[1].name, "Enable SPI");
  EXPECT_EQ(d[1].before, "");
  EXPECT_EQ(d[2].name, "Time Start");
  EXPECT_EQ(d[2].after, "");
  EXPECT_EQ(d[3].name, "register 17");
  EXPECT_EQ(d[3].before, "1500");
  EXPECT_EQ(d[3].after, "1800");
}

TEST(SettingsSnapshot, ARepeatedNamePairsUpInOrder) {
  // Two entries now share the name "Vpv Start", with 150.0 and 160.0. A search by name alone would
  // hold the second against the first and report a change even between a file and itself.
  SettingsSnapshot before = Sample();
  before.settings.push_back(before.settings[0]);
  before.settings.back().value = "160.0";
  EXPECT_TRUE(DiffSnapshots(before, before).empty()) << "a file against itself";
  SettingsSnapshot after = before;
  after.settings.back().value = "170.0";
  const std::vector<SnapshotChange> d = DiffSnapshots(before, after);
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(d[0].before, "160.0");
  EXPECT_EQ(d[0].after, "170.0");
  // With the second entry removed, the one left pairs with the first, 150.0, so 160.0 is the value
  // reported as gone.
  after.settings.pop_back();
  const std::vector<SnapshotChange> gone = DiffSnapshots(before, after);
  ASSERT_EQ(gone.size(), 1u);
  EXPECT_EQ(gone[0].before, "160.0");
  EXPECT_EQ(gone[0].after, "");
}

}  // namespace
}  // namespace pel
