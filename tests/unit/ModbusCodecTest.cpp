/*
 * Checks the Modbus codec against fixed byte sequences: request frames are compared byte for byte,
 * and answers are judged against the request still held in TxBuf. Put lays both into a FrameBuf
 * the way CheckAnswer reads them, while Request and WithCrc build the two sides of a case.
 */
#include <gtest/gtest.h>

#include <vector>

#include "link/ModbusCodec.h"

namespace pel {
namespace {

struct RequestCase {
  uint8_t address, function;
  // Both go out high byte first, so reg 34 becomes 00 22. For function 3, value is the number of
  // registers to read.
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
  std::vector<uint8_t> request;  // the eight bytes left in TxBuf
  std::vector<uint8_t> bytes;    // what arrived
  bool accepted;
};

// Appends the upper half first, so the accepted read answer depends on Crc16 returning its value
// in wire order.
std::vector<uint8_t> WithCrc(std::vector<uint8_t> b) {
  const uint16_t crc = Crc16(b.data(), b.size());
  b.push_back(static_cast<uint8_t>(crc >> 8));
  b.push_back(static_cast<uint8_t>(crc & 0xFF));
  return b;
}

std::vector<uint8_t> Request(uint8_t address, uint8_t function, uint16_t reg, uint16_t value) {
  FrameBuf f;
  BuildRequest(f, address, function, reg, value);
  return {f.TxBuf(), f.TxBuf() + 8};
}

void Put(FrameBuf& f, const std::vector<uint8_t>& request, const std::vector<uint8_t>& answer) {
  // Known filler behind a short answer keeps stale bytes from completing it; RxLen alone says how
  // much arrived.
  std::fill(f.bytes.begin(), f.bytes.begin() + FrameBuf::kRxSize, 0xFF);
  std::copy(answer.begin(), answer.end(), f.RxBuf());
  std::copy(request.begin(), request.end(), f.TxBuf());
  // RxLen holds eight bits, so a case's answer must stay within 255 bytes.
  f.RxLen = static_cast<uint8_t>(answer.size());
}

TEST(ModbusCodec, CheckAnswerAcceptsWholeAnswersToTheRequestOnly) {
  // 74 registers make 148 data bytes, so count and CRC both agree with the request and only the
  // size is left to refuse.
  std::vector<uint8_t> big(3 + 148, 0);
  big[0] = 1;
  big[1] = 3;
  big[2] = 148;
  const std::vector<uint8_t> start = {0x01, 0x06, 0x00, 0x22, 0x00, 0x01, 0xE8, 0x00};
  const std::vector<uint8_t> readOne = Request(1, 3, 40, 1);
  // Most refused answers carry a valid CRC, so the refusal has to come from comparing address,
  // function or byte count with the request. One register, for example, calls for 3 + 2 + 2 = 7
  // bytes.
  const AnswerCase cases[] = {
      {"write echo", start, start, true},
      {"write echo, last byte changed",
       start,
       {0x01, 0x06, 0x00, 0x22, 0x00, 0x01, 0xE8, 0x01},
       false},
      {"echo of another write", Request(1, 6, 34, 2), start, false},
      {"exception answer", readOne, WithCrc({0x01, 0x83, 0x02}), false},
      {"byte count 148", Request(1, 3, 0, 74), WithCrc(big), false},
      {"read answer", readOne, WithCrc({0x01, 0x03, 0x02, 0x12, 0x34}), true},
      {"other slave address", Request(1, 4, 0, 1), WithCrc({0x07, 0x04, 0x02, 0x00, 0x01}), false},
      {"holding registers for an input read", Request(1, 4, 0, 1),
       WithCrc({0x01, 0x03, 0x02, 0x00, 0x01}), false},
      {"fewer registers than asked for", Request(1, 3, 0, 2), WithCrc({0x01, 0x03, 0x02, 0, 1}),
       false},
      {"more registers than asked for", readOne, WithCrc({0x01, 0x03, 0x04, 0, 1, 0, 2}), false},
      {"answer cut short", readOne, {0x01, 0x03, 0x02, 0x12}, false},
      {"nothing received", readOne, {}, false},
  };
  for (const AnswerCase& c : cases) {
    FrameBuf f;
    Put(f, c.request, c.bytes);
    EXPECT_EQ(CheckAnswer(f), c.accepted) << c.what;
  }
}

}  // namespace
}  // namespace pel
