// Layout data files: the bytes a save writes, the reader's counting of
// entries by key, the suffix rule of Save As, and what a load marks changed.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "gridform/LayoutFile.h"
#include "support/FormRig.h"

namespace pel {
namespace {

// A fresh form's file, as the format lays it out: version, an empty line,
// 8 radio, 11 combox and 11 check lines of 0, then the 50 field texts.
std::string FreshFormFile() {
  std::string s = "Pel.Layout.Version[=]V1.2[;]\r\n\r\n";
  for (int i = 0; i < 8; ++i) s += "Pel.Layout.radio[=]0[;]\r\n";
  for (int i = 0; i < 11; ++i) s += "Pel.Layout.combox[=]0[;]\r\n";
  for (int i = 0; i < 11; ++i) s += "Pel.Layout.check[=]0[;]\r\n";
  const char* edits[50] = {"Demo", "",   "1 / RS232-COM1", "", "1", "20", "50", "100", "1", "1",
                           "1",    "0.9"};
  edits[24] = "30";
  edits[34] = "1";
  edits[35] = "0.00";
  for (const char* e : edits) s += std::string("Pel.Layout.edit[=]") + (e ? e : "") + "[;]\r\n";
  return s;
}

TEST(LayoutFileTest, FreshFormSavesItsEightyTwoLines) {
  test::FormRig rig;
  rig.save.answer = (rig.dir / "fresh").string();
  ASSERT_TRUE(rig.form.OnSaveAs());
  const std::string bytes = rig.dir.Read("fresh.dat");
  EXPECT_EQ(bytes, FreshFormFile());
  size_t lines = 0;
  for (size_t p = 0; (p = bytes.find("\r\n", p)) != std::string::npos; p += 2) ++lines;
  EXPECT_EQ(lines, 82u);
  EXPECT_EQ(rig.Status(), "fresh.dat");
  EXPECT_EQ(rig.save.filters, std::vector<std::string>{"LayoutData(*.dat)"});
}

TEST(LayoutFileTest, SaveAsAddsTheSuffixUnlessTheNameEndsInDat) {
  const struct {
    const char* chosen;
    const char* saved;
  } cases[] = {
      {"test", "test.dat"}, {"Test.DAT", "Test.DAT"}, {"notes.txt", "notes.txt.dat"},
      {"a.dAt", "a.dAt"},   {"data", "data.dat"},     {"x.dat.bak", "x.dat.bak.dat"},
  };
  for (const auto& c : cases) {
    test::FormRig rig;
    rig.save.answer = (rig.dir / c.chosen).string();
    ASSERT_TRUE(rig.form.OnSaveAs()) << c.chosen;
    EXPECT_TRUE(rig.dir.Exists(c.saved)) << c.chosen;
    EXPECT_EQ(rig.Status(), c.saved);
    EXPECT_EQ(rig.keep.LayoutFilePath, (rig.dir / c.saved).string());
  }
}

TEST(LayoutFileTest, SecondSaveOverwritesTheSameFileWithoutAsking) {
  test::FormRig rig;
  rig.save.answer = (rig.dir / "site").string();
  ASSERT_TRUE(rig.form.OnSave());  // no name yet: asks as Save As does
  rig.Type(0, "Roof 2");
  rig.save.answer.clear();
  ASSERT_TRUE(rig.form.OnSave());
  EXPECT_EQ(rig.save.filters.size(), 1u);
  EXPECT_NE(rig.dir.Read("site.dat").find("Pel.Layout.edit[=]Roof 2[;]\r\n"), std::string::npos);
  EXPECT_FALSE(rig.dir.Exists("site.dat.new"));
}

TEST(LayoutFileTest, CancelledSaveWritesNothing) {
  test::FormRig rig;
  EXPECT_FALSE(rig.form.OnSave());
  EXPECT_FALSE(rig.form.OnSaveAs());
  EXPECT_EQ(rig.Status(), "");
  EXPECT_TRUE(std::filesystem::is_empty(rig.dir.str()));
}

TEST(LayoutFileTest, UnwritableFileIsReportedWithPathAndReason) {
  test::FormRig rig;
  const std::string path = (rig.dir / "missing" / "site.dat").string();
  rig.save.answer = path;
  EXPECT_FALSE(rig.form.OnSaveAs());
  ASSERT_EQ(rig.ui.messages.size(), 1u);
  EXPECT_EQ(rig.ui.messages[0].text, path);
  EXPECT_EQ(rig.ui.messages[0].caption, "Error");
  EXPECT_EQ(rig.ui.messages[0].detail, std::strerror(ENOENT));
  EXPECT_EQ(rig.Status(), "");
}

TEST(LayoutFileTest, SaveReplacesAnOldFileWhole) {
  test::FormRig rig;
  rig.dir.Write("site.dat", std::string(5000, 'x'));
  rig.save.answer = (rig.dir / "site.dat").string();
  ASSERT_TRUE(rig.form.OnSaveAs());
  EXPECT_EQ(rig.dir.Read("site.dat"), FreshFormFile());
}

// Texts with brackets go out unescaped; everything but an embedded "[;]"
// comes back as it was.
TEST(LayoutFileTest, ValuesWithBracketsRoundTrip) {
  const char* values[] = {"a[b", "[", "x[", "[[", "a[=b", "a[]b", "a[;b", "a];b", "]", "a [[;x"};
  for (const char* v : values) {
    FormData out;
    out.FieldText[7] = v;
    out.FieldText[8] = "after";
    FormData in;
    LayoutReader reader(in);
    reader.Feed(LayoutFileText(out, FormWriteState{}));
    EXPECT_EQ(in.FieldText[7], v);
    EXPECT_EQ(in.FieldText[8], "after") << v;
  }
}

TEST(LayoutFileTest, ReaderGivesTheSameResultByteByByteAndInOneBlock) {
  FormData out;
  out.ModeRadio = {0, 1, 0, 1, 0, 1, 0, 1};
  out.ComboSel = {0, 1, 1, 0, 0, 1, 0, 1, 1, 1, 0};
  out.CheckState = {0, 1};
  for (size_t i = 0; i < out.FieldText.size(); ++i) out.FieldText[i] = "v[" + std::to_string(i);
  const std::string text = LayoutFileText(out, FormWriteState{});
  FormData whole;
  LayoutReader(whole).Feed(text);
  FormData bytes;
  LayoutReader reader(bytes);
  for (char c : text) reader.Feed(std::string_view(&c, 1));
  for (const FormData* d : {&whole, &bytes}) {
    EXPECT_EQ(d->ModeRadio, out.ModeRadio);
    EXPECT_EQ(d->ComboSel, out.ComboSel);
    EXPECT_EQ(d->CheckState, out.CheckState);
    EXPECT_EQ(d->FieldText, out.FieldText);
  }
}

TEST(LayoutFileTest, EntriesCountByKeyAndASecondRunStartsAgain) {
  FormData d;
  LayoutReader(d).Feed(
      "Pel.Layout.edit[=]a[;]\r\nPel.Layout.edit[=]b[;]\r\nPel.Layout.edit[=]c[;]\r\n"
      "Pel.Layout.radio[=]1[;]\r\nPel.Layout.radio[=] 7 [;]\r\nPel.Layout.radio[=]7x[;]\r\n"
      "Pel.Layout.radio[=]4[;]\r\n"
      "Pel.Other.edit[=]A[;]\r\nPel.Layout.edit[=]B[;]\r\n"
      "Pel.Layout.combox[=]257[;]\r\nPel.Layout.check[=]3[;]\r\nPel.Layout.check[=]5[;]\r\n"
      "Pel.Layout.check[=]9[;]\r\nnoise Pel.Layout.mystery[=]1[;]\r\n");
  // The second run of edits, whatever its section, fills from entry 0 again.
  EXPECT_EQ(d.FieldText[0], "A");
  EXPECT_EQ(d.FieldText[1], "B");
  EXPECT_EQ(d.FieldText[2], "c");
  EXPECT_EQ(d.ModeRadio[0], 1);
  EXPECT_EQ(d.ModeRadio[1], 7);
  EXPECT_EQ(d.ModeRadio[2], 0);  // no whole number: only counted
  EXPECT_EQ(d.ModeRadio[3], 4);
  EXPECT_EQ(d.ComboSel[0], 1);  // low 8 bits
  EXPECT_EQ(d.CheckState[0], 3);
  EXPECT_EQ(d.CheckState[1], 5);  // the enable flags after them are ignored
}

TEST(LayoutFileTest, LoadFillsTheFormAndMarksEverythingChanged) {
  test::FormRig rig(formmode::kCei);
  std::string file;
  for (int i = 0; i < 50; ++i) file += "Pel.Layout.edit[=]" + std::to_string(i) + "[;]\r\n";
  rig.dir.Write("only-edits.dat", file);
  rig.ui.openFileAnswer = (rig.dir / "only-edits.dat").string();
  ASSERT_TRUE(rig.form.OnLoad());
  EXPECT_EQ(rig.ui.openFileFilters, std::vector<std::string>{"LayoutData(*.dat)"});
  EXPECT_EQ(rig.Status(), "only-edits.dat");
  EXPECT_EQ(rig.Field(0), "0");
  EXPECT_EQ(rig.Field(12), "12");
  for (int k = 1; k <= 7; ++k) EXPECT_FALSE(rig.form.dlg.Checked(formid::kFirstRadio + k));
  for (int k = 1; k <= 10; ++k) EXPECT_EQ(rig.form.dlg.Selection(formid::kFirstCombo + k), 0);
  for (size_t i = 0; i < kFieldControls; ++i) {
    // Changed but the record's own fields, which no register takes.
    EXPECT_EQ(rig.form.data.SavedFieldText[i] == rig.form.data.FieldText[i], i < 3) << i;
  }
  for (int k = 1; k <= 10; ++k) EXPECT_EQ(rig.form.data.SavedComboSel[static_cast<size_t>(k)], 1);
}

TEST(LayoutFileTest, LoadAsksBeforeItDiscardsEditsThatAreNotSaved) {
  const struct {
    const char* name;
    bool edit;       // a field typed into, or a mode chosen, before Load
    bool saveFirst;  // the edits saved to a file before Load
    bool yes;        // the answer to the question
    bool asked, loaded;
  } cases[] = {
      {"fresh form", false, false, false, false, true},
      {"edited, no", true, false, false, true, false},
      {"edited, yes", true, false, true, true, true},
      {"edited and saved", true, true, false, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::FormRig rig;
    rig.dir.Write("site.dat", "Pel.Layout.edit[=]Roof B[;]\r\n");
    if (c.edit) {
      rig.Type(0, "Roof A");
      rig.Click(2);
    }
    if (c.saveFirst) {
      rig.save.answer = (rig.dir / "mine").string();
      ASSERT_TRUE(rig.form.OnSaveAs());
    }
    rig.ui.yesNoAnswer = c.yes;
    rig.ui.openFileAnswer = (rig.dir / "site.dat").string();
    EXPECT_EQ(rig.form.OnLoad(), c.loaded);
    ASSERT_EQ(rig.ui.questions.size(), c.asked ? 1u : 0u);
    if (c.asked) {
      EXPECT_EQ(rig.ui.questions[0].text, rig.texts.sToolText[tooltext::kLoadDiscardsAsk]);
    }
    // A no leaves the form as it was, before any file dialog.
    EXPECT_EQ(rig.ui.openFileFilters.size(), c.loaded ? 1u : 0u);
    EXPECT_EQ(rig.Field(0), c.loaded ? "Roof B" : "Roof A");
    EXPECT_EQ(rig.form.dlg.Checked(formid::kFirstRadio + 2), c.edit && !c.loaded);
  }
}

TEST(LayoutFileTest, MissingFileIsReportedWithPathAndReason) {
  test::FormRig rig;
  rig.Type(0, "Typed");
  rig.ui.yesNoAnswer = true;  // the edit may go
  rig.ui.openFileAnswer = (rig.dir / "gone.dat").string();
  EXPECT_FALSE(rig.form.OnLoad());
  ASSERT_EQ(rig.ui.messages.size(), 1u);
  EXPECT_EQ(rig.ui.messages[0].text, rig.ui.openFileAnswer);
  EXPECT_EQ(rig.ui.messages[0].detail, std::strerror(ENOENT));
  EXPECT_EQ(rig.form.data.FieldText[0], "Demo");
  EXPECT_EQ(rig.Field(0), "Typed");  // nothing is filled
}

// A file that cannot be read leaves the form as it was: the next Save goes
// to the file the entries came from, entries without a control included,
// and never over the file that failed. Both the file that is not there and
// the name that is a folder.
TEST(LayoutFileTest, UnreadableFileChangesNothingAndTheNextSaveGoesWhereItWent) {
  for (const bool folder : {false, true}) {
    SCOPED_TRACE(folder ? "a folder" : "no such file");
    test::FormRig rig;
    rig.Type(0, "Roof 2");
    rig.form.data.FieldText[47] = "carried";  // no control: only files carry it
    rig.save.answer = (rig.dir / "site").string();
    ASSERT_TRUE(rig.form.OnSaveAs());
    if (folder) std::filesystem::create_directory(rig.dir / "other.dat");
    rig.ui.openFileAnswer = (rig.dir / "other.dat").string();
    EXPECT_FALSE(rig.form.OnLoad());
    EXPECT_EQ(rig.ui.messages.size(), 1u);
    EXPECT_EQ(rig.form.data.FieldText[47], "carried");

    rig.Type(1, "after");
    rig.save.answer.clear();
    ASSERT_TRUE(rig.form.OnSave());
    EXPECT_EQ(rig.save.filters.size(), 1u);  // no second dialog: the form kept its file
    const std::string site = rig.dir.Read("site.dat");
    EXPECT_NE(site.find("Pel.Layout.edit[=]Roof 2[;]\r\nPel.Layout.edit[=]after[;]\r\n"),
              std::string::npos);
    EXPECT_NE(site.find("Pel.Layout.edit[=]carried[;]\r\n"), std::string::npos);
    EXPECT_EQ(std::filesystem::is_directory(rig.dir / "other.dat"), folder);
    EXPECT_EQ(std::filesystem::exists(rig.dir / "other.dat"), folder);
  }
}

}  // namespace
}  // namespace pel
