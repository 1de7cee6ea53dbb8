#include <gtest/gtest.h>

#include <string>

#include "pages/SettingsSnapshot.h"
#include "text/JsonText.h"

namespace pel {
namespace {

// Registers hold bytes, not always characters: whatever they hold, the JSON
// written must be valid, and characters must come through unchanged.
TEST(JsonText, AnyBytesGiveValidJson) {
  const struct {
    std::string text;
    std::string json;
  } cases[] = {
      {"plain", "\"plain\""},
      {"a\"b\\c", "\"a\\\"b\\\\c\""},
      {"\x1b]2;X\x07", "\"\\u001b]2;X\\u0007\""},
      {"tab\tline\n", "\"tab\\tline\\n\""},
      {"\x7f", "\"\\u007f\""},
      {"Gr\xc3\xbc\xc3\x9f", "\"Gr\xc3\xbc\xc3\x9f\""},  // UTF-8 passes
      {"\xe9t\xe9", "\"\\ufffdt\\ufffd\""},              // Latin-1 bytes
      {"\xc0\xaf", "\"\\ufffd\\ufffd\""},                // overlong
      {"\xed\xa0\x80", "\"\\ufffd\\ufffd\\ufffd\""},     // a surrogate
      {"\xe4\xb8", "\"\\ufffd\\ufffd\""},                // cut short
      {std::string("a\0b", 3), "\"a\\u0000b\""},
  };
  for (const auto& c : cases) EXPECT_EQ(JsonString(c.text), c.json) << c.text;
}

// The snapshot writes its strings with the same writer, so a register of
// stray bytes still gives a file its own reader takes back.
TEST(JsonText, SnapshotOfStrayBytesReadsBack) {
  SettingsSnapshot s;
  s.serial = "AB\x1b[31m\xff";
  s.settings.push_back({"Parameter", "name \xff\x1b", "\xe9\x01", ""});
  const std::string json = SnapshotJson(s);
  EXPECT_EQ(json.find('\x1b'), std::string::npos);
  EXPECT_EQ(json.find('\xff'), std::string::npos);
  std::string error;
  const auto back = ParseSnapshotJson(json, error);
  ASSERT_TRUE(back.has_value()) << error;
  ASSERT_EQ(back->settings.size(), 1u);
  EXPECT_EQ(back->settings[0].value, "\xef\xbf\xbd\x01");
  EXPECT_EQ(back->serial, "AB\x1b[31m\xef\xbf\xbd");
}

}  // namespace
}  // namespace pel
