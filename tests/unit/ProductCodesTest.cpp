// The serial number and model code rules of the Product Set page, and the
// service frames of older inverters byte for byte.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "pages/ProductCodes.h"
#include "pages/ServiceFrames.h"

namespace pel {
namespace {

// Pins down how typed serial numbers and model codes become device values, how words read back
// become text, and which bytes the service frames hold. The ProductCodes tests are tables of
// entries with their results, where an empty optional means the entry is refused. The
// ServiceFrames tests share one FrameBuf between several builds or answers, so they also show that
// each builder sets the length anew.
TEST(ProductCodes, SerialPaddingAndCounter) {
  const struct {
    const char* entry;
    // With a counter, its digits fill the end of the ten characters and zeros the gap: "AB" and 7
    // give "AB00000007". Nine characters leave one place, so 7 fits and 10 is refused.
    std::optional<uint32_t> counter;  // counter mode
    std::optional<std::string> serial;
  } cases[] = {
      {"AB123", std::nullopt, "AB12300000"},
      {"ABCDEFGHIJ", std::nullopt, "ABCDEFGHIJ"},
      {"ABCDEFGHIJK", std::nullopt, std::nullopt},
      {"AB", 7, "AB00000007"},
      {"ABCDEFGHI", 7, "ABCDEFGHI7"},
      {"ABCDEFGHI", 10, std::nullopt},
      {"", 1234567890, "1234567890"},
  };
  for (const auto& c : cases) {
    const auto got = c.counter ? CounterSerial(c.entry, *c.counter) : PadSerial(c.entry);
    EXPECT_EQ(got, c.serial) << c.entry;
  }
}

TEST(ProductCodes, ModelDigitRule) {
  const struct {
    char c;
    // Codes from ':' to 'F' are taken as code minus 55. That gives 'A' = 10, but also ':' = 58 -
    // 55 = 3 and '@' = 9. Lower-case letters are refused.
    std::optional<uint8_t> value;
  } cases[] = {
      {'0', 0},  {'9', 9},  {'A', 10}, {'F', 15}, {':', 3},  {'@', 9},   {'G', {}},    {'a', {}},
      {'f', {}}, {'/', {}}, {' ', {}}, {')', {}}, {'Z', {}}, {'\0', {}}, {'\x7F', {}}, {'\xC3', {}},
  };
  for (const auto& c : cases) EXPECT_EQ(ModelDigit(c.c), c.value) << int(c.c);
}

TEST(ProductCodes, ModelEntriesGiveTheirWords) {
  const struct {
    const char* entry;
    bool valid;
    bool both;
    // Eight characters fill word1 only; sixteen fill word0 from the first half and word1 from the
    // second. In "P:U@M3S4" the digits 3, 9, 3, 4 make 0x3934.
    uint16_t word0, word1;
  } cases[] = {
      {"P1U2M3S4", true, false, 0, 0x1234},
      {"p1u2m3s4", true, false, 0, 0x1234},  // only even positions are read
      {"D1T2X3Y4P5U6M7S8", true, true, 0x1234, 0x5678},
      {"PAUBMCSF", true, false, 0, 0xABCF},
      {"P:U@M3S4", true, false, 0, 0x3934},
      {"P1U2M3SG", false, false, 0, 0},
      {"P1U2M3S4P1U2", false, false, 0, 0},  // 12 characters
      {"P1U2M3S", false, false, 0, 0},
      {"", false, false, 0, 0},
  };
  for (const auto& c : cases) {
    const auto got = ParseModelCode(c.entry);
    ASSERT_EQ(got.has_value(), c.valid) << c.entry;
    // A refused entry has no words to compare.
    if (!got) continue;
    EXPECT_EQ(got->both, c.both) << c.entry;
    if (c.both) {
      EXPECT_EQ(got->word[0], c.word0) << c.entry;
    }
    EXPECT_EQ(got->word[1], c.word1) << c.entry;
  }
}

TEST(ProductCodes, ReadBackTexts) {
  EXPECT_EQ(ModelReadBackText("P1U2M3S4", 0x1234), "P1U2M3S4");
  EXPECT_EQ(ModelReadBackText("p1u2m3s4", 0x1234), "P1U2M3S4");
  EXPECT_EQ(ModelReadBackText("PaUbMcSd", 0xABCD), "PAUBMCSD");
  // The first half of a 16-character code is taken from the entry, not compared.
  EXPECT_EQ(ModelReadBackText("xyzw0000P5U6M7S8", 0x5678), "xyzw0000P5U6M7S8");
  EXPECT_EQ(DeviceModelText(0x0012, 0x1234), "D1T2P1U2M3S4");
  // Only the low byte of the first word is shown: 0xFFAB gives the digits A and B.
  EXPECT_EQ(DeviceModelText(0xFFAB, 0xCDEF), "DATBPCUDMESF");
}

std::vector<uint8_t> Sent(const FrameBuf& f) {
  return {f.TxBuf(), f.TxBuf() + f.TxLen};
}
// Only for frames without zero bytes: a literal turned into a std::string ends at its first 0x00.
std::vector<uint8_t> Bytes(const std::string& s) {
  return {s.begin(), s.end()};
}

TEST(ServiceFrames, FramesByteForByte) {
  FrameBuf f;
  BuildWriteSerial(f, "AB12300000");
  EXPECT_EQ(Sent(f),
            (std::vector<uint8_t>{'?', '#', '~', '3', 'a', '~', 'b', 0x00, 0x00, 0xFF, 0xFF, 'A',
                                  'B', '1', '2', '3', '0', '0', '0', '0',  '0',  '#',  '?'}));
  BuildReadSerial(f);
  EXPECT_EQ(Sent(f), Bytes("?#~2S~#?"));
  BuildWriteModelWord(f, 0, 0x1234);
  // The word goes high byte first, followed by its complement: 0x1234, then 0xEDCB.
  EXPECT_EQ(Sent(f), (std::vector<uint8_t>{'?', '#', '~', '3', 'y', '~', 'z', 0x12, 0x34, 0xED,
                                           0xCB, '#', '?'}));
  BuildWriteModelWord(f, 1, 0x00FF);
  EXPECT_EQ(Sent(f), (std::vector<uint8_t>{'?', '#', '~', '3', 'k', '~', 'l', 0x00, 0xFF, 0xFF,
                                           0x00, '#', '?'}));
  BuildReadModel(f);
  EXPECT_EQ(Sent(f), Bytes("?#~2D~#?"));
}

TEST(ServiceFrames, AnswersAreReadAtTheirOffsets) {
  FrameBuf f;
  const std::string serialAnswer = "?#~2S~AB12300000#?";
  std::copy(serialAnswer.begin(), serialAnswer.end(), f.RxBuf());
  // The serial number is the ten characters from offset 6, after "?#~2S~".
  EXPECT_EQ(ServiceSerialAnswer(f), "AB12300000");
  EXPECT_FALSE(ServiceAcknowledged(f));

  const std::string ack = "?#~3a~OK#?";
  std::copy(ack.begin(), ack.end(), f.RxBuf());
  EXPECT_TRUE(ServiceAcknowledged(f));

  // The model word is read from bytes 21 and 22, high byte first.
  f.RxBuf()[21] = 0x56;
  f.RxBuf()[22] = 0x78;
  EXPECT_EQ(ServiceModelWordAnswer(f), 0x5678);
}

}  // namespace
}  // namespace pel
