// The simulated inverter as the tool sees it: a plausible running unit whose
// live values drift and stay consistent, and register files over it.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "RegisterFile.h"
#include "Simulator.h"
#include "support/ScratchDir.h"

namespace pel::sim {
namespace {

// Input registers 0..89 in two blocks of 45, as one moment's picture. U32 joins two registers,
// high word first, and takes both from the same block, so a pair must not start at 44 or 89.
struct Reading {
  std::vector<uint16_t> block0, block45;
  uint32_t U32(uint16_t reg) const {
    const auto& b = reg < 45 ? block0 : block45;
    const int k = reg < 45 ? reg : reg - 45;
    return static_cast<uint32_t>(b[k]) << 16 | b[k + 1];
  }
};

// Moves the simulator's clock first, so that the registers show the values of `atMs`; both blocks
// are then read at that same time.
Reading ReadLive(Simulator& sim, uint64_t atMs) {
  sim.line().AdvanceTo(atMs);
  Reading r;
  EXPECT_EQ(sim.inverter().Read(4, 0, 45, r.block0), 0);
  EXPECT_EQ(sim.inverter().Read(4, 45, 45, r.block45), 0);
  return r;
}

// Takes two characters from each register, high byte first. `first` is an index into `regs`, so
// callers with the block from 45 subtract 45. Five characters from 9 use registers 9 and 10 and
// the high byte of 11.
std::string Text(const std::vector<uint16_t>& regs, int first, int chars) {
  std::string s;
  for (int i = 0; i < chars; ++i) {
    const uint16_t r = regs[first + i / 2];
    s += static_cast<char>(i % 2 ? r & 0xFF : r >> 8);
  }
  return s;
}

TEST(SimInverter, IdentifiesAsARunningUnit) {
  Simulator sim;
  std::vector<uint16_t> h0, h45;
  // ASSERT, because the lines below index into the blocks and a failed read might leave them
  // short.
  ASSERT_EQ(sim.inverter().Read(3, 0, 45, h0), 0);
  ASSERT_EQ(sim.inverter().Read(3, 45, 45, h45), 0);
  const std::string serial = Text(h0, 23, 10);
  EXPECT_EQ(serial.size(), 10u);
  for (char c : serial) EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c))) << serial;
  const std::string fw = Text(h0, 9, 5);
  EXPECT_EQ(fw[1], '.');
  EXPECT_EQ(fw[3], '.') << "the self-test page takes other versions for AS1.0";
  EXPECT_EQ(h0[44] >> 8, 2) << "two PV inputs";
  EXPECT_GE(h45[67 - 45] >> 8, '0') << "a firmware build is given";
  EXPECT_NE(Text(h45, 69 - 45, 4), "CS10");
  EXPECT_EQ(h45[73 - 45], 315);
  EXPECT_EQ(h0[30], 1) << "the address setting matches the slave address";
}

TEST(SimInverter, LiveValuesAreConsistent) {
  Simulator sim;
  // Ten minutes in steps of 495 ms, 1213 readings, so that the relations hold throughout the drift
  // and not just at the start.
  for (uint64_t t = 0; t < 600'000; t += 495) {
    const Reading r = ReadLive(sim, t);
    // The state is in the low byte; the high byte is left out of the check.
    ASSERT_EQ(r.block0[0] & 0xFF, 1) << "Normal";
    const uint32_t p1 = r.U32(5), p2 = r.U32(9), pac = r.U32(11);
    EXPECT_GT(p1, 0u);
    EXPECT_GT(p2, 0u);
    // AC about 97.6 % of PV: shown as read, not apportioned.
    EXPECT_NEAR(static_cast<double>(pac) / (p1 + p2), 0.976, 0.002);
    // The same relation in whole watts, with every division rounding down: an AC power of 30000
    // tenths is 3000 W and asks for at least 3073 W of PV.
    EXPECT_GE(p1 / 10 + p2 / 10, pac / 10 * 1000 / 976);
    for (const uint16_t reg : {3, 7}) {
      EXPECT_GE(r.block0[reg], 3300);
      EXPECT_LE(r.block0[reg], 3720);
    }
    uint32_t apparent = 0;
    // Each phase has four registers in a row: voltage, current, and apparent power as a pair.
    for (const int phase : {14, 18, 22}) {
      const uint16_t volt = r.block0[phase], amp = r.block0[phase + 1];
      const uint32_t va = r.U32(static_cast<uint16_t>(phase + 2));
      EXPECT_GE(volt, 2260);
      EXPECT_LE(volt, 2350);
      // Voltage and current are in tenths, so their product is in hundredths of a VA, while `va`
      // is in tenths. The tolerance is one 0.1 A step of the current: at 230.0 V that is 23 VA.
      EXPECT_NEAR(volt * amp / 100.0, va / 10.0, volt / 10.0 * 0.1) << "V x I = VA";
      apparent += va;
    }
    EXPECT_GE(apparent, pac);
    // Apparent power may exceed the active power by less than 1 %, so the unit runs at a power
    // factor near 1.
    EXPECT_LT(apparent, pac * 1.01);
    EXPECT_LE(r.U32(26), r.U32(28));
    // PV energies at least the AC energies plus losses: shown as read.
    EXPECT_GE(r.U32(48) + r.U32(52), r.U32(26) * 1000 / 975);
    EXPECT_GE(r.U32(50) + r.U32(54), r.U32(28) * 1000 / 975);
  }
}

// `a` and `b` share the default seed and must agree reading for reading; `c` differs in its seed
// alone and must already differ at time 0.
TEST(SimInverter, LiveValuesDriftRepeatablyAndEnergyGrows) {
  SimulatorOptions other;
  other.seed = 2;
  Simulator a, b, c(other);
  const Reading a1 = ReadLive(a, 0), a2 = ReadLive(a, 495);
  EXPECT_NE(a1.block0, a2.block0) << "values move from read to read";
  const Reading b1 = ReadLive(b, 0), b2 = ReadLive(b, 495);
  EXPECT_EQ(a1.block0, b1.block0);
  EXPECT_EQ(a2.block0, b2.block0);
  EXPECT_NE(ReadLive(c, 0).block0, a1.block0);

  // An hour at about 3 kW adds about 3 kWh (30 tenths) to today and total.
  uint32_t watts = 0;
  // Both ends are included, which makes 61 samples, hence the division by 61.0 below.
  for (uint64_t t = 1000; t <= 3'601'000; t += 60'000) watts += ReadLive(a, t).U32(11) / 10;
  const Reading later = ReadLive(a, 3'601'000);
  // The mean power in kW, which over one hour is also the energy in kWh. The counters hold tenths
  // of a kWh, so the check multiplies by 10 and allows 0.15 kWh for sampling and rounding.
  const double kWh = watts / 61.0 / 1000;
  EXPECT_NEAR(static_cast<double>(later.U32(26) - a2.U32(26)), kWh * 10, 1.5);
  EXPECT_EQ(later.U32(28) - a2.U32(28), later.U32(26) - a2.U32(26));
}

// Goes through parsing, applying and a live update at 5000 ms. The last step matters: the live
// values are computed again by then, and the registers named in the file must still hold the
// file's values.
TEST(SimInverter, RegisterFileSetsAndPinsRegisters) {
  const char* text =
      "# values for the PV apportioning\n"
      "input 5 s32 = 0        # PV1 power\n"
      "input 9 u32 = 0x0\n"
      "input 7 = 0\n"
      "holding 23 text = \"AB123\\0\\0\\0\\0\\0\"\n"
      "holding 9 text = \"U.1\\x2e4\"\n"
      "holding 0x2C = 0x0000\n"
      "input 11 s32 = -1\n"
      "\n"
      "   live on   \r\n";
  RegisterFile file;
  std::string error;
  ASSERT_TRUE(ParseRegisterFile(text, file, error)) << error;
  Simulator sim;
  ASSERT_TRUE(ApplyRegisterFile(file, sim.inverter(), sim.live(), error)) << error;
  const Reading r = ReadLive(sim, 5000);
  EXPECT_EQ(r.U32(5), 0u);
  EXPECT_EQ(r.U32(9), 0u);
  EXPECT_EQ(r.block0[7], 0);
  // -1 as s32 fills both registers with 0xFFFF.
  EXPECT_EQ(r.U32(11), 0xFFFFFFFFu);
  EXPECT_NE(r.block0[3], 0) << "registers the file leaves alone stay live";
  const auto& h = sim.inverter().holding;
  // "AB123" and five \0 are ten characters, so they fill registers 23 to 27: 'A' 'B', '1' '2', '3'
  // and a zero, then zeros.
  EXPECT_EQ(h[23], 0x4142);
  EXPECT_EQ(h[24], 0x3132);
  EXPECT_EQ(h[25], 0x3300);
  EXPECT_EQ(h[27], 0x0000);
  // In "U.1\x2e4" the escape takes two hex digits and gives '.', so the 4 after it is a character
  // of its own and lands in the high byte of register 11.
  EXPECT_EQ(h[9], 0x552E);
  EXPECT_EQ(h[10], 0x312E);
  EXPECT_EQ(h[11] >> 8, '4');
  EXPECT_EQ(h[44], 0);
}

TEST(SimInverter, RegisterFileErrorsNameTheLine) {
  struct Bad {
    const char* text;
    const char* error;
  };
  const Bad cases[] = {
      {"holding 23 = 65536", "line 1: value out of range for u16"},
      {"input 3 = -32769", "line 1: value out of range for u16"},
      {"\ninput 3 s32 = 2147483648", "line 2: value out of range for s32"},
      {"input 3 u32 = -1", "line 1: value out of range for u32"},
      {"coil 3 = 1", "line 1: expected holding, input or live, not \"coil\""},
      {"holding x = 1", "line 1: expected a register number 0..65535"},
      {"holding 70000 = 1", "line 1: expected a register number 0..65535"},
      {"holding 3 1", "line 1: expected: holding REGISTER [s32|u32|text] = VALUE"},
      {"holding 3 = 1 2", "line 1: expected: holding REGISTER [s32|u32|text] = VALUE"},
      {"holding 3 text = AB", "line 1: text goes in double quotes"},
      {"holding 3 text = \"AB", "line 1: text without its closing quote"},
      {"holding 3 text = \"\\q\"", "line 1: unknown escape \\q"},
      {"holding 3 f32 = 1", "line 1: unknown type \"f32\" (u32, s32 or text)"},
      {"holding 3 = \"1\"", "line 1: expected a number, not \"1\""},
      {"live maybe", "line 1: expected \"live on\" or \"live off\""},
  };
  for (const Bad& c : cases) {
    RegisterFile file;
    std::string error;
    EXPECT_FALSE(ParseRegisterFile(c.text, file, error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
  // Beyond the banks: refused as a whole, nothing written.
  RegisterFile file;
  std::string error;
  // A 32-bit value at 511 also needs register 512, one past the last. The first line is valid by
  // itself, which is what makes the untouched holding register below meaningful.
  ASSERT_TRUE(ParseRegisterFile("holding 1 = 7\ninput 511 s32 = 5", file, error));
  Simulator sim;
  EXPECT_FALSE(ApplyRegisterFile(file, sim.inverter(), sim.live(), error));
  EXPECT_EQ(error, "line 2: the inverter has 512 input registers");
  EXPECT_EQ(sim.inverter().holding[1], 0);
}

// Files that would never end, have no text or are too large are refused
// before their content is taken; a file just inside the bounds loads.
TEST(SimInverter, RegisterFilesAreBounded) {
  const test::ScratchDir scratch;
  const std::filesystem::path dir = scratch.Dir();
  // A line of exactly the permitted length, its newline not counted.
  const std::string comment = "# " + std::string(kMaxRegisterLine - 2, 'x') + "\n";
  std::string atBound;
  while (atBound.size() + comment.size() <= kMaxRegisterFileBytes) atBound += comment;
  // Whole lines rarely add up to the limit, so empty lines fill the rest: 255 lines of 4097 bytes
  // leave 3841 to go up to 1 MiB.
  atBound += std::string(kMaxRegisterFileBytes - atBound.size(), '\n');
  // Binary: a text stream on Windows would write every line end as two bytes.
  constexpr auto kBytes = std::ios::binary;
  // The unnamed stream closes at the end of the statement, so the file is complete on disk before
  // it is loaded below.
  std::ofstream(dir / "at-bound.txt", kBytes) << atBound;
  std::ofstream(dir / "too-large.txt", kBytes) << atBound << "\n";
  // The second line is one character over the limit and has no newline, so the length must be
  // noticed without a line end.
  std::ofstream(dir / "long-line.txt", kBytes)
      << "holding 1 = 2\n# " << std::string(kMaxRegisterLine - 1, 'x');
  struct Case {
    std::string path;
    std::string error;  // empty: loads
  };
  std::vector<Case> cases = {
      {(dir / "at-bound.txt").string(), ""},
      {(dir / "too-large.txt").string(), "too-large.txt: larger than 1 MiB"},
      {(dir / "long-line.txt").string(), "long-line.txt: line 2: longer than 4096 characters"},
      {dir.string(), dir.string() + ": is a directory, not a file"},
      {(dir / "missing.txt").string(), "missing.txt: cannot be read"},
  };
#ifndef _WIN32
  // A device that never ends; Windows has no such file to name.
  cases.push_back({"/dev/zero", "/dev/zero: is not a regular file"});
#endif
  for (const Case& c : cases) {
    RegisterFile file;
    std::string error;
    // Loading has to succeed exactly where no error text is expected.
    EXPECT_EQ(LoadRegisterFile(c.path, file, error), c.error.empty()) << c.path;
    if (!c.error.empty()) {
      // Compares the end only, since messages begin with the path and the scratch folder differs
      // from run to run.
      EXPECT_TRUE(error.ends_with(c.error)) << error;
    }
  }
}

// Readings a minute apart must be equal, where with live values on even 495 ms makes a difference.
TEST(SimInverter, LiveOffFreezesTheReadings) {
  RegisterFile file;
  std::string error;
  ASSERT_TRUE(ParseRegisterFile("live off", file, error));
  Simulator sim;
  ASSERT_TRUE(ApplyRegisterFile(file, sim.inverter(), sim.live(), error));
  EXPECT_EQ(ReadLive(sim, 0).block0, ReadLive(sim, 60'000).block0);
}

TEST(SimInverter, ExampleRegisterFilesLoad) {
  // The source folder is fixed at compile time, so the test finds the examples from whatever
  // directory it is run in.
  const std::string dir = std::string(PELLATOR_SOURCE_DIR) + "/sim/examples/";
  for (const char* name : {"pv-apportioning.txt", "firmware-and-serial.txt"}) {
    RegisterFile file;
    std::string error;
    ASSERT_TRUE(LoadRegisterFile(dir + name, file, error)) << error;
    Simulator sim;
    EXPECT_TRUE(ApplyRegisterFile(file, sim.inverter(), sim.live(), error)) << error;
    // A file of nothing but comments would load and apply without error; this makes sure the
    // example really sets registers.
    EXPECT_FALSE(file.assignments.empty()) << name;
  }
}

}  // namespace
}  // namespace pel::sim
