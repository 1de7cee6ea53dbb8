/*
 * Checks the frames sent to a firmware loader and the recognition of its short acknowledgements,
 * both on the same frame buffer. The build tests compare the bytes up to TxLen, or chosen
 * positions, with values written out by hand. The acknowledgement tests lay out the receive buffer
 * as a poll tick would and then look at two results: whether the answer was accepted, and where
 * RxStart was left. A nonzero RxStart asks the next tick to append behind an incomplete beginning,
 * while 0 starts afresh.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "firmware/LoaderFrames.h"

namespace pel {
namespace {

std::vector<uint8_t> Sent(const FrameBuf& f) {
  return {f.TxBuf(), f.TxBuf() + f.TxLen};
}

TEST(LoaderFrames, HexFramesCarryTheirSixteenBitSum) {
  FrameBuf f;
  BuildLoaderFrame(f, 'O', 0);
  EXPECT_EQ(Sent(f), (std::vector<uint8_t>{0x0A, 0x00, 0x4F, 0x00, 0x59}));  // the acknowledgement
  BuildLoaderFrame(f, 'F', 0);
  EXPECT_EQ(Sent(f), (std::vector<uint8_t>{0x0A, 0x00, 0x46, 0x00, 0x50}));
  // A data frame whose sum passes 0xFFFF: only its low 16 bits are sent.
  f.TxBuf()[3] = 0x00;
  // The payload is laid into the transmit buffer before the frame is built: two bytes at 3 and 4,
  // then 128 data bytes. Those 130 bytes with three of head and two of sum make the 135 expected
  // below.
  f.TxBuf()[4] = 0x07;
  std::fill(f.TxBuf() + 5, f.TxBuf() + 5 + 128, 0xFF);
  BuildLoaderFrame(f, 'D', 130);
  ASSERT_EQ(f.TxLen, 135);
  const uint32_t sum = 0x0A + 130 + 'D' + 0x07 + 128 * 0xFF;  // 0x8103
  EXPECT_EQ(f.TxBuf()[133], (sum >> 8) & 0xFF);
  EXPECT_EQ(f.TxBuf()[134], sum & 0xFF);
}

TEST(LoaderFrames, BinaryFramesAsTheLoaderExpectsThem) {
  FrameBuf f;
  BuildBinShortFrame(f, bincmd::kErase, nullptr, 0);
  EXPECT_EQ(Sent(f), (std::vector<uint8_t>{0x03, 0x20, 0x20}));
  BuildBinShortFrame(f, bincmd::kNext, nullptr, 0);
  EXPECT_EQ(Sent(f), (std::vector<uint8_t>{0x03, 0x23, 0x23}));
  BuildBinLongFrame(f, bincmd::kEnd, nullptr, 0);
  EXPECT_EQ(Sent(f), (std::vector<uint8_t>{0xCC, 0x03, 0x25, 0x25}));
  const uint8_t header[8] = {0, 0, 0, 0, 0x00, 0x00, 0x08, 0x01};  // 2049 bytes
  // The first byte counts the whole short frame, 3 + 8 = 11, and the second adds command and data:
  // 0x21 + 0x08 + 0x01 = 0x2A.
  BuildBinShortFrame(f, bincmd::kHeader, header, 8);
  EXPECT_EQ(Sent(f), (std::vector<uint8_t>{0x0B, 0x2A, 0x21, 0, 0, 0, 0, 0x00, 0x00, 0x08, 0x01}));
  std::vector<uint8_t> data(73, 0x02);
  BuildBinLongFrame(f, bincmd::kBlock, data.data(), 73);
  ASSERT_EQ(f.TxLen, 77);
  EXPECT_EQ(f.TxBuf()[0], 0xCC);
  // In a long frame the count leaves out the leading 0xCC: 3 + 73 = 76 in a frame of 77 bytes.
  EXPECT_EQ(f.TxBuf()[1], 76);
  EXPECT_EQ(f.TxBuf()[2], static_cast<uint8_t>(0x24 + 73 * 2));
  EXPECT_EQ(f.TxBuf()[3], 0x24);
  EXPECT_EQ(f.TxBuf()[76], 0x02);
}

struct AckCase {
  const char* what;
  std::vector<uint8_t> received;
  uint8_t start;  // RxStart the previous tick left (the bytes before it were kept)
  bool accepted;
  uint8_t keep;  // RxStart asked for the next tick
};

// Collects `received` as the poll cycle does: RxLen = start + new bytes, the
// ten bytes from the start filled with 0xFF first.
FrameBuf Collected(const AckCase& c) {
  // The fill must come before the copy, or it would wipe out received bytes. `received` also holds
  // the bytes kept from the tick before, so it is copied to position 0.
  FrameBuf f;
  std::fill(f.RxBuf() + c.start, f.RxBuf() + c.start + 10, 0xFF);
  std::copy(c.received.begin(), c.received.end(), f.RxBuf());
  f.RxLen = static_cast<uint8_t>(c.received.size());
  // Cleared before the check, so a value found afterwards was set by the check itself.
  f.RxStart = 0;
  return f;
}

// The answer must be exactly five bytes. A correct beginning is kept by its length, so two bytes
// leave RxStart at 2.
TEST(LoaderFrames, HexAcknowledgementWholeInPiecesAndNothingMore) {
  const AckCase cases[] = {
      {"whole", {0x0A, 0x00, 0x4F, 0x00, 0x59}, 0, true, 0},
      {"first two bytes", {0x0A, 0x00}, 0, false, 2},
      {"the rest after them", {0x0A, 0x00, 0x4F, 0x00, 0x59}, 2, true, 0},
      {"one byte", {0x0A}, 0, false, 1},
      {"one more byte behind it", {0x0A, 0x00, 0x4F, 0x00, 0x59, 0x00}, 0, false, 0},
      {"another command", {0x0A, 0x00, 0x4E, 0x00, 0x58}, 0, false, 0},
      {"a wrong beginning", {0x0B, 0x00}, 0, false, 0},
      {"nothing", {}, 0, false, 0},
  };
  for (const AckCase& c : cases) {
    SCOPED_TRACE(c.what);
    FrameBuf f = Collected(c);
    EXPECT_EQ(CheckLoaderAck(f), c.accepted);
    EXPECT_EQ(f.RxStart, c.keep);
  }
}

// Only the first two bytes decide here, so a readiness message that arrives in the same read does
// not spoil the acknowledgement.
TEST(LoaderFrames, BinaryAcknowledgementAndItsFirstByte) {
  const AckCase cases[] = {
      {"00 CC", {0x00, 0xCC}, 0, true, 0},
      {"00 CC with the readiness behind it", {0x00, 0xCC, 0x03, 0x40, 0x40}, 0, true, 0},
      {"a lone 00", {0x00}, 0, false, 1},
      {"CC after a kept 00", {0x00, 0xCC}, 1, true, 0},
      {"00 and something else", {0x00, 0xCD}, 0, false, 0},
      {"nothing", {}, 0, false, 0},
  };
  for (const AckCase& c : cases) {
    SCOPED_TRACE(c.what);
    FrameBuf f = Collected(c);
    EXPECT_EQ(CheckBinAck(f), c.accepted);
    EXPECT_EQ(f.RxStart, c.keep);
  }
}

}  // namespace
}  // namespace pel
