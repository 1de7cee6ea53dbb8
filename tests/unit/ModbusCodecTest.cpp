#include <gtest/gtest.h>

#include <vector>

#include "link/ModbusCodec.h"

namespace pel {
namespace {

struct RequestCase {
  uint8_t address, function;
  uint16_t reg, value;
  std::vector<uint8_t> bytes;
};

TEST(ModbusCodec, BuildRequestLeavesTheDocumentedFrames) {
  const RequestCase cases[] = {
      {1, 3, 0, 10, {0x01, 0x03, 0x00, 0x00, 0x00, 0x0A, 0xC5, 0xCD}},
      {1, 6, 34, 1, {0x01, 0x06, 0x00, 0x22, 0x00, 0x01, 0xE8, 0x00}},
      {0x11, 3, 0x006B, 3, {0x11, 0x03, 0x00, 0x6B, 0x00, 0x03, 0x76, 0x87}},
  };
  for (const RequestCase& c : cases) {
    FrameBuf f;
    BuildRequest(f, c.address, c.function, c.reg, c.value);
    EXPECT_EQ(f.TxLen, 8);
    EXPECT_EQ(std::vector<uint8_t>(f.TxBuf(), f.TxBuf() + 8), c.bytes);
  }
}

struct AnswerCase {
  const char* what;
  std::vector<uint8_t> bytes;
  bool accepted;
};

std::vector<uint8_t> WithCrc(std::vector<uint8_t> b) {
  const uint16_t crc = Crc16(b.data(), b.size());
  b.push_back(static_cast<uint8_t>(crc >> 8));
  b.push_back(static_cast<uint8_t>(crc & 0xFF));
  return b;
}

TEST(ModbusCodec, CheckAnswerAcceptsWholeAnswersOnly) {
  std::vector<uint8_t> big(3 + 148, 0);
  big[0] = 1;
  big[1] = 3;
  big[2] = 148;
  const AnswerCase cases[] = {
      {"write echo", {0x01, 0x06, 0x00, 0x22, 0x00, 0x01, 0xE8, 0x00}, true},
      {"write echo, last byte changed", {0x01, 0x06, 0x00, 0x22, 0x00, 0x01, 0xE8, 0x01}, false},
      {"exception answer", WithCrc({0x01, 0x83, 0x02}), false},
      {"byte count 148", WithCrc(big), false},
      {"read answer", WithCrc({0x01, 0x03, 0x02, 0x12, 0x34}), true},
      {"other slave address", WithCrc({0x07, 0x04, 0x02, 0x00, 0x01}), true},
      {"answer cut short", {0x01, 0x03, 0x02, 0x12}, false},
      {"nothing received", {}, false},
  };
  for (const AnswerCase& c : cases) {
    FrameBuf f;
    std::fill(f.bytes.begin(), f.bytes.begin() + FrameBuf::kRxSize, 0xFF);
    std::copy(c.bytes.begin(), c.bytes.end(), f.RxBuf());
    EXPECT_EQ(CheckAnswer(f), c.accepted) << c.what;
  }
}

}  // namespace
}  // namespace pel
