// The simulator's Modbus slave against frames worked out by hand (CRCs from a
// bitwise CRC-16/MODBUS, not from the tables the slave uses).
#include <gtest/gtest.h>

#include <vector>

#include "Inverter.h"
#include "LineResponder.h"

namespace pel::sim {
namespace {

using Bytes = std::vector<uint8_t>;

// Raw Modbus RTU requests go through a LineResponder into an Inverter, and the bytes that come
// back are compared with the expected frames, an empty answer standing for silence. The fixture
// preloads registers; Exchange feeds a request in, moves a simulated clock on and collects the
// reply. Tests also reach into the inverter directly, through its registers, hooks and address, to
// set up a case or check its effect. Exchanges within one test share the same line and inverter,
// so what one leaves behind is there for the next.
struct SimModbusSlave : ::testing::Test {
  SimModbusSlave() {
    // The index goes in the high byte and 0x10 plus the index in the low byte, so register 3 holds
    // 0x0313. Swapped bytes or a start that is off by one show up in the answer.
    for (uint16_t i = 0; i < 10; ++i)
      inverter.Set(Bank::Holding, i, static_cast<uint16_t>(i << 8 | (0x10 + i)));
    inverter.Set(Bank::Input, 3, 3500);
  }

  // Sends the request at the current time, whole or a byte at a time, and
  // returns what the inverter answered within a second.
  Bytes Exchange(const Bytes& request, bool byteByByte) {
    if (byteByByte) {
      // Every byte carries the same time, so the line sees no silence inside the frame.
      for (uint8_t b : request) line.FromTool(&b, 1, nowMs);
    } else {
      line.FromTool(request.data(), request.size(), nowMs);
    }
    nowMs += 1000;
    Bytes answer(300);
    // ToTool returns the number of bytes it wrote; cutting the buffer to that makes silence an
    // empty vector.
    answer.resize(line.ToTool(answer.data(), answer.size(), nowMs));
    return answer;
  }

  Inverter inverter;
  LineResponder line{inverter};
  uint64_t nowMs = 0;
};

struct SlaveCase {
  const char* what;
  Bytes request;
  Bytes answer;
};

TEST_F(SimModbusSlave, AnswersAsAModbusSlave) {
  const SlaveCase cases[] = {
      {"read holding 0-9",
       {0x01, 0x03, 0x00, 0x00, 0x00, 0x0A, 0xC5, 0xCD},
       {0x01, 0x03, 0x14, 0x00, 0x10, 0x01, 0x11, 0x02, 0x12, 0x03, 0x13, 0x04, 0x14,
        0x05, 0x15, 0x06, 0x16, 0x07, 0x17, 0x08, 0x18, 0x09, 0x19, 0xD4, 0x2C}},
      {"read input 3",
       {0x01, 0x04, 0x00, 0x03, 0x00, 0x01, 0xC1, 0xCA},
       {0x01, 0x04, 0x02, 0x0D, 0xAC, 0xBD, 0xDD}},
      {"write holding 34 echoes the request",
       {0x01, 0x06, 0x00, 0x22, 0x00, 0x01, 0xE8, 0x00},
       {0x01, 0x06, 0x00, 0x22, 0x00, 0x01, 0xE8, 0x00}},
      {"unknown function of fixed length",
       {0x01, 0x05, 0x00, 0x00, 0xFF, 0x00, 0x8C, 0x3A},
       {0x01, 0x85, 0x01, 0x83, 0x50}},
      {"unknown function of its own length",
       {0x01, 0x10, 0x00, 0x22, 0x00, 0x01, 0x02, 0x00, 0x05, 0x60, 0xD1},
       {0x01, 0x90, 0x01, 0x8D, 0xC0}},
      {"input registers beyond the bank",
       {0x01, 0x04, 0x01, 0xF4, 0x00, 0x14, 0xB0, 0x0B},
       {0x01, 0x84, 0x02, 0xC2, 0xC1}},
      {"more than 125 registers",
       {0x01, 0x03, 0x00, 0x00, 0x00, 0x7E, 0xC5, 0xEA},
       {0x01, 0x83, 0x03, 0x01, 0x31}},
      {"another slave's request", {0x02, 0x03, 0x00, 0x00, 0x00, 0x01, 0x84, 0x39}, {}},
      {"corrupted CRC", {0x01, 0x03, 0x00, 0x00, 0x00, 0x0A, 0xC5, 0xCE}, {}},
      {"broadcast read", {0x00, 0x03, 0x00, 0x00, 0x00, 0x0A, 0xC4, 0x1C}, {}},
  };
  // The second pass runs on the same line, so a request that was ignored in the first must not
  // spoil the ones after it.
  for (const bool byteByByte : {false, true}) {
    for (const SlaveCase& c : cases) {
      EXPECT_EQ(Exchange(c.request, byteByByte), c.answer)
          << c.what << (byteByByte ? ", a byte at a time" : ", in one block");
    }
  }
  EXPECT_EQ(inverter.holding[34], 1);
}

TEST_F(SimModbusSlave, BroadcastWriteIsAppliedWithoutAnswer) {
  EXPECT_EQ(Exchange({0x00, 0x06, 0x00, 0x22, 0x00, 0x07, 0x69, 0xD3}, false), Bytes{});
  EXPECT_EQ(inverter.holding[34], 7);
}

TEST_F(SimModbusSlave, HooksSeeReadsAndMayRefuseWrites) {
  std::vector<uint16_t> seen;
  inverter.beforeRead.push_back([&](uint8_t function, uint16_t start, uint16_t count) {
    seen = {function, start, count};
    inverter.Set(Bank::Input, 3, 3611);  // a live value refreshed for this very read
  });
  // A nonzero return becomes the exception code of the answer; 0 lets the write through.
  inverter.writeCheck.push_back([](uint16_t reg, uint16_t value) -> uint8_t {
    return reg == 34 && value > 1 ? kIllegalValue : 0;
  });
  std::vector<uint16_t> written;
  inverter.afterWrite.push_back([&](uint16_t reg, uint16_t value) { written = {reg, value}; });

  // 3611 = 0x0E1B.
  const Bytes answer = Exchange({0x01, 0x04, 0x00, 0x03, 0x00, 0x01, 0xC1, 0xCA}, false);
  // Address, function, byte count, two data bytes and two CRC bytes make 7. The assertion stops
  // the test before a shorter answer is indexed.
  ASSERT_EQ(answer.size(), 7u);
  EXPECT_EQ(answer[3], 0x0E);
  EXPECT_EQ(answer[4], 0x1B);
  EXPECT_EQ(seen, (std::vector<uint16_t>{4, 3, 1}));

  // Writing 7 to register 34 is refused with exception 3 and nothing changes.
  EXPECT_EQ(Exchange({0x01, 0x06, 0x00, 0x22, 0x00, 0x07, 0x68, 0x02}, false),
            (Bytes{0x01, 0x86, 0x03, 0x02, 0x61}));
  EXPECT_EQ(inverter.holding[34], 0);
  // afterWrite runs only for a write that was accepted, so the refused one leaves no trace here.
  EXPECT_TRUE(written.empty());
  Exchange({0x01, 0x06, 0x00, 0x22, 0x00, 0x01, 0xE8, 0x00}, false);
  EXPECT_EQ(written, (std::vector<uint16_t>{34, 1}));
}

TEST_F(SimModbusSlave, AnswersFollowTheSlaveAddress) {
  // The address changes after the line was built, so it has to be looked up for each request.
  inverter.address = 2;
  EXPECT_EQ(Exchange({0x01, 0x04, 0x00, 0x03, 0x00, 0x01, 0xC1, 0xCA}, false), Bytes{});
  EXPECT_EQ(Exchange({0x02, 0x03, 0x00, 0x00, 0x00, 0x01, 0x84, 0x39}, false).size(), 7u);
}

}  // namespace
}  // namespace pel::sim
