/*
 * Checks how a language file changes a set of texts that is already filled. Where a load is to
 * succeed, the test writes the file's bytes into a scratch directory, loads them over the built-in
 * texts and compares the whole set with an expected copy built by hand. As ExpectSameTexts goes
 * through all flattened entries, a text stored in the wrong place fails as surely as one not
 * stored. A load only overlays the texts it is given, so their state before it matters as much as
 * the file.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "support/ScratchDir.h"
#include "support/TextEntries.h"
#include "text/LanguageFile.h"

namespace pel {
namespace {

using test::Flatten;
using test::ScratchDir;

// The built-in texts with the changes that `change` makes.
Texts BuiltInWith(const std::function<void(Texts&)>& change) {
  Texts t = BuiltInTexts();
  change(t);
  return t;
}

// The size check must come first, because the loop indexes both lists by the same i. A failed
// ASSERT leaves only this helper, so the calling test still runs on.
void ExpectSameTexts(Texts actual, Texts expected) {
  const auto a = Flatten(actual);
  const auto e = Flatten(expected);
  ASSERT_EQ(a.size(), e.size());
  for (size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i].second, e[i].second) << a[i].first;
}

// Ids above 3 have no file of their own and fall back to the English name, up to the largest
// uint8_t value.
TEST(LanguageFile, FileNamePerLanguage) {
  const std::pair<uint8_t, const char*> cases[] = {
      {0, "Pel_Language_English.ini"}, {1, "Pel_Language_German.ini"},
      {2, "Pel_Language_Italian.ini"}, {3, "Pel_Language_SimpleChinese.ini"},
      {4, "Pel_Language_English.ini"}, {255, "Pel_Language_English.ini"},
  };
  // The cast makes gtest print the id as a number; a uint8_t would go out as a character.
  for (const auto& [id, name] : cases) EXPECT_STREQ(LanguageFileName(id), name) << int(id);
}

TEST(LanguageFile, MissingFileKeepsTheTexts) {
  ScratchDir dir;
  Texts texts = BuiltInTexts();
  // One text is changed beforehand, so a failed load that reset the set to the built-in texts
  // would be noticed.
  texts.sMenuText[0] = "Datei";
  EXPECT_FALSE(LoadLanguage(texts, dir.Dir(), 1));
  ExpectSameTexts(texts, BuiltInWith([](Texts& t) { t.sMenuText[0] = "Datei"; }));
}

struct FileCase {
  const char* what;
  std::string file;
  Texts expected;
};

TEST(LanguageFile, StoresEachEntryWhereItsSectionAndPositionSay) {
  std::string elevenMenuEntries;
  // Writes M0 to M10, but only M0 to M9 are expected to be stored.
  for (int i = 0; i < 11; ++i)
    elevenMenuEntries +=
        "Pel.sMenuText.m" + std::to_string(i) + "[=]M" + std::to_string(i) + "[;]\r\n";
  Texts elevenExpected = BuiltInTexts();
  for (int i = 0; i < 10; ++i) elevenExpected.sMenuText[i] = "M" + std::to_string(i);

  std::string pageLabels, buttons;
  // All entries of a section share the key x, so only their position can tell them apart. A row of
  // sTextV holds 28 texts, so v28 lands in [1][0]; a row of sButtonVew holds 8, so b8 lands in
  // [1][0].
  for (int i = 0; i < 30; ++i) pageLabels += "Pel.sTextV.x[=]v" + std::to_string(i) + "[;]\r\n";
  for (int i = 0; i < 10; ++i) buttons += "Pel.sButtonVew.x[=]b" + std::to_string(i) + "[;]\r\n";
  Texts flatExpected = BuiltInTexts();
  for (int i = 0; i < 28; ++i) flatExpected.sTextV[0][i] = "v" + std::to_string(i);
  flatExpected.sTextV[1][0] = "v28";
  flatExpected.sTextV[1][1] = "v29";
  for (int i = 0; i < 8; ++i) flatExpected.sButtonVew[0][i] = "b" + std::to_string(i);
  flatExpected.sButtonVew[1][0] = "b8";
  flatExpected.sButtonVew[1][1] = "b9";

  std::string toolEntries;
  // The <= writes one entry more than the array holds; the last one must vanish without touching a
  // neighbour.
  for (size_t i = 0; i <= tooltext::kCount; ++i)
    toolEntries += "Pel.sToolText." + std::to_string(i) + "[=]T" + std::to_string(i) + "[;]\r\n";
  Texts toolExpected = BuiltInTexts();
  for (size_t i = 0; i < tooltext::kCount; ++i) toolExpected.sToolText[i] = "T" + std::to_string(i);

  const FileCase cases[] = {
      {"our own section fills our array; an entry beyond it is dropped", toolEntries, toolExpected},
      {"our section between two runs is a section like any other",
       "Pel.sMenuText.a[=]A[;]\r\nPel.sToolText.0[=]T[;]\r\nPel.sMenuText.b[=]B[;]\r\n",
       BuiltInWith([](Texts& t) {
         // The sToolText entry ends the first menu run, so the count restarts and B overwrites A
         // in entry 0.
         t.sMenuText[0] = "B";
         t.sToolText[0] = "T";
       })},
      {"only the first menu text", "Pel.sMenuText.a[=]Datei[;]",
       BuiltInWith([](Texts& t) { t.sMenuText[0] = "Datei"; })},
      {"a second run of a section starts again at entry 0",
       "Pel.sMenuText.a[=]A[;]\r\nPel.sMenuText.b[=]B[;]\r\nPel.sAboutText.a[=]Hilfe[;]\r\n"
       "Pel.sMenuText.c[=]C[;]\r\n",
       BuiltInWith([](Texts& t) {
         // C opens a new run and replaces A in entry 0, while B from the first run stays in entry
         // 1.
         t.sMenuText[0] = "C";
         t.sMenuText[1] = "B";
         t.sAboutText[0] = "Hilfe";
       })},
      {"the eleventh menu text stays built in", elevenMenuEntries, elevenExpected},
      {"two-dimensional arrays run row after row", pageLabels + buttons, flatExpected},
      {"entries beyond an array's size are dropped",
       std::string("Pel.sAboutText.a[=]0[;]Pel.sAboutText.a[=]1[;]Pel.sAboutText.a[=]2[;]") +
           "Pel.sAboutText.a[=]3[;]Pel.sAboutText.a[=]4[;]Pel.sAboutText.a[=]5[;]",
       BuiltInWith([](Texts& t) {
         for (int i = 0; i < 5; ++i) t.sAboutText[i] = std::to_string(i);
       })},
      {"section names are compared exactly",
       "Pel.smenutext.a[=]x[;]Pel.SMenuText.a[=]x[;]Pel.sMenuText .a[=]x[;]Pel. sMenuText.a[=]x[;]"
       "Pel.software.version[=]1.0[;]",
       BuiltInTexts()},
      {"the prefix needs its exact bytes", "PPel.sMenuText.a[=]x[;]pel.sMenuText.a[=]y[;]",
       BuiltInTexts()},
      {"a truncated last entry is not stored",
       "Pel.sMenuText.a[=]Datei[;]\r\nPel.sMenuText.b[=]Ende",
       BuiltInWith([](Texts& t) { t.sMenuText[0] = "Datei"; })},
  };
  for (const FileCase& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    dir.Write("Pel_Language_German.ini", c.file);
    Texts texts = BuiltInTexts();
    // The load reports success even for the cases where no entry matches: the result tells that
    // the file was read, not that texts changed.
    EXPECT_TRUE(LoadLanguage(texts, dir.Dir(), 1));
    ExpectSameTexts(texts, c.expected);
  }
}

TEST(LanguageFile, EntrySplitAcrossTheFirst512BytesIsRead) {
  ScratchDir dir;
  const std::string entry = "Pel.sMenuText.a[=]Datei[;]\r\n";
  // The entry starts at byte 500 and is 28 bytes long, so byte 512 falls inside the section name,
  // after "Pel.sMenuTex". The 700 dashes push the second entry to byte 1228, so reading must also
  // go on well past the first block.
  std::string file(500, ' ');
  file += entry;
  file += std::string(700, '-') + "Pel.sMenuText.b[=]Hilfe[;]";
  // These two checks keep the setup honest: if the entry or the padding changes, the test fails
  // here instead of passing without a split.
  ASSERT_LT(file.find(entry), 512u);
  ASSERT_GT(file.find(entry) + entry.size(), 512u);
  dir.Write("Pel_Language_German.ini", file);
  Texts texts = BuiltInTexts();
  ASSERT_TRUE(LoadLanguage(texts, dir.Dir(), 1));
  ExpectSameTexts(texts, BuiltInWith([](Texts& t) {
                    t.sMenuText[0] = "Datei";
                    t.sMenuText[1] = "Hilfe";
                  }));
}

TEST(LanguageFile, SwitchingLeavesEntriesTheNewFileLacksInTheOldLanguage) {
  ScratchDir dir;
  dir.Write(
      "Pel_Language_German.ini",
      "Pel.sMenuText.0[=]Datei[;]\r\nPel.sMenuText.1[=]Info[;]\r\nPel.sMenuText.2[=]Beenden[;]\r\n"
      "Pel.sTitleString.0[=]Ein[;]\r\n");
  dir.Write("Pel_Language_Italian.ini",
            "Pel.sMenuText.0[=]File[;]\r\nPel.sMenuText.1[=]Informazioni[;]\r\n");
  Texts texts = BuiltInTexts();
  ASSERT_TRUE(LoadLanguage(texts, dir.Dir(), 1));
  // The second load goes over the result of the first, not over fresh texts. Menu entry 2 and the
  // title string are not in the Italian file, so they keep their German values.
  ASSERT_TRUE(LoadLanguage(texts, dir.Dir(), 2));
  ExpectSameTexts(texts, BuiltInWith([](Texts& t) {
                    t.sMenuText[0] = "File";
                    t.sMenuText[1] = "Informazioni";
                    t.sMenuText[2] = "Beenden";
                    t.sTitleString[0] = "Ein";
                  }));
}

}  // namespace
}  // namespace pel
