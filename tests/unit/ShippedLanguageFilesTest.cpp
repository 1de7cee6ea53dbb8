/*
 * Holds the shipped language files against the texts built into the program and against each
 * other. The files are read in two ways: LoadLanguage fills a Texts as the program would, while
 * Runs keeps the raw entries in file order, so that repeated or misplaced sections stay visible.
 * The English file is the measure: it must equal the built-in texts, and the translations must
 * match it entry by entry in formats and outer blanks. The files come from the source folder and,
 * where the copies are tested, from the folder of the built programs.
 */
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <string>
#include <vector>

#include "support/ScratchDir.h"
#include "support/TextEntries.h"
#include "text/EntryScanner.h"
#include "text/LanguageFile.h"

namespace pel {
namespace {

constexpr auto ReadBytes = &test::ScratchDir::ReadFile;
using test::Sections;

// Ends in a slash, so that file names can be appended directly.
const std::string kLangDir = std::string(PELLATOR_SOURCE_DIR) + "/lang/";
const char* const kTranslations[] = {"Pel_Language_German.ini", "Pel_Language_Italian.ini",
                                     "Pel_Language_SimpleChinese.ini"};

// The entries of a language file, section by section, as the runs appear.
struct SectionRun {
  std::string section;
  std::vector<std::string> values;
};

// An entry with index 0 opens a new run, and later entries join the last one. This relies on a
// section's first entry having index 0. A section that stood twice in a file would give two runs
// instead of being merged.
std::vector<SectionRun> Runs(const std::string& bytes) {
  std::vector<SectionRun> runs;
  EntryScanner scanner([&runs](const Entry& e) {
    if (e.index == 0) runs.push_back({e.section, {}});
    runs.back().values.push_back(e.value);
  });
  scanner.Feed(bytes);
  return runs;
}

// Checks the shape of the sequences: each lead byte must be followed by as many continuation bytes
// as it announces. A continuation byte in the place of a lead byte, such as 0x80, falls through to
// 4 and is refused.
bool ValidUtf8(const std::string& s) {
  for (size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    // Lead bytes 0xxxxxxx, 110xxxxx, 1110xxxx and 11110xxx start sequences of 1 to 4 bytes.
    const size_t extra = c < 0x80         ? 0
                         : (c >> 5) == 6  ? 1
                         : (c >> 4) == 14 ? 2
                         : (c >> 3) == 30 ? 3
                                          : 4;
    // The sequence needs extra + 1 bytes. A 0xC3 as the last byte has 1 left and needs 2, so it is
    // refused before the loop could read past the end.
    if (extra == 4 || s.size() - i <= extra) return false;
    for (size_t k = 1; k <= extra; ++k)
      if ((static_cast<unsigned char>(s[i + k]) >> 6) != 2) return false;
    i += extra + 1;
  }
  return true;
}

// Lists the printf conversions in the order they appear, since a translation that swapped %d and
// %s would make the formatting read wrong arguments. "%%" counts too. So does a percent sign
// followed by a blank and a fitting letter, because a blank is a valid flag: "5 % of" yields "%
// o". The regex is static so that it is built once.
std::vector<std::string> Conversions(const std::string& s) {
  static const std::regex conversion(
      R"(%[-+ #0]*(\d+|\*)?(\.(\d+|\*))?(hh|h|ll|l|L|z|j|t)?[diouxXfFeEgGaAcsp%])");
  std::vector<std::string> found;
  for (std::sregex_iterator it(s.begin(), s.end(), conversion), end; it != end; ++it)
    found.push_back(it->str());
  return found;
}

std::string Leading(const std::string& s) {
  // A text of blanks only gives npos, and substr then returns all of it; Trailing treats that case
  // alike.
  return s.substr(0, s.find_first_not_of(' '));
}
std::string Trailing(const std::string& s) {
  const size_t last = s.find_last_not_of(' ');
  return last == std::string::npos ? s : s.substr(last + 1);
}

TEST(ShippedLanguageFiles, EnglishFileEqualsTheBuiltInTexts) {
  Texts loaded;  // every entry blank, so that each one must come from the file
  ASSERT_TRUE(LoadLanguage(loaded, PELLATOR_BIN_DIR, 0))
      << "the build copies it beside the programs";
  Texts builtIn = BuiltInTexts();
  const auto a = Sections(loaded);
  const auto e = Sections(builtIn);
  ASSERT_EQ(a.size(), e.size());
  // Only the first fromFile entries of a section are compared, those a file is meant to supply.
  for (size_t s = 0; s < a.size(); ++s)
    for (size_t i = 0; i < a[s].fromFile; ++i)
      EXPECT_EQ(*a[s].entries[i], *e[s].entries[i]) << a[s].name << "[" << i << "]";
  // The Texts started blank, so an empty entry here means that loading left it alone.
  EXPECT_EQ(loaded.sMenuText[10], "") << "not taken from a file";
  EXPECT_EQ(loaded.sMenuText[7], "Help");
  EXPECT_EQ(loaded.sMenuText[8], "User Manual");
  EXPECT_EQ(loaded.sMenuText[9], "About");
}

TEST(ShippedLanguageFiles, CopiesBesideTheProgramsMatchTheSources) {
  // Compared byte for byte, so a stale copy in the build folder shows up, and so does one with
  // changed line ends.
  for (const char* name : {"Pel_Language_English.ini", "Pel_Language_German.ini",
                           "Pel_Language_Italian.ini", "Pel_Language_SimpleChinese.ini"})
    EXPECT_EQ(ReadBytes(std::string(PELLATOR_BIN_DIR) + "/" + name), ReadBytes(kLangDir + name))
        << name;
}

TEST(ShippedLanguageFiles, EveryFileHoldsEverySectionOnceInArrayOrder) {
  Texts t;
  const auto sections = Sections(t);
  for (const char* name : {"Pel_Language_English.ini", "Pel_Language_German.ini",
                           "Pel_Language_Italian.ini", "Pel_Language_SimpleChinese.ini"}) {
    SCOPED_TRACE(name);
    const std::string bytes = ReadBytes(kLangDir + name);
    ASSERT_FALSE(bytes.empty());
    EXPECT_TRUE(ValidUtf8(bytes));
    const std::vector<SectionRun> runs = Runs(bytes);
    // A section that is missing or stands twice changes the number of runs. This must hold before
    // the loop indexes both lists by the same s.
    ASSERT_EQ(runs.size(), sections.size());
    for (size_t s = 0; s < sections.size(); ++s) {
      EXPECT_EQ(runs[s].section, sections[s].name);
      EXPECT_EQ(runs[s].values.size(), sections[s].fromFile) << sections[s].name;
    }
  }
}

TEST(ShippedLanguageFiles, TranslationsKeepFormatsAndOuterBlanks) {
  const std::vector<SectionRun> english = Runs(ReadBytes(kLangDir + "Pel_Language_English.ini"));
  for (const char* name : kTranslations) {
    SCOPED_TRACE(name);
    const std::vector<SectionRun> translated = Runs(ReadBytes(kLangDir + name));
    ASSERT_EQ(translated.size(), english.size());
    size_t differing = 0, total = 0;
    for (size_t s = 0; s < english.size(); ++s) {
      // Without equal counts the index i could run past the end of the translated entries.
      ASSERT_EQ(translated[s].values.size(), english[s].values.size());
      for (size_t i = 0; i < english[s].values.size(); ++i) {
        const std::string& en = english[s].values[i];
        const std::string& tr = translated[s].values[i];
        const std::string where = english[s].section + "[" + std::to_string(i) + "]";
        EXPECT_EQ(Conversions(tr), Conversions(en)) << where;
        EXPECT_EQ(Leading(tr), Leading(en)) << where;
        EXPECT_EQ(Trailing(tr), Trailing(en)) << where;
        EXPECT_EQ(tr.empty(), en.empty()) << where;
        // Empty entries do not count, as there is nothing in them to translate.
        total += !en.empty();
        differing += tr != en;
      }
    }
    // Identifiers stay as they are, but most texts must really be translated.
    EXPECT_GT(differing, total * 8 / 10);
  }
}

// Our section stands after the fifteen: a reader that knows only those reads
// every shipped file exactly as it would without our section.
TEST(ShippedLanguageFiles, AReaderWithoutOurSectionReadsTheFifteenAsBefore) {
  for (uint8_t language = 0; language < 4; ++language) {
    const char* name = LanguageFileName(language);
    SCOPED_TRACE(name);
    const std::string bytes = ReadBytes(kLangDir + name);
    Texts older;
    // Plays the older reader: entries go into the Texts as usual, except those of sToolText, which
    // are dropped.
    EntryScanner scanner([&older](const Entry& e) {
      if (e.section != "sToolText") StoreLanguageEntry(older, e);
    });
    scanner.Feed(bytes);
    Texts ours;
    ASSERT_TRUE(LoadLanguage(ours, kLangDir, language));
    auto a = Sections(older);
    auto b = Sections(ours);
    ASSERT_EQ(a.size(), b.size());
    for (size_t s = 0; s < a.size(); ++s) {
      // The older reader left this section blank, so it would differ by design.
      if (a[s].name == "sToolText") continue;
      // Runs over all entries, not just those a file supplies. Both Texts started blank, so
      // entries that no file fills must agree as well.
      for (size_t i = 0; i < a[s].entries.size(); ++i)
        EXPECT_EQ(*a[s].entries[i], *b[s].entries[i]) << a[s].name << "[" << i << "]";
    }
    // Each of the four files must fill this section completely, or a tool text would show up blank
    // in that language.
    for (size_t i = 0; i < tooltext::kCount; ++i)
      EXPECT_FALSE(ours.sToolText[i].empty()) << "sToolText[" << i << "]";
  }
}

}  // namespace
}  // namespace pel
