#include <gtest/gtest.h>

#include "text/FillIn.h"

namespace pel {
namespace {

// The patterns come from language files, so nothing in them may reach printf.
TEST(FillIn, PlaceholdersTakeTheValuesInOrderAndNothingElseIsInterpreted) {
  const struct {
    const char* pattern;
    std::initializer_list<std::string_view> values;
    const char* expected;
  } cases[] = {
      {"There is no device %s.", {"/dev/ttyUSB0"}, "There is no device /dev/ttyUSB0."},
      {"group \"%s\": usermod -aG %s $USER",
       {"dialout", "dialout"},
       "group \"dialout\": usermod -aG dialout $USER"},
      {"%s: %s", {"a"}, "a: "},  // a value short: nothing
      {"%s", {"x", "y"}, "x"},   // a value over: unused
      {"100%% done, %d %n %x %", {"v"}, "100% done, %d %n %x %"},
      {"%s", {"%s%n"}, "%s%n"},  // a value is never a pattern
      {"", {"x"}, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(FillIn(c.pattern, c.values), c.expected) << c.pattern;
}

}  // namespace
}  // namespace pel
