// Files in a folder whose name is not ASCII, as a Windows user's profile often
// is (C:\Users\Jürgen): every reader and writer of the core finds, writes
// and replaces its file there under the name the user sees, not one spelt in
// the system's code page.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "firmware/FilePieces.h"
#include "gridform/LayoutFile.h"
#include "pages/AutoTestReport.h"
#include "shell/ConfigFile.h"
#include "shell/FileLocations.h"
#include "support/ScratchDir.h"
#include "text/LanguageFile.h"
#include "text/Texts.h"
#include "text/Utf8Path.h"
#include "trend/CsvLogReader.h"
#include "trend/CsvLogWriter.h"
#include "trend/LogColumn.h"

namespace pel {
namespace {

namespace fs = std::filesystem;

// "Jürgen" and "Überschuss – 电站" in UTF-8, written as bytes so that the
// source's own encoding cannot change them.
const std::string kUser = "J\xC3\xBCrgen";
// The literal is split after \x9C because a hex escape takes in every hex digit that follows, and
// the "be" of the next word would be read as part of it. In kUser the next letter is r, which is
// no hex digit.
const std::string kFile =
    "\xC3\x9C"
    "berschuss \xE2\x80\x93 \xE7\x94\xB5\xE7\xAB\x99";

// The names in `dir`, as UTF-8, read from the system's own listing.
std::set<std::string> NamesIn(const std::string& dir) {
  // A directory listing comes in no set order, so the names go into a set that can be compared as
  // a whole. Comparing whole sets also shows up files that should not be there.
  std::set<std::string> names;
  for (const fs::directory_entry& e : fs::directory_iterator(PathFromUtf8(dir)))
    names.insert(Utf8FromPath(e.path().filename()));
  return names;
}

std::string ReadAll(const std::string& path) {
  // Binary mode keeps \r\n as it is in the file; text mode on Windows would turn it into \n. A
  // file that cannot be opened reads as an empty string.
  std::ifstream in(PathFromUtf8(path), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Members are set up in the order they are declared, so scratch must stay above folder, whose path
// is built from it. In() joins a name as a path, which leaves the separator to the platform. The
// folder itself is made in SetUp, where a failed assertion keeps the test body from running.
struct Utf8Folder : ::testing::Test {
  test::ScratchDir scratch;
  std::string folder = Utf8FromPath(PathFromUtf8(scratch.str()) / PathFromUtf8(kUser));
  std::string In(const std::string& name) const {
    return Utf8FromPath(PathFromUtf8(folder) / PathFromUtf8(name));
  }
  void SetUp() override { ASSERT_TRUE(MakeFolder(folder)); }
};

TEST_F(Utf8Folder, NamesGoToTheSystemAndComeBackUnchanged) {
  // The name comes from the system's listing of the parent folder, so a folder created under a
  // misspelt name would show here even if every later call misspelt it in the same way.
  EXPECT_EQ(NamesIn(scratch.str()), std::set<std::string>{kUser});
  const std::string path = In(kFile);
  EXPECT_EQ(Utf8FromPath(PathFromUtf8(path).filename()), kFile);
  EXPECT_EQ(Utf8FromPath(PathFromUtf8(path).parent_path()), folder);
  std::FILE* f = OpenFile(path, "wb");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  EXPECT_EQ(NamesIn(folder), std::set<std::string>{kFile});
}

TEST_F(Utf8Folder, ConfigurationIsWrittenReplacedReadAndKeptAside) {
  const std::string path = ConfigFilePath(folder);
  Settings s;
  s.ComName = "COM7";
  // The path is a value inside the file, so this covers non-ASCII text in the contents as well as
  // in the file's own location.
  s.FirmwarePath = In(kFile + ".mot");
  ASSERT_TRUE(WriteConfigFile(path, s));
  s.InvAddr = 42;
  ASSERT_TRUE(WriteConfigFile(path, s));  // replaces the first
  // Exactly one name after two writes means that replacing left neither a temporary file nor an
  // older copy behind.
  EXPECT_EQ(NamesIn(folder), std::set<std::string>{"Pel_config.ini"});
  Settings read;
  ASSERT_TRUE(ReadConfigFile(path, read));
  EXPECT_EQ(read.InvAddr, 42u);
  EXPECT_EQ(read.FirmwarePath, s.FirmwarePath);
  EXPECT_EQ(KeepRefusedConfig(path), path + ".bad");
  // The refused file was moved and not copied, since its first name is gone from the folder.
  EXPECT_EQ(NamesIn(folder), std::set<std::string>{"Pel_config.ini.bad"});
}

TEST_F(Utf8Folder, LanguageFileIsFoundAndRead) {
  // The entry names the text and its index, with [=] before the value and [;] after it. Reading it
  // must replace the built-in sTitleString[0] with "Ein".
  ASSERT_TRUE(ReplaceFile(In(LanguageFileName(1)), "Pel.sTitleString.0[=]Ein[;]\r\n"));
  EXPECT_EQ(FindInDirs({folder}, LanguageFileName(1)), In(LanguageFileName(1)));
  Texts texts = BuiltInTexts();
  ASSERT_TRUE(LoadLanguage(texts, folder, 1));
  EXPECT_EQ(texts.sTitleString[0], "Ein");
}

TEST_F(Utf8Folder, ReportLogLayoutAndFirmwareFilesAreWrittenAndRead) {
  const Texts texts = BuiltInTexts();
  std::string reason;
  const std::string report = ReportFilePath(texts, folder, "AB12345678");
  ASSERT_TRUE(AppendToReport(texts, report, "block\r\n", reason)) << reason;
  ASSERT_TRUE(AppendToReport(texts, report, "block\r\n", reason)) << reason;
  // The same block twice shows that the second call added to the report and did not overwrite it.
  EXPECT_EQ(ReadAll(report), "block\r\nblock\r\n");

  const std::vector<LogColumn> columns = {{"AC power", "W", 0}};
  {
    // Each writer has a block of its own, so the first is gone before the second opens the file.
    // The second finds the same columns there and appends, and reading back then gives both rows.
    CsvLogWriter log;
    ASSERT_EQ(log.Open(In(kFile + ".csv"), columns), CsvLogWriter::Opened::Created) << log.Error();
    ASSERT_TRUE(log.Write({1000, 0}, std::vector<double>{3904}));
  }
  {
    CsvLogWriter log;
    ASSERT_EQ(log.Open(In(kFile + ".csv"), columns), CsvLogWriter::Opened::Appended) << log.Error();
    ASSERT_TRUE(log.Write({2000, 0}, std::vector<double>{3905}));
  }
  const CsvLogContent content = ReadCsvLog(In(kFile + ".csv"));
  ASSERT_EQ(content.result, CsvLogContent::Result::Ok) << content.reason;
  EXPECT_EQ(content.store->Size(), 2u);

  ASSERT_TRUE(WriteLayoutFile(In(kFile + ".dat"), "Pel.Form.1[=]x[;]\r\n").ok);
  FormData data;
  EXPECT_TRUE(ReadLayoutFile(In(kFile + ".dat"), data).ok);
  EXPECT_EQ(FileNameOf(In(kFile + ".dat")), kFile + ".dat");

  ASSERT_TRUE(ReplaceFile(In(kFile + ".bin"), std::string(300, '\x5A')));
  size_t bytes = 0;
  // The callback adds up the sizes and asks for more each time, so the check holds however the 300
  // bytes are cut into pieces.
  EXPECT_EQ(ReadFileInPieces(In(kFile + ".bin"),
                             [&bytes](const uint8_t*, size_t n) {
                               bytes += n;
                               return PieceResult::More;
                             }),
            FileReadResult::EndOfFile);
  EXPECT_EQ(bytes, 300u);

  // Four names for all the writing above: the second log writer went on in the first one's file,
  // and no helper file is left over.
  EXPECT_EQ(NamesIn(folder),
            (std::set<std::string>{"Auto test report of AB12345678.txt", kFile + ".csv",
                                   kFile + ".dat", kFile + ".bin"}));
}

}  // namespace
}  // namespace pel
