// The relay's packets, both ways: the bytes each kind puts on the link
// (written out by hand from the packet layout), what a receiver takes,
// refuses or ignores, and the scrambling of image blocks.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "remote/RelayPacket.h"

namespace pel::relay {
namespace {

using Bytes = std::vector<uint8_t>;

// Takes just the first length bytes, so what lies behind them in the packet's buffer plays no part
// in a comparison.
Bytes Of(const Packet& p) {
  return Bytes(p.data(), p.data() + p.length);
}

TEST(RelayPacket, EachKindHasItsBytes) {
  struct Case {
    const char* name;
    Packet packet;
    Bytes expected;
  };
  // Byte 0 counts the whole packet, itself included: ten characters of text after five leading
  // bytes give 15, or 0x0F. Numbers of several bytes go high byte first, so 1013 travels as 0x03
  // 0xF5 and 1212 as 0x04 0xBC. The image header ends with the checksum and its complement: 0x12
  // and 0xED add up to 0xFF.
  const Case cases[] = {
      {"answer ok", Answer(true, 0x12, 0x34), {0x05, 0x00, 0x01, 0x12, 0x34}},
      {"answer refused", Answer(false, 0x00, 0x07), {0x05, 0x00, 0x00, 0x00, 0x07}},
      {"page", PagePacket(3), {0x05, 0x01, 0x03, 0x00, 0x00}},
      {"run state on", RunStatePacket(5, true), {0x05, 0x02, 0x05, 0x01, 0x00}},
      {"run state off", RunStatePacket(0, false), {0x05, 0x02, 0x00, 0x00, 0x00}},
      {"image header",
       ImageHeader(0x00012345, 0x12),
       {0x0B, 0x03, 0x04, 0x04, 0x01, 0x00, 0x01, 0x23, 0x45, 0x12, 0xED}},
      {"image end", ImageEnd(), {0x05, 0x03, 0x04, 0x05, 0x00}},
      {"control text",
       ControlText(2, 1013, "0123456789"),
       {0x0F, 0x05, 0x02, 0x03, 0xF5, '0', '1', '2', '3', '4', '5', '6', '7', '8', '9'}},
      {"empty control text", ControlText(0, 1212, ""), {0x05, 0x05, 0x00, 0x04, 0xBC}},
  };
  for (const Case& c : cases) EXPECT_EQ(Of(c.packet), c.expected) << c.name;
}

TEST(RelayPacket, ImageBlockIsScrambledByPositionAndOffset) {
  auto fw = std::make_unique<FwImage>();
  fw->FwImageSize = 3 * 128;
  // Steps of 7 taken modulo 256 repeat only after 256 bytes, so a block read from a neighbouring
  // place in the image would show up as wrong bytes.
  for (size_t i = 0; i < 3 * 128; ++i) fw->bytes[i] = static_cast<uint8_t>(i * 7 + 3);
  const Packet p = ImageBlock(*fw, 2);
  // Five leading bytes and 128 of image make 133, which is the 0x85 in byte 0.
  ASSERT_EQ(p.length, 133u);
  EXPECT_EQ(Bytes(p.data(), p.data() + 5), (Bytes{0x85, 0x04, 0x04, 0x00, 0x02}));
  // Byte k of block n travels as image[128 n + k] + k + 0x5A.
  for (size_t k = 0; k < 128; ++k) {
    // Block 2 starts at 2 * 128 = 256. For k = 0 the plain byte is 1795 modulo 256 = 3, and it
    // travels as 3 + 0 + 90 = 93.
    const uint8_t plain = static_cast<uint8_t>((256 + k) * 7 + 3);
    ASSERT_EQ(p.bytes[5 + k], static_cast<uint8_t>(plain + k + 90)) << k;
  }
  // A zero at position 0 is the offset itself; 0xA5 at position 1 wraps to 0.
  fw->bytes[0] = 0x00;
  // 0xA5 + 1 + 0x5A is 256, which does not fit a byte and leaves 0.
  fw->bytes[1] = 0xA5;
  const Packet first = ImageBlock(*fw, 0);
  EXPECT_EQ(first.bytes[5], 0x5A);
  EXPECT_EQ(first.bytes[6], 0x00);

  // The packet p goes back in whole, leading bytes included, with the block number given apart.
  // The target starts as zeros, so the bytes just before and after the block, 255 and 384, show
  // whether anything was written outside it.
  auto site = std::make_unique<FwImage>();
  UnscrambleBlock(p.data(), 2, *site);
  EXPECT_TRUE(
      std::equal(site->bytes.begin() + 256, site->bytes.begin() + 384, fw->bytes.begin() + 256));
  EXPECT_EQ(site->bytes[255], 0);
  EXPECT_EQ(site->bytes[384], 0);
}

TEST(RelayPacket, BlockNumberTakesBothBytes) {
  auto fw = std::make_unique<FwImage>();
  // Block 0x0123 is 291 and starts at byte 37248 of the image. A number above 255 is needed here,
  // since a smaller one would leave the high byte at 0 and hide a lost or swapped byte.
  const Packet p = ImageBlock(*fw, 0x0123);
  EXPECT_EQ(p.bytes[3], 0x01);
  EXPECT_EQ(p.bytes[4], 0x23);
  EXPECT_EQ(Word34(p.data()), 0x0123);
}

TEST(RelayPacket, ControlTextIsCutToFitOneRead) {
  const std::string longText(200, 'x');
  // A packet holds at most 150 bytes; less the five leading ones, 145 remain for text.
  const Packet p = ControlText(0, 1007, longText);
  EXPECT_EQ(p.length, 150u);
  EXPECT_EQ(p.bytes[0], 150);
  EXPECT_EQ(TextOf(p.data(), p.length), std::string(145, 'x'));
  // A character of two bytes across the limit is left out whole.
  const std::string wide = std::string(144, 'a') + "\xC3\xA4" + "b";
  const Packet q = ControlText(0, 1007, wide);
  // The two-byte character would take bytes 145 and 146 of the text. Cutting at 145 would leave
  // half of it, so the text stops at 144 and the packet is 144 + 5 = 149 long. The "b" behind it
  // must not move up into the free byte.
  EXPECT_EQ(q.length, 149u);
  EXPECT_EQ(TextOf(q.data(), q.length), std::string(144, 'a'));
  // 145 bytes exactly still go whole.
  EXPECT_EQ(ControlText(0, 1007, std::string(145, 'y')).length, 150u);
}

TEST(RelayPacket, ReceiversTakeWhatIsTheirs) {
  auto fw = std::make_unique<FwImage>();
  struct Case {
    const char* name;
    Packet packet;
    Toward receiver;
    PacketType type;
  };
  const Case cases[] = {
      {"page", PagePacket(1), Toward::Site, PacketType::Page},
      {"run state", RunStatePacket(1, true), Toward::Site, PacketType::RunState},
      {"image header", ImageHeader(1024, 7), Toward::Site, PacketType::ImageHeader},
      {"image end", ImageEnd(), Toward::Site, PacketType::ImageEnd},
      {"image block", ImageBlock(*fw, 4), Toward::Site, PacketType::ImageBlock},
      {"answer", Answer(true, 0, 0), Toward::Service, PacketType::Answer},
      {"control text", ControlText(0, 1009, "abc"), Toward::Service, PacketType::ControlText},
  };
  for (const Case& c : cases) {
    const Classified got = Classify(c.packet.data(), c.packet.length, c.receiver);
    // This must be an ASSERT: the row is read next, and it is relied on only after a Take.
    ASSERT_EQ(got.verdict, Verdict::Take) << c.name;
    EXPECT_EQ(got.row->type, c.type) << c.name;
    EXPECT_TRUE(c.packet.Is(c.type)) << c.name;
  }
  // A packet for the other side is none of this side's.
  EXPECT_EQ(Classify(PagePacket(1).data(), 5, Toward::Service).verdict, Verdict::Refuse);
  // The temporary packet lives until the end of the full expression, so the pointer from data()
  // stays valid during the call.
  EXPECT_EQ(Classify(Answer(true, 0, 0).data(), 5, Toward::Site).verdict, Verdict::Refuse);
  EXPECT_FALSE(ImageEnd().Is(PacketType::ImageHeader));
}

TEST(RelayPacket, SiteRefusesWhatItCannotTake) {
  struct Case {
    const char* name;
    Bytes message;
  };
  // These messages have a length byte that agrees with their size, so they count as packets and
  // are refused for their content. Messages whose length does not fit are ignored instead, as a
  // later test shows.
  const Case cases[] = {
      {"unknown kind", {0x05, 0x09, 0x00, 0x11, 0x22}},
      {"image packet of another byte 3", {0x05, 0x03, 0x04, 0x06, 0x00}},
      {"image end with byte 2 not 4", {0x05, 0x03, 0x02, 0x05, 0x00}},
      {"image header with byte 2 not 4",
       {0x0B, 0x03, 0x00, 0x04, 0x01, 0x00, 0x00, 0x04, 0x00, 0x12, 0xED}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Classify(c.message.data(), c.message.size(), Toward::Site).verdict, Verdict::Refuse)
        << c.name;
  }
  // A block of the right length, 0x85 = 133, and the right kind, 0x04, but with 3 in byte 2 where
  // ImageBlock writes 4.
  Bytes block(133, 0);
  block[0] = 0x85;
  block[1] = 0x04;
  block[2] = 0x03;
  EXPECT_EQ(Classify(block.data(), block.size(), Toward::Site).verdict, Verdict::Refuse);
}

TEST(RelayPacket, MessagesThatAreNoPacketAreIgnored) {
  // The joined message is 10 bytes long while its first byte says 5. It is dropped as a whole; the
  // first answer is not picked out of it.
  Bytes twoAnswers = Of(Answer(true, 0, 1));
  const Bytes second = Of(Answer(true, 0, 2));
  twoAnswers.insert(twoAnswers.end(), second.begin(), second.end());
  auto fw = std::make_unique<FwImage>();
  const Bytes block = Of(ImageBlock(*fw, 0));
  struct Case {
    const char* name;
    Bytes message;
    Toward receiver;
  };
  // Two lengths must fit: byte 0 must equal the size received, and that size must be the one of
  // the kind. The torn block fails the first, with 100 bytes where byte 0 says 133. The six-byte
  // answer fails the second, as its length byte is right but an answer has five. Login text fails
  // by its first letter: 'C' is 67, and nine bytes came.
  const Case cases[] = {
      {"empty", {}, Toward::Site},
      {"shorter than a header", {0x04, 0x01, 0x00, 0x00}, Toward::Site},
      {"length byte too small", {0x04, 0x01, 0x00, 0x00, 0x00}, Toward::Site},
      {"length byte too large", {0x06, 0x01, 0x00, 0x00, 0x00}, Toward::Site},
      {"two answers in one read", twoAnswers, Toward::Service},
      {"torn block", Bytes(block.begin(), block.begin() + 100), Toward::Site},
      {"image end where a header belongs", {0x05, 0x03, 0x04, 0x04, 0x01}, Toward::Site},
      {"header of the length of an end",
       {0x0B, 0x03, 0x04, 0x05, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
       Toward::Site},
      {"page packet with extra bytes", {0x07, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00}, Toward::Site},
      {"answer of six bytes", {0x06, 0x00, 0x01, 0x00, 0x00, 0x00}, Toward::Service},
      {"login text", {'C', 'O', 'D', 'E', '=', '1', '2', '3', '4'}, Toward::Site},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Classify(c.message.data(), c.message.size(), c.receiver).verdict, Verdict::Ignore)
        << c.name;
  }
}

TEST(RelayPacket, HeaderFieldsReadHighFirst) {
  // The size is chosen so that its byte order shows: it travels as 00 04 10 00, which read low
  // byte first would be 0x00100400.
  const Packet p = ImageHeader(0x00041000, 0xA7);
  const HeaderFields h = HeaderOf(p.data());
  EXPECT_EQ(h.size, 0x00041000u);
  EXPECT_EQ(h.checksum, 0xA7);
}

TEST(RelayPacket, ControlTextEndsAtATerminator) {
  // Byte 0 says 10, so five text bytes belong to the packet, but the text stops at the zero and
  // "cd" is dropped.
  const Bytes message = {0x0A, 0x05, 0x00, 0x03, 0xF5, 'a', 'b', 0x00, 'c', 'd'};
  EXPECT_EQ(TextOf(message.data(), message.size()), "ab");
}

}  // namespace
}  // namespace pel::relay
