#include <gtest/gtest.h>

#include "link/LineTiming.h"

namespace pel {
namespace {

// At 9600 baud a byte takes 10 bits, 1.0417 ms; a frame ends with 3.5
// characters of silence. Figures worked out by hand, not from the code.
TEST(LineTiming, AnExchangeTakesItsBytesAndTwoGapsOnTheWire) {
  const struct {
    uint64_t request, answer;
    uint64_t micros;
  } cases[] = {
      {8, 95, 114584},  // 45 registers: 103 bytes 107.292 ms + 7 characters 7.292 ms
      {8, 7, 22917},    // one register: 15 bytes 15.625 ms + 7.292 ms
      {8, 8, 23959},    // a write and its echo
  };
  for (const auto& c : cases)
    EXPECT_NEAR(static_cast<double>(ExchangeMicros(c.request, c.answer)),
                static_cast<double>(c.micros), 2.0)
        << c.request << "+" << c.answer;
  EXPECT_EQ(WireMicros(96), 100000u);  // 960 bits
}

TEST(LineTiming, TheShortestPeriodCarriesTheLongestExchangeWithRoomToSpare) {
  // 114.6 ms and a quarter more is 143.2 ms: the next whole 10 ms.
  EXPECT_EQ(kShortestPollPeriodMs, 150u);
  EXPECT_GT(kShortestPollPeriodMs * 1000, kLongestExchangeMicros);
  EXPECT_EQ(ShortestPollPeriodMs(8000), 10u);
  EXPECT_EQ(ShortestPollPeriodMs(8001), 20u);
}

}  // namespace
}  // namespace pel
