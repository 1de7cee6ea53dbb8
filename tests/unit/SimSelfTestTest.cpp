// The simulator's self-test and product-set service frames, on the bare
// inverter and its line.

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "Inverter.h"
#include "LineResponder.h"
#include "ProductSet.h"
#include "SelfTest.h"

namespace pel::sim {
namespace {

using Bytes = std::vector<uint8_t>;
using Status = std::tuple<int, int, int>;  // state, step, result

// Two simulated services are exercised here: a grid self-test read through input registers, and
// text-framed identity commands on the serial line. The self-test has no clock in these tests:
// each read of its status block moves a started run on by one stage, so the number and order of
// reads decide what is seen. SimServiceFrames instead sends whole frames through a LineResponder
// on a simulated clock and checks both the replies and the holding registers. In both fixtures
// Install must come before any exchange, because it attaches the service to the inverter.
struct SimSelfTest : ::testing::Test {
  SimSelfTest() { test.Install(inverter); }
  std::vector<uint16_t> Read() {
    std::vector<uint16_t> block;
    inverter.Read(4, 135, 10, block);
    return block;
  }
  Status ReadStatus() {
    const auto b = Read();
    // The first register packs state and step: 0x0203 is state 2, step 3. The result is the low
    // byte of the fourth register.
    return {b[0] >> 8, b[0] & 0xFF, b[3] & 0xFF};
  }

  Inverter inverter;
  SelfTest test;
};

TEST_F(SimSelfTest, RunsEightStepsThenReportsThePass) {
  EXPECT_EQ(ReadStatus(), Status(0, 0, 0));
  ASSERT_EQ(inverter.Write(34, 1), kNoException);
  // One waiting read, then six per step (one starting, three testing, two tripped), then the final
  // verdict: 1 + 8 * 6 + 3 = 52 reads in all.
  std::vector<Status> expected = {{2, 0, 0}};
  for (int step = 1; step <= 8; ++step) {
    expected.push_back({2, step, 0});
    for (int i = 0; i < 3; ++i) expected.push_back({2, step, 1});
    expected.push_back({2, step, 2});
    expected.push_back({2, step, 2});
  }
  for (int i = 0; i < 3; ++i) expected.push_back({0, 8, 5});
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(ReadStatus(), expected[i]) << "read " << i;
}

TEST_F(SimSelfTest, StepValuesRampAndTrip) {
  inverter.Write(34, 1);
  // That is 14 reads, so the next one is the first with step 3 under test.
  for (int i = 0; i < 1 + 2 * 6 + 1; ++i) Read();  // waiting, steps 1 and 2, step 3 starting
  auto b = Read();  // step 3, first testing read: 50.01 Hz walking to 51.50 Hz
  EXPECT_EQ(b[0], 0x0203);
  EXPECT_EQ(b[4], 5150);
  EXPECT_EQ(b[5], 100);
  EXPECT_EQ(b[6], 5001);
  EXPECT_GT(b[7], 5001);
  EXPECT_LT(b[7], 5150);
  Read();
  Read();
  b = Read();  // tripped
  EXPECT_EQ(b[3], 2);
  // The trip value lies one above the 5150 limit in b[4], and the trip time of 98 stays under the
  // 100 in b[5].
  EXPECT_EQ(b[8], 5151);
  EXPECT_EQ(b[9], 98);
}

TEST_F(SimSelfTest, ChosenStepFailsAndNeverStartStaysIdle) {
  test.options.failStep = 2;
  inverter.Write(34, 1);
  std::vector<Status> seen;
  std::vector<uint16_t> last;
  for (int i = 0; i < 20; ++i) {
    // Status and values must come from one read, since a separate ReadStatus would move the run
    // on.
    last = Read();
    seen.push_back({last[0] >> 8, last[0] & 0xFF, last[3] & 0xFF});
  }
  // Read 0 is waiting, 1 to 6 are step 1, 7 starts step 2 and 8 to 10 test it, so the trip falls
  // on read 11.
  EXPECT_EQ(seen[11], Status(2, 2, 4));  // the trip, reported once
  EXPECT_EQ(seen[12], Status(0, 2, 4));
  EXPECT_EQ(seen[19], Status(0, 2, 4));
  EXPECT_EQ(last[9], 2250);  // half as late again as the 1500 ms allowed

  // Clearing the options first drops failStep, leaving neverStart as the only setting in force.
  test.options = {};
  test.options.neverStart = true;
  inverter.Write(34, 1);
  EXPECT_EQ(ReadStatus(), Status(0, 2, 4));  // the old verdict, no new test
}

struct SimServiceFrames : ::testing::Test {
  SimServiceFrames() {
    inverter.SetText(Bank::Holding, 23, "PS24A10037");
    inverter.SetText(Bank::Holding, 9, "S.2.7");
    inverter.Set(Bank::Holding, 28, 0x0031);
    inverter.Set(Bank::Holding, 29, 0x1215);
    inverter.Set(Bank::Holding, 73, 214);
    productSet.Install(inverter, line);
  }
  Bytes Exchange(const Bytes& frame, bool byteByByte) {
    if (byteByByte) {
      // Bytes arrive 1 ms apart, and the clock then moves on by the same amount, so it never runs
      // backwards.
      for (size_t i = 0; i < frame.size(); ++i) line.FromTool(&frame[i], 1, now_ + i);
      now_ += frame.size();
    } else {
      line.FromTool(frame.data(), frame.size(), now_);
    }
    now_ += 100;
    Bytes got(256);
    got.resize(line.ToTool(got.data(), got.size(), now_));
    return got;
  }
  static Bytes Text(const std::string& s) { return {s.begin(), s.end()}; }
  // Joins text with raw bytes. A zero byte inside a string literal would end the std::string built
  // from it, so binary parts are passed as byte lists.
  static Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
  }

  Inverter inverter;
  LineResponder line{inverter};
  ProductSet productSet;
  uint64_t now_ = 0;
};

TEST_F(SimServiceFrames, WritesAndReadsWholeOrByteByByte) {
  for (const bool pieces : {false, true}) {
    // The four bytes after the command letters are a 16-bit value and its complement: 0x0037 goes
    // with 0xFFC8, and 0x5678 with 0xA987. The serial differs between the passes, so the second
    // cannot succeed on what the first stored.
    const Bytes serial = Cat({Text("?#~3a~b"),
                              {0, 0, 0xFF, 0xFF},
                              Text(pieces ? "AB12300000" : "CD45600000"),
                              Text("#?")});
    EXPECT_EQ(Exchange(serial, pieces), Text("?#~3a~OK#?")) << pieces;
    EXPECT_EQ(Exchange(Text("?#~2S~#?"), pieces),
              Text(pieces ? "?#~2S~AB12300000#?" : "?#~2S~CD45600000#?"));
    EXPECT_EQ(Exchange(Cat({Text("?#~3y~z"), {0x00, 0x37, 0xFF, 0xC8}, Text("#?")}), pieces),
              Text("?#~3y~OK#?"));
    EXPECT_EQ(Exchange(Cat({Text("?#~3k~l"), {0x56, 0x78, 0xA9, 0x87}, Text("#?")}), pieces),
              Text("?#~3k~OK#?"));
    const Bytes model = Exchange(Text("?#~2D~#?"), pieces);
    ASSERT_EQ(model.size(), 25u);
    EXPECT_EQ(Bytes(model.begin(), model.begin() + 8), Cat({Text("?#~2D~"), {0x00, 0x37}}));
    EXPECT_EQ(model[21], 0x56);
    EXPECT_EQ(model[22], 0x78);
    EXPECT_EQ(Bytes(model.end() - 2, model.end()), Text("#?"));
  }
  EXPECT_EQ(inverter.holding[28], 0x0037);
  EXPECT_EQ(inverter.holding[29], 0x5678);
}

TEST_F(SimServiceFrames, BadCheckBytesAreRefusedAndNewerUnitsIgnoreTheFrames) {
  // The complement of 0x5678 is 0xA987, so 0xA988 is off by one and the register must keep its old
  // value.
  EXPECT_EQ(Exchange(Cat({Text("?#~3k~l"), {0x56, 0x78, 0xA9, 0x88}, Text("#?")}), false),
            Text("?#~3k~ER#?"));
  EXPECT_EQ(inverter.holding[29], 0x1215);
  // A frame cut short is dropped when the line falls quiet; the next one is answered.
  EXPECT_EQ(Exchange(Text("?#~2S"), false), Bytes{});
  EXPECT_EQ(Exchange(Text("?#~2S~#?"), false), Text("?#~2S~PS24A10037#?"));

  inverter.Set(Bank::Holding, 73, 215);
  EXPECT_EQ(Exchange(Text("?#~2S~#?"), false), Bytes{});
}

TEST_F(SimServiceFrames, ModbusIdentityWritesNeedVersion215AndALockKeepsTheIdentity) {
  EXPECT_EQ(inverter.Write(29, 0x4444), kIllegalAddress);
  inverter.Set(Bank::Holding, 73, 215);
  EXPECT_EQ(inverter.Write(29, 0x4444), kNoException);
  EXPECT_EQ(inverter.holding[29], 0x4444);
  productSet.SetLocked(true);
  // A locked identity still accepts the write without an exception; only the register shows that
  // nothing was stored.
  EXPECT_EQ(inverter.Write(29, 0x5555), kNoException);
  EXPECT_EQ(inverter.holding[29], 0x4444);
  inverter.Set(Bank::Holding, 73, 214);
  EXPECT_EQ(Exchange(Cat({Text("?#~3k~l"), {0x12, 0x34, 0xED, 0xCB}, Text("#?")}), false),
            Text("?#~3k~OK#?"));
  EXPECT_EQ(inverter.holding[29], 0x4444);
}

}  // namespace
}  // namespace pel::sim
