// The simulator's line: pacing on the virtual clock, faults on the answers,
// other protocols beside the Modbus slave, and the in-process port.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Inverter.h"
#include "LineResponder.h"
#include "SimPort.h"

namespace pel::sim {
namespace {

using Bytes = std::vector<uint8_t>;

// Read input register 3 at address 1, and its answer (3500 = 0x0DAC).
const Bytes kReadInput3 = {0x01, 0x04, 0x00, 0x03, 0x00, 0x01, 0xC1, 0xCA};
const Bytes kInput3Answer = {0x01, 0x04, 0x02, 0x0D, 0xAC, 0xBD, 0xDD};
// Read holding 0-44: 95 answer bytes.
const Bytes kReadHolding45 = {0x01, 0x03, 0x00, 0x00, 0x00, 0x2D, 0x85, 0xD7};

struct SimLine : ::testing::Test {
  SimLine() { inverter.Set(Bank::Input, 3, 3500); }

  void Send(const Bytes& b, uint64_t atMs) { line.FromTool(b.data(), b.size(), atMs); }
  Bytes Read(uint64_t atMs) {
    Bytes got(512);
    got.resize(line.ToTool(got.data(), got.size(), atMs));
    return got;
  }
  void Faults(const char* text, uint32_t seed = 7) {
    std::string error;
    auto plan = FaultPlan::Parse(text, seed, &error);
    ASSERT_TRUE(plan) << error;
    line.SetFaults(*plan);
  }

  Inverter inverter;
  LineResponder line{inverter};
};

TEST_F(SimLine, PacedAnswerStartsAfterTheRequestAndComesByteByByte) {
  line.SetBaud(9600);
  Send(kReadInput3, 0);
  // A byte is 10 bits: 1.0417 ms. The request's last byte is in at 8.33 ms;
  // answer byte k is available at 8.33 + 1.0417 (k + 1) ms.
  const size_t expected[] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 7};
  size_t total = 0;
  Bytes all;
  for (uint64_t ms = 0; ms < std::size(expected); ++ms) {
    const Bytes got = Read(ms);
    all.insert(all.end(), got.begin(), got.end());
    total += got.size();
    EXPECT_EQ(total, expected[ms]) << "at " << ms << " ms";
  }
  EXPECT_EQ(all, kInput3Answer);
}

TEST_F(SimLine, PacedBlockTakesTheLinesOwnTime) {
  line.SetBaud(9600);
  Send(kReadHolding45, 1000);
  // 8 + 95 bytes at 10 bits each: 107.3 ms.
  EXPECT_EQ(Read(1107).size(), 94u);
  EXPECT_EQ(Read(1108).size(), 1u);
  // Two requests written at once follow each other on the wire, and so do
  // their answers: the first is whole at 1123.6 ms, the second at 1132.0 ms.
  Send(kReadInput3, 1108);
  Send(kReadInput3, 1108);
  EXPECT_EQ(Read(1123).size(), 6u);
  EXPECT_EQ(Read(1131).size(), 7u);
  EXPECT_EQ(Read(1132).size(), 1u);
}

TEST_F(SimLine, UnpacedAnswerIsThereAtOnce) {
  Send(kReadInput3, 5);
  EXPECT_EQ(Read(5), kInput3Answer);
}

TEST_F(SimLine, SplitAnswerArrivesWholeOverTwoReads) {
  Faults("split=1");
  for (uint64_t t = 0; t < 5000; t += 500) {
    Send(kReadInput3, t);
    const Bytes first = Read(t + 400);
    const Bytes second = Read(t + 450);
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    Bytes whole = first;
    whole.insert(whole.end(), second.begin(), second.end());
    EXPECT_EQ(whole, kInput3Answer);
    EXPECT_TRUE(Read(t + 499).empty());
  }
}

TEST_F(SimLine, FaultsChangeAnswersAsPlanned) {
  Faults("drop=1");
  Send(kReadInput3, 0);
  EXPECT_TRUE(Read(100).empty());

  Faults("corrupt=1");
  Send(kReadInput3, 1000);
  const Bytes corrupted = Read(1100);
  ASSERT_EQ(corrupted.size(), kInput3Answer.size());
  int differing = 0;
  for (size_t i = 0; i < corrupted.size(); ++i) differing += corrupted[i] != kInput3Answer[i];
  EXPECT_EQ(differing, 1);

  Faults("delay=300");
  Send(kReadInput3, 2000);
  EXPECT_TRUE(Read(2299).empty());
  EXPECT_EQ(Read(2300), kInput3Answer);
}

TEST_F(SimLine, SilentInverterIgnoresTheLineThenComesBack) {
  Faults("silence-after=2,silence-for=3000");
  const Bytes write7 = {0x01, 0x06, 0x00, 0x22, 0x00, 0x07, 0x68, 0x02};
  Send(kReadInput3, 0);
  EXPECT_EQ(Read(100), kInput3Answer);
  Send(kReadInput3, 500);
  EXPECT_EQ(Read(600), kInput3Answer);
  Send(write7, 1000);
  EXPECT_TRUE(Read(1100).empty());
  EXPECT_EQ(inverter.holding[34], 0) << "a silent inverter applies nothing";
  Send(kReadInput3, 3900);
  EXPECT_TRUE(Read(3950).empty());
  Send(write7, 4100);
  EXPECT_EQ(Read(4200), write7);
  EXPECT_EQ(inverter.holding[34], 7);
}

// A dialogue of "?" + letter frames: waits for its second byte, answers "!"
// + the letter. With `later`, it answers a second time 2 s after each frame.
class EchoProtocol : public LineProtocol {
 public:
  Result Offer(const Input& in, std::vector<uint8_t>& answer) override {
    offers++;
    if (in.bytes[0] != '?') return {};
    if (in.bytes.size() < 2) return {Take::NeedMore, 0};
    answer = {'!', in.bytes[1]};
    if (later) dueMs = in.nowMs + 2000;
    return {Take::Consumed, 2};
  }
  bool Active() const override { return active; }
  uint64_t NextTickMs() const override { return dueMs; }
  void Tick(uint64_t nowMs, std::vector<uint8_t>& answer) override {
    answer = {'d', 'o', 'n', 'e'};
    tickedAt = nowMs;
    dueMs = kNoTick;
  }
  const char* Name() const override { return "echo"; }

  bool active = false;
  bool later = false;
  uint64_t dueMs = kNoTick;
  uint64_t tickedAt = 0;
  int offers = 0;
};

TEST_F(SimLine, ProtocolWaitsForTheRestOfItsFrame) {
  auto& echo = line.Add(std::make_unique<EchoProtocol>());
  Send({'?'}, 0);
  EXPECT_TRUE(Read(1000).empty());
  // The gap has long passed: a protocol that waits keeps its bytes.
  Send({'x'}, 1000);
  EXPECT_EQ(Read(1001), (Bytes{'!', 'x'}));
  // Modbus still answers beside it, in one block with an echo frame.
  Bytes both = {'?', 'y'};
  both.insert(both.end(), kReadInput3.begin(), kReadInput3.end());
  Send(both, 2000);
  Bytes expected = {'!', 'y'};
  expected.insert(expected.end(), kInput3Answer.begin(), kInput3Answer.end());
  EXPECT_EQ(Read(2001), expected);
  EXPECT_GT(echo.offers, 0);
}

TEST_F(SimLine, ActiveProtocolComesBeforeTheModbusSlave) {
  // Address 0x3F reads '?' as its address byte: while the protocol is
  // inactive the slave has the frame first.
  inverter.address = '?';
  auto& echo = line.Add(std::make_unique<EchoProtocol>());
  const Bytes frame = {'?', 0x04, 0x00, 0x03, 0x00, 0x01, 0xC5, 0x14};
  Send(frame, 0);
  ASSERT_EQ(Read(100).size(), 7u);
  echo.active = true;
  Send(frame, 1000);
  const Bytes got = Read(1100);
  ASSERT_GE(got.size(), 2u);
  EXPECT_EQ(got[0], '!');
  EXPECT_EQ(got[1], 0x04);
}

TEST_F(SimLine, LaterAnswerComesAtItsTimeOnTheWire) {
  line.SetBaud(9600);
  auto& echo = line.Add(std::make_unique<EchoProtocol>());
  echo.later = true;
  Send({'?', 'e'}, 0);
  EXPECT_EQ(Read(1000), (Bytes{'!', 'e'}));
  EXPECT_TRUE(Read(2001).empty());
  // Frame in at 2.08 ms, tick due 2 s later at 2002 ms: the four bytes are
  // available at 2003.0, 2004.1, 2005.1 and 2006.2 ms.
  EXPECT_EQ(Read(2005).size(), 2u);
  EXPECT_EQ(Read(2007).size(), 2u);
  EXPECT_EQ(echo.tickedAt, 2002u);
  EXPECT_EQ(line.NextEventMs(), LineProtocol::kNoTick);
}

TEST_F(SimLine, UnclaimedBytesGoWithTheGap) {
  Send({0x55, 0x01}, 0);
  Send(kReadInput3, 100);
  EXPECT_EQ(Read(200), kInput3Answer);
  // Noise right before a request spoils it, as on a real line.
  Bytes spoilt = {0x55};
  spoilt.insert(spoilt.end(), kReadInput3.begin(), kReadInput3.end());
  Send(spoilt, 1000);
  EXPECT_TRUE(Read(1100).empty());
}

struct PortFixture : SimLine {
  SimClock clock;
  SimPort port{line, clock};
  PortFailure failure;
};

TEST_F(PortFixture, OpensLikeARealPort) {
  port.MakeMissing("/dev/ttyUSB9");
  port.MakeBusy("COM3");
  port.FailOpen("COM4", PortOpenResult::SettingsFailed, {"Invalid argument", ""});
  EXPECT_EQ(port.Open("/dev/ttyUSB9", failure), PortOpenResult::OpenFailed);
  EXPECT_EQ(failure.reason, "No such file or directory");
  EXPECT_FALSE(port.IsOpen());
  EXPECT_EQ(port.Open("COM3", failure), PortOpenResult::OpenFailed);
  EXPECT_FALSE(port.IsOpen());
  EXPECT_EQ(port.Open("COM4", failure), PortOpenResult::SettingsFailed);
  EXPECT_TRUE(port.IsOpen()) << "open but unconfigured";
  port.Close();

  ASSERT_EQ(port.Open("/dev/pts/7", failure), PortOpenResult::Ok);
  SimPort second(line, clock);
  EXPECT_EQ(second.Open("/dev/pts/7", failure), PortOpenResult::OpenFailed);
  EXPECT_EQ(failure.reason, "Device or resource busy");
  port.Close();
  EXPECT_EQ(second.Open("/dev/pts/7", failure), PortOpenResult::Ok);
}

TEST_F(PortFixture, ReadsWhatArrivedAndLosesWhatCameWhileClosed) {
  uint8_t buf[512];
  EXPECT_EQ(port.ReadAvailable(buf, sizeof buf), 0u) << "closed";
  ASSERT_EQ(port.Open("sim", failure), PortOpenResult::Ok);
  EXPECT_EQ(port.ReadAvailable(buf, sizeof buf), 0u);
  // Three block answers (285 bytes) are read as 256 and the rest.
  for (int i = 0; i < 3; ++i) port.Write(kReadHolding45.data(), kReadHolding45.size());
  clock.Advance(10);
  EXPECT_EQ(port.ReadAvailable(buf, sizeof buf), 256u);
  EXPECT_EQ(port.ReadAvailable(buf, sizeof buf), 29u);

  // Stop while an answer is under way: the late bytes are lost.
  line.SetBaud(9600);
  port.Write(kReadHolding45.data(), kReadHolding45.size());
  clock.Advance(50);
  port.Close();
  clock.Advance(500);
  ASSERT_EQ(port.Open("sim", failure), PortOpenResult::Ok);
  EXPECT_EQ(port.ReadAvailable(buf, sizeof buf), 0u);
  port.Vanish();
  EXPECT_FALSE(port.IsOpen());
}

TEST(SimClock, LocalTimeMovesWithTheVirtualClock) {
  SimClock clock(LocalTime{2026, 12, 31, 23, 59, 58});
  clock.WaitMs(2500);
  const LocalTime t = clock.Now();
  EXPECT_EQ(t.year, 2027);
  EXPECT_EQ(t.month, 1);
  EXPECT_EQ(t.day, 1);
  EXPECT_EQ(t.hour, 0);
  EXPECT_EQ(t.minute, 0);
  EXPECT_EQ(t.second, 0);
  EXPECT_EQ(clock.NowMs(), 2500u);
}

TEST_F(SimLine, FloodFromTheToolIsBoundedAndTheRestAnswered) {
  line.SetBaud(9600);
  // A minute and more of the wire written at once: what does not fit waits
  // nowhere, and is counted.
  const Bytes flood(LineResponder::kMaxQueuedFromTool + 1000, 0x55);
  Send(flood, 0);
  EXPECT_EQ(line.DroppedFromTool(), 1000u);
  Send(kReadInput3, 0);
  EXPECT_EQ(line.DroppedFromTool(), 1000u + kReadInput3.size()) << "still full";
  // Once the line has carried the queue, requests are heard again.
  const uint64_t drainedMs = LineResponder::kMaxQueuedFromTool * 10 * 1000 / 9600 + 100;
  Read(drainedMs);
  Send(kReadInput3, drainedMs);
  EXPECT_EQ(line.DroppedFromTool(), 1000u + kReadInput3.size());
  EXPECT_EQ(Read(drainedMs + 50), kInput3Answer);
}

}  // namespace
}  // namespace pel::sim
