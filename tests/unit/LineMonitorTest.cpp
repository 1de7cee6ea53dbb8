// The line monitor's pieces: the one-line decoding of a frame, the ring of
// the last frames and the line format the window, the trace and a saved file
// share.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "link/FrameDecoder.h"
#include "link/FrameRing.h"
#include "link/LineInstruments.h"
#include "support/BitwiseCrc.h"

namespace pel {
namespace {

using Bytes = std::vector<uint8_t>;

// Takes the frame by value and moves it on, so a named vector passed in stays without its checksum
// and can be used again.
Bytes WithCrc(Bytes b) {
  return test::WithBitwiseCrc(std::move(b));
}

Bytes Text(const std::string& s) {
  return Bytes(s.begin(), s.end());
}

Bytes Concat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Builds slave 1's answer to a function 3 read, with data bytes counting up from 0. The byte count
// is two per register: 45 registers give 90 data bytes, and with three bytes of head and two of
// CRC a frame of 95. Keep registers at 127 or less: from 128 on the count no longer fits its byte,
// and the byte-sized index could never reach the loop's end.
Bytes ReadAnswer(uint8_t registers) {
  Bytes b = {1, 3, static_cast<uint8_t>(2 * registers)};
  for (uint8_t i = 0; i < 2 * registers; ++i) b.push_back(i);
  return WithCrc(b);
}

// The direction belongs to the input because the same eight bytes read as a write request when
// sent and as its echo when received.
struct DecodeCase {
  const char* what;
  FrameDirection direction;
  Bytes bytes;
  std::string decoding;
};

constexpr FrameDirection TX = FrameDirection::Sent;
constexpr FrameDirection RX = FrameDirection::Received;

TEST(FrameDecoder, DecodesEveryKindOfFrameOnTheLine) {
  const Bytes goodWrite = {0x01, 0x06, 0x00, 0x22, 0x00, 0x01, 0xE8, 0x00};  // the codec's example
  Bytes badCrc = goodWrite;
  // Flips one bit in the last byte, which belongs to the CRC, so length, slave and function stay
  // valid and only the checksum can be at fault.
  badCrc[7] ^= 0x01;
  const Bytes answer = ReadAnswer(45);
  // The first 40 of 95 bytes. The head still announces 90 data bytes, so the frame has to be
  // reported by its length and not as a bad CRC.
  const Bytes torn(answer.begin(), answer.begin() + 40);
  Bytes answerBadCrc = answer;
  // Byte 50 lies among the data, which fill bytes 3 to 92. The length still fits, so the damage
  // shows only through the CRC.
  answerBadCrc[50] ^= 0x10;
  const std::vector<DecodeCase> cases = {
      {"read request",
       TX,
       {0x01, 0x03, 0x00, 0x00, 0x00, 0x0A, 0xC5, 0xCD},
       "slave 1 read holding 0 count 10"},
      {"input read", TX, WithCrc({0x02, 0x04, 0x00, 0x2D, 0x00, 0x2D}),
       "slave 2 read input 45 count 45"},
      {"write request", TX, goodWrite, "slave 1 write 34 = 1"},
      {"write echo", RX, goodWrite, "slave 1 write 34 = 1 (echo)"},
      {"request with CRC bad", TX, badCrc, "CRC bad"},
      {"read answer", RX, answer, "slave 1 read holding answer, 45 registers"},
      {"answer with CRC bad", RX, answerBadCrc, "CRC bad"},
      {"torn answer", RX, torn, "length wrong"},
      {"answer and more", RX, Concat(answer, {0x00}), "length wrong"},
      {"exception", RX, WithCrc({0x01, 0x83, 0x02}), "slave 1 read holding: exception 2"},
      {"exception with CRC bad", RX, {0x01, 0x83, 0x02, 0x00, 0x00}, "CRC bad"},
      {"hex loader prepare", TX, {0x0A, 0x00, 0x46, 0x00, 0x50}, "hex loader 'F'"},
      {"hex loader ack", RX, {0x0A, 0x00, 0x4F, 0x00, 0x59}, "hex loader 'O' acknowledged"},
      {"hex loader block", TX,
       [] {
         // The length byte 130 covers the two number bytes and 128 data bytes; 0x01, 0x02 is block
         // 258, high byte first. Resizing to 133 adds the data, and the sum of all bytes so far,
         // 2387 or 0x0953, goes behind them as 0x09, 0x53.
         Bytes b = {0x0A, 130, 'D', 0x01, 0x02};
         b.resize(133, 0x11);
         uint32_t sum = 0;
         for (uint8_t x : b) sum += x;
         b.push_back(static_cast<uint8_t>(sum >> 8 & 0xFF));
         b.push_back(static_cast<uint8_t>(sum & 0xFF));
         return b;
       }(),
       "hex loader 'D' block 258"},
      {"bin loader erase", TX, {0x03, 0x20, 0x20}, "bin loader 0x20"},
      {"bin loader ready", RX, {0x03, 0x40, 0x40}, "bin loader 0x40 ready"},
      {"bin loader ack", RX, {0x00, 0xCC}, "bin loader acknowledged"},
      {"bin loader end", TX, {0xCC, 0x03, 0x25, 0x25}, "bin loader 0x25"},
      {"bin loader block",
       TX,
       {0xCC, 0x05, 0x27, 0x24, 0x01, 0x02},
       "bin loader 0x24 block, 2 bytes"},
      {"srec loader hello", TX, {0x41}, "srec loader 'A'"},
      {"srec loader release", RX, {0x11}, "srec loader 0x11"},
      {"srec loader error", RX, {0x07}, "srec loader 0x07 error"},
      {"srec loader header",
       TX,
       {0, 0, 0, 0, 0x00, 0x00, 0x84, 0x00},
       "srec loader header, 33792 bytes"},
      {"loader wake-up text", TX, Text("?#acex"), "loader wake-up ?#acex"},
      {"service read serial", TX, Text("?#~2S~#?"), "service read serial"},
      {"service write model 1", TX, Concat(Text("?#~3k~l"), {0x12, 0x34, 0xED, 0xCB, '#', '?'}),
       "service write model word 1"},
      {"service acknowledgement", RX, Text("?#~3a~O#?"), "service answer, acknowledged"},
      {"noise", RX, {0xFF, 0xFF, 0xFF}, "3 bytes"},
  };
  for (const DecodeCase& c : cases)
    EXPECT_EQ(DecodeFrame(c.direction, c.bytes.data(), c.bytes.size()), c.decoding) << c.what;
}

// Leaves the sequence number unset, so the numbers the ring tests read back are those the ring
// gave out on Append.
FrameRecord Record(int64_t ms, FrameDirection direction, Bytes bytes, std::string decoding = "x") {
  FrameRecord r;
  r.ms = ms;
  r.direction = direction;
  r.bytes = std::move(bytes);
  r.decoding = std::move(decoding);
  return r;
}

TEST(FrameRing, LineShowsTimeDirectionLengthBytesAndDecoding) {
  // Time and length are right-aligned so that lines stand in columns. With no bytes, the gaps on
  // both sides of the byte column remain, hence the four blanks before "empty".
  EXPECT_EQ(FormatFrameLine(Record(1234, TX, {0x01, 0x03, 0xAB}, "slave 1")),
            "    1234 ms  TX   3  01 03 AB  slave 1");
  EXPECT_EQ(FormatFrameLine(Record(0, RX, {}, "empty")), "       0 ms  RX   0    empty");
}

TEST(FrameRing, KeepsTheNewestAndTellsAViewerWhatItMissed) {
  FrameRing ring(3);
  // Five records go into a ring of three: 0 and 1 fall out, and index 0 is then the oldest one
  // held, with time 2 and sequence 2.
  for (int i = 0; i < 5; ++i) ring.Append(Record(i, TX, {static_cast<uint8_t>(i)}));
  ASSERT_EQ(ring.Size(), 3u);
  EXPECT_EQ(ring.At(0).ms, 2);
  EXPECT_EQ(ring.At(2).ms, 4);
  EXPECT_EQ(ring.At(0).sequence, 2u);
  EXPECT_EQ(ring.NextSequence(), 5u);
  // A viewer that took up to sequence 0 starts again at the oldest held.
  EXPECT_EQ(ring.IndexOf(1), 0u);
  // Sequence 3 less the oldest held, 2, gives index 1.
  EXPECT_EQ(ring.IndexOf(3), 1u);
  // The next sequence number maps to the size, one past the last record, so a viewer that is up to
  // date finds nothing to copy.
  EXPECT_EQ(ring.IndexOf(5), 3u);
  ring.Clear();
  EXPECT_EQ(ring.Size(), 0u);
  ring.Append(Record(9, RX, {1}));
  EXPECT_EQ(ring.At(0).sequence, 5u) << "numbers go on after a clear";
}

TEST(LineInstruments, TimesFramesFromTheRunStartAndFeedsTheSink) {
  LineInstruments instruments(100);
  std::vector<std::string> lines;
  instruments.SetLineSink([&](const std::string& line) { lines.push_back(line); });
  const auto start = FrameObserver::Clock::now();
  instruments.MarkRunStart(start);
  const Bytes request = {0x01, 0x03, 0x00, 0x00, 0x00, 0x0A, 0xC5, 0xCD};
  instruments.OnFrame(TX, request.data(), request.size(), start + std::chrono::milliseconds(495));
  instruments.SetPaused(true);
  // Only the first three bytes are passed on, too few for an answer, which gives the traced line
  // its "length wrong".
  instruments.OnFrame(RX, request.data(), 3, start + std::chrono::milliseconds(990));
  ASSERT_EQ(instruments.Ring().Size(), 1u) << "paused, the monitor keeps nothing";
  EXPECT_EQ(instruments.Ring().At(0).ms, 495);
  ASSERT_EQ(lines.size(), 2u) << "the trace goes on while the monitor pauses";
  EXPECT_EQ(lines[0],
            "     495 ms  TX   8  01 03 00 00 00 0A C5 CD  slave 1 read holding 0 count 10");
  EXPECT_EQ(lines[1], "     990 ms  RX   3  01 03 00  length wrong");
}

}  // namespace
}  // namespace pel
