// The login text and the address fields of the remote link.

#include <gtest/gtest.h>

#include <string>

#include "remote/LinkLogin.h"

namespace pel {
namespace {

// Short codes are filled with blanks on the left, not zeros. Longer ones are not cut, so 123456
// makes a text two characters longer than usual.
TEST(LinkLogin, CodeIsPaddedToFourPlaces) {
  EXPECT_EQ(LinkLoginText(1234), "CODE=1234");
  EXPECT_EQ(LinkLoginText(42), "CODE=  42");
  EXPECT_EQ(LinkLoginText(0), "CODE=   0");
  EXPECT_EQ(LinkLoginText(123456), "CODE=123456");
}

// Leading blanks and tabs are skipped and reading ends at the first character that is no digit, so
// "5 0" gives 5. Valid ports run from 1 to 9998. An overlong number comes out as 100000, out of
// range, instead of wrapping round to a port that looks valid.
TEST(LinkLogin, PortFieldIsReadDigitByDigit) {
  struct Case {
    const char* text;
    uint32_t port;
    bool valid;
  };
  const Case cases[] = {
      {"5000", 5000, true},   {" 502 ", 502, true},
      {"\t502\t", 502, true}, {"1", 1, true},
      {"9998", 9998, true},   {"0", 0, false},
      {"9999", 9999, false},  {"", 0, false},
      {"   ", 0, false},      {"80x", 80, true},
      {"x80", 0, false},      {"5 0", 5, true},
      {"-5", 0, false},       {"99999999999999", 100000, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LinkPortOf(c.text), c.port) << '"' << c.text << '"';
    EXPECT_EQ(LinkPortValid(LinkPortOf(c.text)), c.valid) << '"' << c.text << '"';
  }
}

// Bytes behind the text are allowed when they are a terminator or the start of a packet, but a
// fifth digit is refused, since that would be another code.
TEST(LinkLogin, MessageMustEqualTheLoginText) {
  const std::string login = "CODE=1234";
  auto is = [&](const std::string& m) {
    return IsLoginMessage(reinterpret_cast<const uint8_t*>(m.data()), m.size(), login);
  };
  EXPECT_TRUE(is("CODE=1234"));
  EXPECT_TRUE(is(std::string("CODE=1234\0", 10)));  // a terminator after the text
  EXPECT_FALSE(is("CODE=1235"));
  EXPECT_FALSE(is("CODE=123"));
  EXPECT_FALSE(is("CODE=12345"));
  EXPECT_FALSE(is("code=1234"));
  EXPECT_FALSE(is(""));
  // The echo and the peer's first packet in one read of the stream.
  EXPECT_TRUE(is(std::string("CODE=1234\x07\xE1\x00\x00\x00\x00\x00", 16)));
  EXPECT_FALSE(is(std::string("CODE=1235\x07\xE1\x00\x00\x00\x00\x00", 16)));
}

}  // namespace
}  // namespace pel
