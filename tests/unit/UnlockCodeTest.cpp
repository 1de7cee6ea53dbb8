/*
 * Checks that a six-character code is packed two characters to a register, the first in the high
 * byte, and that a refused entry leaves the code in use untouched.
 */
#include <gtest/gtest.h>

#include "pages/UnlockCode.h"

namespace pel {
namespace {

TEST(UnlockCode, TakesSixPrintableCharactersOnly) {
  UnlockCode code;
  EXPECT_TRUE(code.Set("Ab1 -~"));
  EXPECT_EQ(code.Register(0), 'A' << 8 | 'b');
  EXPECT_EQ(code.Register(1), '1' << 8 | ' ');
  EXPECT_EQ(code.Register(2), '-' << 8 | '~');
  // Empty, one short, one too long, a control character and a byte beyond ASCII.
  for (const char* refused : {"", "ABCDE", "ABCDEFG", "ABC\tEF", "ABCDE\xC3"}) {
    EXPECT_FALSE(code.Set(refused)) << refused;
    EXPECT_EQ(code.Register(0), 'A' << 8 | 'b') << "the code in use stays";
  }
}

TEST(UnlockCode, StartsWithAndResetsToTheDefault) {
  UnlockCode code;
  const uint16_t first = code.Register(0);
  EXPECT_EQ(first, static_cast<uint16_t>(kDefaultUnlockCode[0] << 8 | kDefaultUnlockCode[1]));
  ASSERT_TRUE(code.Set("zzzzzz"));
  code.Reset();
  EXPECT_EQ(code.Register(0), first);
}

}  // namespace
}  // namespace pel
