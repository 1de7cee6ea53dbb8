// The port in front of an adapter that hears itself: it takes back exactly
// what was sent, however the bytes come in, and nothing when told no echo.
#include <gtest/gtest.h>

#include <vector>

#include "LineResponder.h"
#include "SimPort.h"
#include "link/EchoTakingPort.h"
#include "support/BitwiseCrc.h"
#include "support/ScriptedPort.h"

namespace pel {
namespace {

using Bytes = std::vector<uint8_t>;
using test::WithBitwiseCrc;

// Read holding 30 at address 1 and its answer (the address, 1); a write of
// holding 16, whose answer is the same bytes as the request.
const Bytes kRead30 = WithBitwiseCrc({0x01, 0x03, 0x00, 0x1E, 0x00, 0x01});
const Bytes kAnswer30 = WithBitwiseCrc({0x01, 0x03, 0x02, 0x00, 0x01});
const Bytes kWrite16 = WithBitwiseCrc({0x01, 0x06, 0x00, 0x10, 0x00, 0x05});

struct EchoLine {
  explicit EchoLine(uint32_t baud, bool lineEchoes) {
    line.SetBaud(baud);
    line.SetEcho(lineEchoes);
    inverter.Set(sim::Bank::Holding, 30, 1);
    PortFailure failure;
    port.Open("/dev/ttyS0", failure);
  }
  // Everything the port hands on within `ms`, read every millisecond.
  Bytes Collect(uint64_t ms) {
    Bytes all;
    for (uint64_t t = 0; t < ms; ++t) {
      clock.Advance(1);
      uint8_t buf[SerialPort::kMaxRead];
      const size_t n = port.ReadAvailable(buf, sizeof buf);
      all.insert(all.end(), buf, buf + n);
    }
    return all;
  }
  sim::Inverter inverter;
  sim::LineResponder line{inverter};
  sim::SimClock clock;
  sim::SimPort simPort{line, clock};
  EchoTakingPort port{simPort};
};

TEST(EchoTakingPort, TakesBackExactlyWhatWasSent) {
  struct Case {
    uint32_t baud;  // paced: the echo comes byte by byte over several reads
    bool lineEchoes;
    bool expected;
    Bytes request;
    Bytes handedOn;
  };
  Bytes echoAndAnswer = kRead30;
  echoAndAnswer.insert(echoAndAnswer.end(), kAnswer30.begin(), kAnswer30.end());
  Bytes writeTwice = kWrite16;
  writeTwice.insert(writeTwice.end(), kWrite16.begin(), kWrite16.end());
  const Case cases[] = {
      {0, true, true, kRead30, kAnswer30},
      {9600, true, true, kRead30, kAnswer30},
      // The answer of a write is its request: one copy is the echo, one the answer.
      {9600, true, true, kWrite16, kWrite16},
      // Without the option nothing is removed, whatever the line does.
      {0, true, false, kRead30, echoAndAnswer},
      {9600, true, false, kWrite16, writeTwice},
      {0, false, false, kWrite16, kWrite16},
  };
  for (const Case& c : cases) {
    EchoLine l(c.baud, c.lineEchoes);
    l.port.SetEchoExpected(c.expected);
    l.port.Write(c.request.data(), c.request.size());
    EXPECT_EQ(l.Collect(40), c.handedOn)
        << "baud " << c.baud << " echo " << c.lineEchoes << "/" << c.expected;
    EXPECT_EQ(l.port.EchoOutstanding(), 0u);
  }
}

TEST(EchoTakingPort, ABytePastTheEchoEndsItAndPassesOnUnchanged) {
  test::ScriptedPort inner;
  EchoTakingPort port(inner);
  port.SetEchoExpected(true);
  PortFailure failure;
  port.Open("/dev/ttyS0", failure);
  port.Write(kRead30.data(), kRead30.size());
  // Four bytes of the echo, then a garbled one: from there on, as it came.
  Bytes garbled(kRead30.begin(), kRead30.begin() + 4);
  garbled.push_back(0x55);
  garbled.insert(garbled.end(), kAnswer30.begin(), kAnswer30.end());
  inner.Queue(garbled);
  uint8_t buf[SerialPort::kMaxRead];
  const size_t n = port.ReadAvailable(buf, sizeof buf);
  Bytes expected = {0x55};
  expected.insert(expected.end(), kAnswer30.begin(), kAnswer30.end());
  EXPECT_EQ(Bytes(buf, buf + n), expected);
  EXPECT_EQ(port.EchoOutstanding(), 0u);
}

TEST(EchoTakingPort, AnEchoLeftOverIsForgottenOnReopen) {
  test::ScriptedPort inner;
  EchoTakingPort port(inner);
  port.SetEchoExpected(true);
  PortFailure failure;
  port.Open("/dev/ttyS0", failure);
  port.Write(kRead30.data(), kRead30.size());
  port.Close();
  port.Open("/dev/ttyS0", failure);
  // The old echo is not awaited from the new line: an answer that starts with
  // the same address byte passes whole.
  inner.Queue(kAnswer30);
  uint8_t buf[SerialPort::kMaxRead];
  EXPECT_EQ(Bytes(buf, buf + port.ReadAvailable(buf, sizeof buf)), kAnswer30);
}

}  // namespace
}  // namespace pel
