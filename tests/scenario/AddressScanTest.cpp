// The search for an inverter's address on a virtual clock: on a scripted line
// (a unit present, absent, damaged, refusing, in pieces) who is found and how
// each request is judged, and that the line is read when an answer can be
// whole; on the simulated line, the identity and the line's pace.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <deque>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "SimPort.h"
#include "Simulator.h"
#include "link/RunCounters.h"
#include "pages/AddressScan.h"
#include "support/BitwiseCrc.h"
#include "support/RecordingPort.h"

namespace pel {
namespace {

struct ScanRig {
  explicit ScanRig(uint8_t address, uint32_t baud = 9600) : sim(Options(address, baud)) {
    PortFailure failure;
    port.Open("/dev/ttyS0", failure);
  }
  static sim::SimulatorOptions Options(uint8_t address, uint32_t baud) {
    sim::SimulatorOptions o;
    o.address = address;
    o.baud = baud;
    return o;
  }
  // Ticks every millisecond until the scan is done (or `limitMs`).
  void Run(AddressScan& scan, uint64_t limitMs = 10000) {
    while (!scan.Done() && clock.NowMs() < limitMs) {
      scan.Tick(clock.NowMs());
      clock.Advance(1);
    }
  }
  sim::Simulator sim;
  test::RecordingSimClock clock;
  sim::SimPort simPort{sim.line(), clock};
  test::RecordingPort port{simPort, clock};
};

// A line of units that answer on the test's clock: each request to an
// address gets the next of its scripted answers (the last one again after
// that), in pieces that arrive at set moments after the request was written.
// Every read is kept with its moment and the bytes it brought.
class ScriptedLine : public SerialPort {
 public:
  struct Piece {
    uint32_t afterMs;  // after the request was written
    std::vector<uint8_t> bytes;
  };
  using Answer = std::vector<Piece>;  // no pieces: silence
  struct Read {
    uint64_t atMs;
    size_t bytes;
  };

  PortOpenResult Open(const std::string&, PortFailure&) override {
    open_ = true;
    return PortOpenResult::Ok;
  }
  bool IsOpen() const override { return open_; }
  size_t ReadAvailable(uint8_t* destination, size_t capacity) override {
    size_t n = 0;
    while (!arriving_.empty() && arriving_.front().first <= nowMs && n < capacity) {
      destination[n++] = arriving_.front().second;
      arriving_.pop_front();
    }
    reads.push_back({nowMs, n});
    return n;
  }
  void Write(const uint8_t* bytes, size_t length) override {
    written.emplace_back(bytes, bytes + length);
    writtenAtMs.push_back(nowMs);
    if (!arriving_.empty()) ++writesWhileArriving;
    const auto unit = units.find(bytes[0]);
    if (unit == units.end() || unit->second.empty()) return;
    const size_t asked = asks_[bytes[0]]++;
    const Answer& answer = unit->second[std::min(asked, unit->second.size() - 1)];
    for (const Piece& p : answer)
      for (uint8_t b : p.bytes) arriving_.emplace_back(nowMs + p.afterMs, b);
  }
  void Discard() override { ++discards; }
  void Close() override { open_ = false; }

  // Reads after `fromMs` and before `toMs` that brought bytes.
  size_t ReadsWithBytes(uint64_t fromMs, uint64_t toMs) const {
    size_t n = 0;
    for (const Read& r : reads) n += r.atMs >= fromMs && r.atMs < toMs && r.bytes > 0;
    return n;
  }

  std::map<uint8_t, std::vector<Answer>> units;  // by address, one answer per try
  uint64_t nowMs = 0;
  std::vector<std::vector<uint8_t>> written;
  std::vector<uint64_t> writtenAtMs;
  std::vector<Read> reads;
  int discards = 0;
  int writesWhileArriving = 0;  // requests sent over an answer still coming in

 private:
  bool open_ = true;
  std::deque<std::pair<uint64_t, uint8_t>> arriving_;
  std::map<uint8_t, size_t> asks_;
};

// The identity answer of unit `address` to the read of holding 0..44, with
// its CRC computed apart from the codec: serial number "PS24A20007" in
// 23..27, firmware "S.2.7" in 9..11, model registers 28 = 0x0031 and
// 29 = 0x1215.
std::vector<uint8_t> IdentityAnswer(uint8_t address) {
  std::vector<uint8_t> regs(90, 0);
  auto text = [&regs](int reg, const char* t) {
    for (size_t i = 0; t[i] != '\0'; ++i)
      regs[2 * static_cast<size_t>(reg) + i] = static_cast<uint8_t>(t[i]);
  };
  text(9, "S.2.7");
  text(23, "PS24A20007");
  regs[56] = 0x00;
  regs[57] = 0x31;
  regs[58] = 0x12;
  regs[59] = 0x15;
  std::vector<uint8_t> frame = {address, 0x03, 90};
  frame.insert(frame.end(), regs.begin(), regs.end());
  return test::WithBitwiseCrc(frame);
}

// At 9600 baud the request is on the wire after 8.3 ms; a unit's whole
// identity answer follows after its 99 ms more: 110 ms with a unit that
// turns round at once. A device server or a USB adapter hands it on in
// pieces.
ScriptedLine::Answer Whole(std::vector<uint8_t> bytes, uint32_t atMs = 110) {
  return {{atMs, std::move(bytes)}};
}
ScriptedLine::Answer Pieces(std::vector<uint8_t> bytes,
                            std::vector<std::pair<uint32_t, size_t>> cuts) {
  ScriptedLine::Answer answer;
  size_t at = 0;
  for (const auto& [ms, length] : cuts) {
    answer.push_back(
        {ms, std::vector<uint8_t>(bytes.begin() + static_cast<ptrdiff_t>(at),
                                  bytes.begin() + static_cast<ptrdiff_t>(at + length))});
    at += length;
  }
  return answer;
}
std::vector<uint8_t> Damaged(std::vector<uint8_t> bytes) {
  bytes[40] ^= 0x10;  // a bit flipped on the line: the CRC no longer holds
  return bytes;
}
std::vector<uint8_t> WrongCount(std::vector<uint8_t> bytes) {
  bytes[2] = 0x10;  // the byte count damaged: the answer seems to end early
  return bytes;
}
std::vector<uint8_t> CutShort(std::vector<uint8_t> bytes) {
  bytes.erase(bytes.begin() + 50);  // a byte lost on the line
  return bytes;
}

struct ScanCase {
  const char* name;
  std::vector<ScriptedLine::Answer> tries;  // unit 5's answers, one per request
  enum Found { None, Identity, Refusal } found;
  size_t requests;  // to address 5
  // The verdicts on them, in the order of AnswerVerdict: accepted, no
  // answer, CRC, length, address, function, exception, late.
  std::array<uint32_t, kAnswerVerdictCount> verdicts;
};

const ScanCase kScanCases[] = {
    {"present", {Whole(IdentityAnswer(5))}, ScanCase::Identity, 1, {1, 0, 0, 0, 0, 0, 0, 0}},
    {"absent", {}, ScanCase::None, 1, {0, 1, 0, 0, 0, 0, 0, 0}},
    {"damaged, then good",
     {Whole(Damaged(IdentityAnswer(5))), Whole(IdentityAnswer(5))},
     ScanCase::Identity,
     2,
     {1, 0, 1, 0, 0, 0, 0, 0}},
    {"damaged every time",
     {Whole(Damaged(IdentityAnswer(5)))},
     ScanCase::None,
     3,
     {0, 0, 3, 0, 0, 0, 0, 0}},
    {"cut short, then silent, then good",
     {Whole(CutShort(IdentityAnswer(5))), {}, Whole(IdentityAnswer(5))},
     ScanCase::Identity,
     3,
     {1, 1, 0, 1, 0, 0, 0, 0}},
    {"damaged byte count, the rest still arriving",
     {Pieces(WrongCount(IdentityAnswer(5)), {{110, 30}, {113, 30}, {118, 35}}),
      Whole(IdentityAnswer(5))},
     ScanCase::Identity,
     2,
     {1, 0, 0, 1, 0, 0, 0, 0}},
    {"another unit's answer, then good",
     {Whole(IdentityAnswer(6)), Whole(IdentityAnswer(5))},
     ScanCase::Identity,
     2,
     {1, 0, 0, 0, 1, 0, 0, 0}},
    // Exception 2, illegal data address: a unit with another register map.
    {"exception",
     {Whole(test::WithBitwiseCrc({5, 0x83, 0x02}), 15)},
     ScanCase::Refusal,
     1,
     {0, 0, 0, 0, 0, 0, 1, 0}},
    {"answer in pieces through a slow device server",
     {Pieces(IdentityAnswer(5), {{60, 40}, {140, 30}, {190, 25}})},
     ScanCase::Identity,
     1,
     {1, 0, 0, 0, 0, 0, 0, 0}},
    {"a slow unit, whole late in its bound",
     {Whole(IdentityAnswer(5), 290)},
     ScanCase::Identity,
     1,
     {1, 0, 0, 0, 0, 0, 0, 0}},
};

void PrintTo(const ScanCase& c, std::ostream* os) {
  *os << c.name;
}

class AddressScanCases : public ::testing::TestWithParam<ScanCase> {};

// Addresses 4..6, the unit at 5 scripted by the case; 4 and 6 are silent.
TEST_P(AddressScanCases, EachAddressIsJudgedAndAUnitThatIsThereIsFound) {
  const ScanCase& c = GetParam();
  // Ticked at the moments the scan names, and on a clock ticking every
  // millisecond: ticks between those moments change nothing.
  for (bool everyMs : {false, true}) {
    SCOPED_TRACE(everyMs ? "ticked every ms" : "ticked when due");
    ScriptedLine line;
    line.units[5] = c.tries;
    RunCounters counts;
    AddressScan scan(line, {4, 6}, &counts);
    while (!scan.Done() && line.nowMs < 60000) {
      scan.Tick(line.nowMs);
      line.nowMs = everyMs ? line.nowMs + 1 : std::max(line.nowMs + 1, scan.DueMs());
    }
    ASSERT_TRUE(scan.Done());
    EXPECT_EQ(line.discards, 1);  // the line as the scan found it is dropped once

    // Every request is the read of holding 0..44, as the codec's examples
    // write it: address, 03, 00 00, 00 2D, CRC.
    std::vector<uint8_t> to5 = test::WithBitwiseCrc({5, 0x03, 0x00, 0x00, 0x00, 0x2D});
    size_t requestsTo5 = 0;
    for (const auto& w : line.written) {
      ASSERT_EQ(w.size(), 8u);
      EXPECT_EQ(w[1], 0x03);
      requestsTo5 += w == to5;
    }
    EXPECT_EQ(requestsTo5, c.requests);
    EXPECT_EQ(line.written.size(), c.requests + 2);  // 4 and 6: one each

    std::array<uint32_t, kAnswerVerdictCount> verdicts = c.verdicts;
    verdicts[static_cast<size_t>(AnswerVerdict::NoAnswer)] += 2;
    EXPECT_EQ(counts.Counts().verdicts, verdicts);
    EXPECT_EQ(counts.Counts().requestsSent, line.written.size());

    switch (c.found) {
      case ScanCase::None:
        EXPECT_TRUE(scan.Found().empty());
        break;
      case ScanCase::Identity:
        ASSERT_EQ(scan.Found().size(), 1u);
        EXPECT_EQ(scan.Found()[0].address, 5);
        EXPECT_EQ(scan.Found()[0].serial, "PS24A20007");
        EXPECT_EQ(scan.Found()[0].model, "D3T1P1U2M1S5");
        EXPECT_EQ(scan.Found()[0].firmware, "S.2.7");
        EXPECT_EQ(scan.Found()[0].exception, 0);
        break;
      case ScanCase::Refusal:
        ASSERT_EQ(scan.Found().size(), 1u);
        EXPECT_EQ(scan.Found()[0].address, 5);
        EXPECT_EQ(scan.Found()[0].exception, 2);
        EXPECT_EQ(scan.Found()[0].serial, "");
        break;
    }
    // No request goes out over an answer still arriving, and nothing is
    // read before an identity answer can be whole: 111 ms after its request
    // at 9600 baud (8 + 95 bytes and 3.5 characters of silence).
    EXPECT_EQ(line.writesWhileArriving, 0);
    for (uint64_t at : line.writtenAtMs)
      for (const ScriptedLine::Read& r : line.reads)
        EXPECT_FALSE(r.atMs > at && r.atMs < at + 111)
            << "read " << r.atMs - at << " ms after a request";
  }
}

INSTANTIATE_TEST_SUITE_P(Line, AddressScanCases, ::testing::ValuesIn(kScanCases),
                         [](const ::testing::TestParamInfo<ScanCase>& info) {
                           std::string name;
                           for (const char* p = info.param.name; *p; ++p)
                             if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                           return name;
                         });

// The line's pace, worked out by hand for 9600 baud: a silent address costs
// its request on the wire (9 ms), the bound and the gap (4 ms); an answer
// whole at 110 ms is read at 111 ms, in one read, and the next request
// follows it by the gap.
TEST(AddressScan, TheLineIsReadWhenTheAnswerCanBeWholeAndTheNextRequestFollowsByTheGap) {
  ScriptedLine line;
  line.units[5] = {Whole(IdentityAnswer(5))};
  AddressScan scan(line, {4, 6}, nullptr, 300);
  while (!scan.Done()) {
    scan.Tick(line.nowMs);
    line.nowMs = std::max(line.nowMs + 1, scan.DueMs());
  }
  EXPECT_EQ(line.writtenAtMs, (std::vector<uint64_t>{0, 313, 428}));
  EXPECT_EQ(line.ReadsWithBytes(313, 428), 1u);
  // Reads of a silent address: when its answer could be whole, then one
  // every gap to the end of the bound, then one for the silence after it.
  size_t readsOf4 = 0;
  for (const ScriptedLine::Read& r : line.reads) readsOf4 += r.atMs <= 313;
  EXPECT_EQ(readsOf4, 52u);
}

TEST(AddressScan, FindsTheUnitWithItsIdentityAndOnlyReads) {
  ScanRig rig(7);
  rig.sim.inverter().SetText(sim::Bank::Holding, 23, "AB12345678");
  rig.sim.inverter().SetText(sim::Bank::Holding, 9, "CS123");
  rig.sim.inverter().Set(sim::Bank::Holding, 28, 0x0012);
  rig.sim.inverter().Set(sim::Bank::Holding, 29, 0x3A5F);
  AddressScan scan(rig.port, {5, 9}, nullptr);
  rig.Run(scan);
  ASSERT_TRUE(scan.Done());
  ASSERT_EQ(scan.Found().size(), 1u);
  const FoundUnit& u = scan.Found()[0];
  EXPECT_EQ(u.address, 7);
  EXPECT_EQ(u.serial, "AB12345678");
  EXPECT_EQ(u.model, "D1T2P3UAM5SF");
  EXPECT_EQ(u.firmware, "CS123");
  ASSERT_EQ(rig.port.requests.size(), 5u);
  for (size_t i = 0; i < 5; ++i)
    EXPECT_EQ(rig.port.requests[i], (test::Request{static_cast<uint8_t>(5 + i), 3, 0, 45}));
  EXPECT_EQ(scan.Tried(), 5u);
}

TEST(AddressScan, TheNextRequestFollowsTheAnswerByTheGapAndSilenceByTheBound) {
  ScanRig rig(6);
  AddressScan scan(rig.port, {5, 7}, nullptr, 300);
  rig.Run(scan);
  const std::vector<uint64_t>& at = rig.port.writtenAtMs;
  ASSERT_EQ(at.size(), 3u);
  // Address 5 is silent: its request on the wire (9 ms), its bound, then
  // the gap (4 ms).
  EXPECT_EQ(at[1] - at[0], 313u);
  // Address 6 answers: 8 request bytes and 95 answer bytes at 1.04 ms each
  // (107 ms), read whole when the gap after them has passed, then the gap
  // again; far less than the bound or a poll period.
  EXPECT_GE(at[2] - at[1], 115u);
  EXPECT_LE(at[2] - at[1], 119u);
}

TEST(AddressScan, AGarbledAnswerIsNoUnitAndAnEmptyRangeIsDone) {
  ScanRig rig(1, 0);
  std::string error;
  rig.sim.line().SetFaults(*sim::FaultPlan::Parse("corrupt=1", 3, &error));
  AddressScan scan(rig.port, {1, 2}, nullptr);
  rig.Run(scan);
  EXPECT_TRUE(scan.Done());
  EXPECT_TRUE(scan.Found().empty());

  AddressScan none(rig.port, {9, 8}, nullptr);
  EXPECT_TRUE(none.Done());
  EXPECT_EQ(none.Total(), 0u);
}

}  // namespace
}  // namespace pel
