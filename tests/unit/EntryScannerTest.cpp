/*
 * Runs a streaming scanner over texts of the form Pel.section.key[=]value[;] and compares the
 * entries it reports with expected lists. A helper collects what the callback receives, so the
 * same text can be fed whole or in pieces and the two results compared. The last test ends the
 * scan from inside the callback.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "text/EntryScanner.h"

namespace pel {
namespace {

struct Seen {
  std::string section, key, value;
  // Counts entries within an unbroken run of one section and restarts at 0 when the section
  // changes, even back to an earlier one: sections a, a, b, a, a give 0, 1, 0, 0, 1.
  int index;
  bool operator==(const Seen&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Seen;
// without it a failed comparison would not show the entries readably.
void PrintTo(const Seen& s, std::ostream* os) {
  *os << s.section << "/" << s.key << "=\"" << s.value << "\"#" << s.index;
}

// Feeds `text` in pieces of `piece` bytes (0: all at once).
std::vector<Seen> Scan(const std::string& text, size_t piece = 0) {
  std::vector<Seen> seen;
  EntryScanner scanner([&seen](const Entry& e) {
    seen.push_back({e.section, e.key, e.value, e.index});
  });
  // For an empty text the piece stays 0, but the loop below then has no round to run, so it cannot
  // hang.
  if (piece == 0) piece = text.size();
  for (size_t at = 0; at < text.size(); at += piece)
    scanner.Feed(std::string_view(text).substr(at, piece));
  return seen;
}

struct ScanCase {
  const char* what;
  std::string text;
  std::vector<Seen> expected;
};

TEST(EntryScanner, ReadsEntriesAndIgnoresEverythingElse) {
  const ScanCase cases[] = {
      {"one entry", "Pel.sMenuText.a[=]Datei[;]", {{"sMenuText", "a", "Datei", 0}}},
      {"text between entries",
       "head\r\nPel.s.k[=]v[;]\r\n; note\r\nPel.s.k2[=]w[;]\r\n",
       {{"s", "k", "v", 0}, {"s", "k2", "w", 1}}},
      {"a doubled first letter breaks the match", "PPel.sMenuText.a[=]x[;]", {}},
      {"a wrong byte is not the start of a new match", "PePel.s.k[=]x[;]", {}},
      {"an unrelated byte before the prefix", "xPel.s.k[=]x[;]", {{"s", "k", "x", 0}}},
      {"blanks kept as they stand", "Pel.s.k[=] Pass  [;]", {{"s", "k", " Pass  ", 0}}},
      {"empty value", "Pel.s.k[=][;]", {{"s", "k", "", 0}}},
      {"UTF-8 bytes kept", "Pel.s.k[=]简体中文 über[;]", {{"s", "k", "简体中文 über", 0}}},
      {"bracket in the key", "Pel.s.k[x[=]v[;]", {{"s", "k[x", "v", 0}}},
      {"bracket and equals in the key", "Pel.s.k[=x[=]v[;]", {{"s", "k[=x", "v", 0}}},
      {"closing bracket in the value", "Pel.s.k[=]a]b[;]", {{"s", "k", "a]b", 0}}},
      {"truncated last entry", "Pel.s.k[=]v[;]Pel.s.k[=]Ende", {{"s", "k", "v", 0}}},
      {"cut inside the closing mark", "Pel.s.k[=]v[;", {}},
      {"cut inside the key", "Pel.s.ke", {}},
      {"counter runs per section",
       "Pel.a.k[=]1[;]Pel.a.k[=]2[;]Pel.b.k[=]3[;]Pel.a.k[=]4[;]Pel.a.k[=]5[;]",
       {{"a", "k", "1", 0},
        {"a", "k", "2", 1},
        {"b", "k", "3", 0},
        {"a", "k", "4", 0},
        {"a", "k", "5", 1}}},
      {"section names differ by case",
       "Pel.a.k[=]1[;]Pel.A.k[=]2[;]",
       {{"a", "k", "1", 0}, {"A", "k", "2", 0}}},
  };
  for (const ScanCase& c : cases) EXPECT_EQ(Scan(c.text), c.expected) << c.what;
}

TEST(EntryScanner, PiecesOfAnySizeGiveTheSameEntries) {
  std::string text = "; header line\r\n";
  for (int i = 0; i < 120; ++i)
    text += "Pel.sec" + std::to_string(i / 40) + ".k" + std::to_string(i) + "[=]value " +
            std::to_string(i) + " [x] ]" + "[;]\r\n";
  // Long enough that even 512-byte pieces cut the text several times.
  ASSERT_GT(text.size(), 3 * 512u);
  const std::vector<Seen> whole = Scan(text);
  ASSERT_EQ(whole.size(), 120u);
  // Sections change after 40 entries, so entry 41 is the second one of sec1 and has index 1.
  EXPECT_EQ(whole[41].index, 1);
  EXPECT_EQ(whole[41].value, "value 41 [x] ]");
  for (size_t piece : {1, 7, 512}) EXPECT_EQ(Scan(text, piece), whole) << "pieces of " << piece;

  // Texts made of the format's own marks in any order: the scanner takes
  // runs between marks whole, and a byte at a time it must read the same.
  std::mt19937 random(7);
  const std::string marks = "Pel.[=];xs";
  for (int round = 0; round < 300; ++round) {
    std::string mixed;
    for (int i = 0; i < 400; ++i) mixed += marks[random() % marks.size()];
    // Odd rounds start inside a value, so the random marks also meet the search for the closing
    // mark and not just the search for a prefix.
    if (round % 2) mixed = "Pel.s.k[=]" + mixed;
    EXPECT_EQ(Scan(mixed), Scan(mixed, 1)) << mixed;
  }
}

TEST(EntryScanner, StopEndsDelivery) {
  int delivered = 0;
  // The callback needs the scanner, which does not exist yet when the lambda is built; the pointer
  // must be set before Feed.
  EntryScanner* self = nullptr;
  EntryScanner scanner([&](const Entry&) {
    if (++delivered == 2) self->Stop();
  });
  self = &scanner;
  scanner.Feed("Pel.s.a[=]1[;]Pel.s.b[=]2[;]Pel.s.c[=]3[;]");
  EXPECT_EQ(delivered, 2);
  EXPECT_TRUE(scanner.Stopped());
}

}  // namespace
}  // namespace pel
