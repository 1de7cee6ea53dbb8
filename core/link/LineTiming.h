#pragma once
// How long an exchange takes on the line at 9600 baud, 8N1 (ten bits a
// byte), and so the shortest poll period that can carry a page's exchanges:
// a tick must not send the next request while the answer to the one before
// is still on the wire, or every later answer arrives cut in two and the
// inverter goes on answering stale requests after the run has ended.

#include <cstdint>

namespace pel {

constexpr uint32_t kLineBaud = 9600;
constexpr uint32_t kBitsPerByte = 10;

// Microseconds that `bytes` take on the wire.
constexpr uint64_t WireMicros(uint64_t bytes, uint32_t baud = kLineBaud) {
  return (bytes * kBitsPerByte * 1'000'000 + baud - 1) / baud;
}

// The 3.5 characters of silence that end a frame.
constexpr uint64_t FrameGapMicros(uint32_t baud = kLineBaud) {
  return (35 * kBitsPerByte * 100'000 + baud - 1) / baud;
}

// One request and its answer, each followed by the 3.5 characters of
// silence that end a frame.
constexpr uint64_t ExchangeMicros(uint64_t requestBytes, uint64_t answerBytes,
                                  uint32_t baud = kLineBaud) {
  return WireMicros(requestBytes + answerBytes, baud) + WireMicros(7, baud);
}

// Whole milliseconds, rounded up: what a ticker can wait.
constexpr uint32_t CeilMs(uint64_t micros) {
  return static_cast<uint32_t>((micros + 999) / 1000);
}

// The longest exchange any page makes under the user's period: a read of 45
// registers (an eight-byte request, an answer of 5 + 90 bytes), which Device
// Info, Read CMD, Auto Test's identity, the snapshot and the record form all
// make. The firmware loaders and the service frames are shorter or paced by
// their own periods.
constexpr uint64_t kLongestExchangeMicros = ExchangeMicros(8, 5 + 2 * 45);

// The shortest period that carries it: a quarter more for the inverter's
// own turnaround and the ticker's jitter, rounded up to 10 ms. 150 ms at
// 9600 baud.
constexpr uint32_t ShortestPollPeriodMs(uint64_t exchangeMicros = kLongestExchangeMicros) {
  const uint64_t withMargin = exchangeMicros * 5 / 4;
  return static_cast<uint32_t>((withMargin + 9'999) / 10'000 * 10);
}
constexpr uint32_t kShortestPollPeriodMs = ShortestPollPeriodMs();
constexpr uint32_t kLongestPollPeriodMs = 60000;

}  // namespace pel
