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
  std::vector<uint8_t> request;  // the eight bytes left in TxBuf
  std::vector<uint8_t> bytes;    // what arrived
  bool accepted;
};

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
  std::fill(f.bytes.begin(), f.bytes.begin() + FrameBuf::kRxSize, 0xFF);
  std::copy(answer.begin(), answer.end(), f.RxBuf());
  std::copy(request.begin(), request.end(), f.TxBuf());
  f.RxLen = static_cast<uint8_t>(answer.size());
}

TEST(ModbusCodec, CheckAnswerAcceptsWholeAnswersToTheRequestOnly) {
  std::vector<uint8_t> big(3 + 148, 0);
  big[0] = 1;
  big[1] = 3;
  big[2] = 148;
  const std::vector<uint8_t> start = {0x01, 0x06, 0x00, 0x22, 0x00, 0x01, 0xE8, 0x00};
  const std::vector<uint8_t> readOne = Request(1, 3, 40, 1);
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

TEST(ModbusCodec, LateAnswerOfAnEarlierBlockIsNotTakenForTheNextOne) {
  const auto blockA = Request(1, 3, 0, 45);
  const auto blockB = Request(1, 3, 45, 45);
  const auto blockC = Request(1, 4, 0, 45);
  auto answer = [](uint8_t function, uint8_t fill) {
    std::vector<uint8_t> a = {1, function, 90};
    a.resize(93, fill);
    return WithCrc(a);
  };
  const auto answerA = answer(3, 0xA0);
  const auto answerB = answer(3, 0xB0);
  const auto answerC = answer(4, 0xC0);
  auto damaged = answerA;
  damaged[40] ^= 0x08;
  const auto exceptionA = WithCrc({1, 0x83, 2});
  struct Case {
    const char* what;
    std::vector<std::pair<std::vector<uint8_t>, std::vector<uint8_t>>> ticks;  // arrived, then sent
    std::vector<bool> accepted;  // per tick, of the request sent the tick before
  };
  const Case cases[] = {
      {"a clean line",
       {{{}, blockA}, {answerA, blockB}, {answerB, blockC}, {answerC, blockA}},
       {false, true, true, true}},
      {"every answer a period late, after a resend",
       {{{}, blockA}, {{}, blockA}, {answerA, blockB}, {answerA, blockB}, {answerB, blockC}},
       {false, false, true, false, true}},
      // Which of the two A requests was answered cannot be told from one
      // answer: before the line has shown that it answers within a tick, the
      // next block's answer is taken for the other A's.
      {"a lost answer at the start costs the next block one resend",
       {{{}, blockA}, {{}, blockA}, {answerA, blockB}, {answerB, blockB}, {answerB, blockC}},
       {false, false, true, false, true}},
      // Once a request sent once was answered within a tick, the copies
      // before a resend's answer were lost: no later block pays for them.
      {"a lost answer on a line that answers in time costs nothing more",
       {{{}, blockA},
        {answerA, blockB},
        {{}, blockB},
        {answerB, blockA},
        {answerA, blockB},
        {answerB, blockA}},
       {false, true, false, true, true, true}},
      {"a block given up on a line that answers in time does not hold up the next",
       {{{}, blockA},
        {answerA, blockB},
        {{}, blockB},
        {{}, blockB},
        {{}, blockA},
        {answerA, blockB}},
       {false, true, false, false, false, true}},
      {"a line that answers late stays careful after answering late once",
       {{{}, blockA},
        {{}, blockA},
        {answerA, blockB},
        {answerA, blockB},
        {answerB, blockA},
        {answerB, blockA},
        {answerA, blockB}},
       {false, false, true, false, true, false, true}},
      {"a block given up on whose answer comes later, same shape",
       {{{}, blockA}, {{}, blockA}, {{}, blockB}, {answerA, blockB}, {answerB, blockC}},
       {false, false, false, false, true}},
      // All its bytes came, so it was answered: only its own resend is lost.
      {"a damaged answer costs no more than its resend",
       {{{}, blockA}, {damaged, blockA}, {answerA, blockB}, {answerB, blockC}},
       {false, false, true, true}},
      {"an exception answers its request",
       {{{}, blockA}, {exceptionA, blockA}, {answerA, blockB}, {answerB, blockC}},
       {false, false, true, true}},
      {"a torn answer proves nothing",
       {{{}, blockA},
        {std::vector<uint8_t>(answerA.begin(), answerA.begin() + 30), blockA},
        {answerA, blockB},
        {answerB, blockB},
        {answerB, blockC}},
       {false, false, true, false, true}},
      {"a request given up on long ago no longer counts",
       {{{}, blockA}, {{}, blockB}, {{}, blockB}, {{}, blockB}, {answerB, blockC}},
       {false, false, false, false, true}},
  };
  for (const Case& c : cases) {
    FrameBuf f;
    std::vector<uint8_t> latest(8, 0);
    for (size_t t = 0; t < c.ticks.size(); ++t) {
      BeginTick(f);
      Put(f, latest, c.ticks[t].first);
      SettleAnswer(f);
      EXPECT_EQ(CheckAnswer(f), c.accepted[t]) << c.what << ", tick " << t;
      latest = c.ticks[t].second;
      std::copy(latest.begin(), latest.end(), f.TxBuf());
      f.TxLen = 8;
      NoteSent(f);
    }
  }
}

}  // namespace
}  // namespace pel
