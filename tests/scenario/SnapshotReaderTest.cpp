// The snapshot's own read of the holding registers, on the simulator paced
// at 9600 baud and ticked on the virtual clock at the pace the reader asks
// for: each block once, each request as soon as the line allows, and the
// repeats of each block as its row says.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "pages/DeviceInfoPage.h"
#include "pages/SnapshotShown.h"
#include "support/SnapshotRun.h"

namespace pel {
namespace {

constexpr uint32_t kBoundMs = 495;

sim::SimulatorOptions PacedLine(const sim::FaultSettings& faults = {}) {
  sim::SimulatorOptions o = test::QuietInverter();
  o.baud = 9600;
  o.faults = sim::FaultPlan(faults, 7);
  return o;
}

// Line time in ms of `bytes` at 9600 baud, ten bits a byte: worked out here
// from the line's own numbers.
double WireMs(double bytes) {
  return bytes * 10.0 * 1000.0 / 9600.0;
}

struct SnapshotRig {
  explicit SnapshotRig(const sim::SimulatorOptions& options) : rig(test::PageRig(options)) {
    for (uint16_t r = 0; r < 183; ++r)
      rig.sim.inverter().Set(sim::Bank::Holding, r, static_cast<uint16_t>(0x0101 + 53 * r));
  }
  // Runs the read; the virtual time it took.
  uint64_t Run(uint64_t limitMs = 600'000) {
    EXPECT_TRUE(rig.dlg.OpenLineForOwnRun());
    reader.Start();
    return test::TickSnapshot(rig, reader, limitMs);
  }
  // The requests of block `first`, in the order sent.
  std::vector<size_t> RequestsOf(uint16_t first) const {
    std::vector<size_t> at;
    for (size_t i = 0; i < rig.port.requests.size(); ++i)
      if (rig.port.requests[i].reg == first) at.push_back(i);
    return at;
  }

  test::Rig rig;
  SnapshotReader reader{rig.dlg.cycle, 1, kBoundMs};
};

TEST(SnapshotReader, ReadsEachBlockOnceAtThePaceOfTheLine) {
  SnapshotRig s(PacedLine());
  const uint64_t tookMs = s.Run();
  ASSERT_TRUE(s.reader.Done());
  const std::vector<test::Request> expected = {
      {1, 3, 0, 45}, {1, 3, 45, 45}, {1, 3, 90, 45}, {1, 3, 135, 45}, {1, 3, 180, 3}};
  EXPECT_EQ(s.rig.port.requests, expected);
  for (uint16_t r = 0; r < 183; ++r)
    ASSERT_EQ(s.reader.Registers()[r], s.rig.sim.inverter().holding.at(r)) << "register " << r;

  // Each request after an answer: no sooner than the answer is whole and
  // 3.5 characters of silence have followed it, and no later than a few ms
  // after that. The whole read within a tenth of the line time.
  const double gapMs = WireMs(3.5);
  double lineMs = 0;
  for (size_t i = 0; i < expected.size(); ++i) {
    const double exchangeMs = WireMs(8 + 5 + 2 * expected[i].value) + 2 * gapMs;
    lineMs += exchangeMs;
    if (i == 0) continue;
    const double sinceMs =
        static_cast<double>(s.rig.port.writtenAtMs[i] - s.rig.port.writtenAtMs[i - 1]);
    const double wholeMs = WireMs(8 + 5 + 2 * expected[i - 1].value) + gapMs;
    EXPECT_GE(sinceMs, wholeMs + gapMs) << "request " << i << " before the silence";
    EXPECT_LE(sinceMs, wholeMs + gapMs + 10) << "request " << i << " waited";
  }
  EXPECT_LE(static_cast<double>(tookMs), 1.1 * lineMs);
}

TEST(SnapshotReader, JoinsAnswersThatComeInPieces) {
  sim::FaultSettings faults;
  faults.split = 1.0;
  SnapshotRig s(PacedLine(faults));
  s.Run();
  ASSERT_TRUE(s.reader.Done());
  EXPECT_EQ(s.rig.port.requests.size(), 5u);
  for (uint16_t r = 0; r < 183; ++r)
    ASSERT_EQ(s.reader.Registers()[r], s.rig.sim.inverter().holding.at(r)) << "register " << r;
}

TEST(SnapshotReader, ASlowAnswerWithinTheBoundIsWaitedFor) {
  sim::FaultSettings faults;
  faults.delayMs = kBoundMs - 150;
  SnapshotRig s(PacedLine(faults));
  s.Run();
  ASSERT_TRUE(s.reader.Done());
  EXPECT_EQ(s.rig.port.requests.size(), 5u);
}

// A block whose requests are lost: how often it goes out, at what pace, and
// how the read ends.
TEST(SnapshotReader, RepeatsAnUnansweredBlockAsItsRowSays) {
  const struct {
    uint16_t block;
    size_t lost;  // requests of the block lost before one gets through
    bool done;
    size_t sent;  // requests of the block, the first included
    SnapshotFailure failure;
  } cases[] = {
      {135, 1, true, 2, SnapshotFailure::None},
      {45, 5, true, 6, SnapshotFailure::None},
      {45, 100, false, 6, SnapshotFailure::Settings},
      {180, 100, false, 6, SnapshotFailure::Settings},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("block " + std::to_string(c.block) + ", " + std::to_string(c.lost) + " lost");
    SnapshotRig s(PacedLine());
    size_t lostSoFar = 0;
    s.rig.port.lost = [&](const test::Request& r, size_t) {
      return r.reg == c.block && lostSoFar++ < c.lost;
    };
    s.Run();
    EXPECT_FALSE(s.reader.Running());
    EXPECT_EQ(s.reader.Done(), c.done);
    EXPECT_EQ(s.reader.Failure(), c.failure);
    const std::vector<size_t> sent = s.RequestsOf(c.block);
    ASSERT_EQ(sent.size(), c.sent);
    // A repeat goes out when the bound has run out, not sooner.
    for (size_t k = 1; k < sent.size(); ++k) {
      const uint64_t since = s.rig.port.writtenAtMs[sent[k]] - s.rig.port.writtenAtMs[sent[k - 1]];
      EXPECT_GE(since, kBoundMs);
      EXPECT_LE(since, kBoundMs + 10);
    }
    // A failed block ends the read: nothing after it goes out.
    if (!c.done) {
      EXPECT_EQ(sent.back(), s.rig.port.requests.size() - 1);
    }
  }
}

// The identity and the Read CMD settings are read until the caller's
// time-out ends the run, as the pages that show them read them.
TEST(SnapshotReader, ReadsTheIdentityAndReadCmdBlocksUntilTheTimeOut) {
  for (const uint16_t block : {uint16_t{0}, uint16_t{90}}) {
    SnapshotRig s(PacedLine());
    s.rig.port.lost = [block](const test::Request& r, size_t) { return r.reg == block; };
    s.Run(30 * kBoundMs);
    EXPECT_TRUE(s.reader.Running()) << "block " << block;
    EXPECT_GE(s.RequestsOf(block).size(), 25u) << "block " << block;
    EXPECT_EQ(s.reader.Pending(),
              block == 0 ? SnapshotFailure::Identity : SnapshotFailure::ReadCmd);
    s.rig.dlg.cycle.Stop();
  }
}

}  // namespace
}  // namespace pel

namespace pel {
namespace {

// The snapshot's identity and Read CMD entries come from the registers it
// read; the pages show the same registers: both say the same.
TEST(SnapshotShown, SaysWhatTheDeviceInfoAndReadCmdPagesShow) {
  sim::SimulatorOptions options = test::QuietInverter();
  test::Rig rig(test::PageRig(options));
  auto& inverter = rig.sim.inverter();
  inverter.SetText(sim::Bank::Holding, 23, "AB12345678");
  inverter.SetText(sim::Bank::Holding, 67, "CS10");
  for (const auto& [reg, value] : std::vector<std::pair<uint16_t, uint16_t>>{
           {90, 50}, {91, 10500}, {92, 100}, {93, 9500}, {99, 4}, {4, 40}, {73, 315}})
    inverter.Set(sim::Bank::Holding, reg, value);
  SnapshotRegisters holding{};
  for (uint16_t r = 0; r < kSnapshotRegisters; ++r) holding[r] = inverter.holding.at(r);

  rig.ShowPage(page::kDeviceInfo);
  rig.dlg.OnStartStop();
  rig.RunToStep(DeviceInfoPage::kReadInputLow);
  const std::vector<PageValue> info = rig.dlg.Page(page::kDeviceInfo)->Values(rig.dlg.Context());
  rig.dlg.StopPolling();
  const std::vector<SnapshotEntry> identity = IdentityEntries(holding, rig.texts);
  ASSERT_EQ(identity.size(), 4u);
  for (const SnapshotEntry& e : identity) {
    std::string pageShows = "(not shown)";
    for (const PageValue& v : info)
      if (v.name == e.name) pageShows = v.text;
    EXPECT_EQ(e.value, pageShows) << e.name;
  }
  EXPECT_EQ(SnapshotSerial(holding), "AB12345678");

  rig.ShowPage(page::kReadCmd);
  rig.Run();
  std::vector<SnapshotEntry> shown;
  for (const PageValue& v : rig.dlg.Page(page::kReadCmd)->Values(rig.dlg.Context()))
    if (!v.name.empty() && !v.text.empty()) shown.push_back({"Read CMD", v.name, v.text, ""});
  const std::vector<SnapshotEntry> entries = ReadCmdEntries(holding, rig.texts);
  ASSERT_GE(entries.size(), shown.size() + 2) << "the curve points in use";
  for (size_t i = 0; i < shown.size(); ++i) {
    EXPECT_EQ(entries[i].name, shown[i].name);
    EXPECT_EQ(entries[i].value, shown[i].value) << shown[i].name;
  }
  EXPECT_EQ(entries[shown.size()].name, "curve point 1");
  EXPECT_EQ(entries[shown.size()].value, "P1: 50% [0.05]");
}

}  // namespace
}  // namespace pel
