// Several simulated units on one line, and the adapter's echo: who answers,
// with which identity, and where the echo stands among the bytes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MultiDropLine.h"
#include "support/BitwiseCrc.h"

namespace pel::sim {
namespace {

using Bytes = std::vector<uint8_t>;
using test::WithBitwiseCrc;

// Read holding registers 23..27 (the serial number) at `address`.
Bytes ReadSerial(uint8_t address) {
  return WithBitwiseCrc({address, 0x03, 0x00, 0x17, 0x00, 0x05});
}
// Its answer: 10 characters, two per register.
Bytes SerialAnswer(uint8_t address, const std::string& serial) {
  Bytes b = {address, 0x03, 0x0A};
  b.insert(b.end(), serial.begin(), serial.end());
  return WithBitwiseCrc(b);
}

Bytes Exchange(MultiDropLine& line, const Bytes& request, uint64_t atMs, uint64_t readAtMs) {
  line.FromTool(request.data(), request.size(), atMs);
  Bytes got(512);
  got.resize(line.ToTool(got.data(), got.size(), readAtMs));
  return got;
}

TEST(SimMultiDropLine, OnlyTheAddressedUnitAnswersWithItsOwnIdentity) {
  MultiDropLine line(SimulatorOptions{}, {1, 7, 42}, false);
  struct Case {
    uint8_t address;
    Bytes answer;
  };
  const Case cases[] = {
      {1, SerialAnswer(1, "PS24A10037")},  // the first keeps the factory's serial
      {7, SerialAnswer(7, "PS24A20007")},
      {42, SerialAnswer(42, "PS24A20042")},
      {9, {}},  // nobody there
  };
  uint64_t t = 0;
  for (const Case& c : cases) {
    EXPECT_EQ(Exchange(line, ReadSerial(c.address), t, t + 50), c.answer)
        << "address " << int(c.address);
    t += 100;
  }
}

TEST(SimMultiDropLine, EachUnitKeepsItsOwnRegisters) {
  MultiDropLine line(SimulatorOptions{}, {1, 7}, false);
  // Write 1234 to holding 17 at unit 7; unit 1 keeps its value.
  const Bytes write = WithBitwiseCrc({7, 0x06, 0x00, 0x11, 0x04, 0xD2});
  EXPECT_EQ(Exchange(line, write, 0, 50), write);
  EXPECT_EQ(line.Unit(1).inverter().holding[17], 1234);
  EXPECT_EQ(line.Unit(0).inverter().holding[17], 1500);
  // Holding 30 is each unit's own address.
  EXPECT_EQ(line.Unit(0).inverter().holding[30], 1);
  EXPECT_EQ(line.Unit(1).inverter().holding[30], 7);
}

TEST(SimMultiDropLine, EchoComesFirstThenTheAnswerAndOnlyOnce) {
  struct Case {
    uint32_t baud;
    uint8_t address;
    const char* what;
  };
  const Case cases[] = {
      {0, 7, "unpaced, a later unit answers"},
      {9600, 7, "paced, a later unit answers"},
      {9600, 1, "paced, the echoing unit answers"},
  };
  for (const Case& c : cases) {
    SimulatorOptions options;
    options.baud = c.baud;
    MultiDropLine line(options, {1, 7}, true);
    const Bytes request = ReadSerial(c.address);
    Bytes expected = request;
    const Bytes answer = SerialAnswer(c.address, c.address == 1 ? "PS24A10037" : "PS24A20007");
    expected.insert(expected.end(), answer.begin(), answer.end());
    line.FromTool(request.data(), request.size(), 0);
    Bytes all;
    for (uint64_t ms = 0; ms <= 60; ++ms) {
      uint8_t buf[64];
      const size_t n = line.ToTool(buf, sizeof buf, ms);
      all.insert(all.end(), buf, buf + n);
      // Paced, the echo of the last request byte is not heard before it was sent.
      if (c.baud != 0 && ms < 8) {
        EXPECT_LT(all.size(), request.size()) << c.what;
      }
    }
    EXPECT_EQ(all, expected) << c.what;
  }
}

TEST(SimMultiDropLine, EchoStaysWhenTheInverterIsSilent) {
  // The echo is the adapter's: a unit that does not answer leaves it.
  MultiDropLine line(SimulatorOptions{}, {1}, true);
  const Bytes request = ReadSerial(9);
  EXPECT_EQ(Exchange(line, request, 0, 50), request);
}

}  // namespace
}  // namespace pel::sim
