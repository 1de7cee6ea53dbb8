// Files the tool reads are checked before they are opened: a FIFO, a device,
// a folder or a huge file is refused with its reason and never hangs a
// reader or fills its memory.

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <filesystem>
#include <string>

#include "gridform/LayoutFile.h"
#include "shell/ConfigFile.h"
#include "support/ScratchDir.h"
#include "text/ReadableFile.h"

namespace pel {
namespace {

using test::ScratchDir;

// One table drives both functions with the same limit of 1024 bytes, so the check alone and the
// read must come to the same refusal for each path. The POSIX-only cases are added after the
// table, because FIFOs and /dev/zero do not exist on Windows.
TEST(ReadableFile, EachKindOfPathGetsItsRefusal) {
  ScratchDir dir;
  dir.Write("small.txt", "twelve bytes");
  dir.Write("large.txt", std::string(2048, 'x'));
  std::filesystem::create_directory(dir / "folder");
  struct Case {
    std::string path;
    FileRefusal refusal;
    const char* words;
  };
  std::vector<Case> cases = {
      {dir.File("small.txt"), FileRefusal::None, ""},
      {dir.File("missing.txt"), FileRefusal::Missing, "it does not exist"},
      {dir.File("folder"), FileRefusal::Folder, "it is a folder, not a file"},
      {dir.File("large.txt"), FileRefusal::TooLarge, "it is larger than 1 KiB"},
  };
#ifndef _WIN32
  // Opening a FIFO for reading normally blocks until a writer comes, and none comes here. A reader
  // that opened first and checked later would hang this test.
  ASSERT_EQ(mkfifo(dir.File("fifo").c_str(), 0600), 0);
  cases.push_back({dir.File("fifo"), FileRefusal::NotRegular, "it is not a regular file"});
  cases.push_back({"/dev/zero", FileRefusal::NotRegular, "it is not a regular file"});
  // The link itself is small and harmless to look at; the refusal has to come from its target, so
  // the check must follow links.
  std::filesystem::create_symlink("/dev/zero", dir / "zero-link");
  cases.push_back({dir.File("zero-link"), FileRefusal::NotRegular, "it is not a regular file"});
#endif
  for (const Case& c : cases) {
    const FileCheck check = CheckReadableFile(c.path, 1024);
    EXPECT_EQ(check.refusal, c.refusal) << c.path;
    // rfind with position 0 tests for a prefix, so the reason may go on after these words. The
    // empty words of the accepted case match any reason.
    EXPECT_EQ(check.reason.rfind(c.words, 0), 0u) << c.path << ": " << check.reason;
    // The buffer starts filled, so a refused read must empty it, not merely leave it alone.
    std::string bytes = "left over";
    const FileCheck read = ReadWholeFile(c.path, 1024, bytes);
    EXPECT_EQ(read.refusal, c.refusal) << c.path;
    EXPECT_EQ(bytes, c.refusal == FileRefusal::None ? "twelve bytes" : "") << c.path;
  }
}

TEST(ReadableFile, LimitIsInclusive) {
  ScratchDir dir;
  dir.Write("exact.txt", std::string(1024, 'x'));
  std::string bytes;
  EXPECT_TRUE(ReadWholeFile(dir.File("exact.txt"), 1024, bytes));
  EXPECT_EQ(bytes.size(), 1024u);
  // The buffer still holds the 1024 bytes of the first read; one byte over the limit must refuse
  // the file and clear them.
  EXPECT_FALSE(ReadWholeFile(dir.File("exact.txt"), 1023, bytes));
  EXPECT_TRUE(bytes.empty());
}

TEST(ReadableFile, ConfigurationThatCannotBeReadSaysWhy) {
  ScratchDir dir;
  const std::string path = ConfigFilePath(dir.Dir());
  struct Case {
    std::string content;  // written as the file; "<folder>" makes it a folder
    const char* unread;
  };
  // The second content breaks off in the middle of its third name, and the third has a blank COM
  // value. The blanks are one byte over the limit, so size is the reason given, not the lack of
  // settings.
  const Case cases[] = {
      {"", "it holds no settings"},
      {"Pel.sysconfig.Language[=]0[;]Pel.sysconfig.COM[=]COM4[;]Pel.sysconfig.Inva",
       "it holds too few settings (cut short?)"},
      {"Pel.sysconfig.Language[=]0[;]Pel.sysconfig.COM[=][;]Pel.sysconfig.Invaddr[=][;]",
       "a setting has no value"},
      {std::string(kMaxConfigFileBytes + 1, ' '), "it is larger than 64 KiB"},
      {"<folder>", "it is a folder, not a file"},
  };
  for (const Case& c : cases) {
    // The path may be a file or a folder left by the case before. remove_all takes away either,
    // and does nothing when the path is missing, as in the first round.
    std::filesystem::remove_all(path);
    if (c.content == "<folder>")
      std::filesystem::create_directory(path);
    else
      dir.Write("Pel_config.ini", c.content);
    Settings s;
    ConfigNotes notes;
    EXPECT_FALSE(ReadConfigFile(path, s, &notes)) << c.unread;
    EXPECT_FALSE(notes.missing);
    EXPECT_EQ(notes.unread.rfind(c.unread, 0), 0u) << notes.unread;
    // The cut-off content names COM4 before it breaks off, yet the settings must keep their
    // default: a refused file is not taken in part.
    EXPECT_EQ(s.ComName, Settings{}.ComName);
  }
  // The last case left a folder at the path; without this the file would not count as missing.
  std::filesystem::remove_all(path);
  ConfigNotes notes;
  Settings s;
  EXPECT_FALSE(ReadConfigFile(path, s, &notes));
  EXPECT_TRUE(notes.missing) << "a first start has no file: nothing to tell";
  EXPECT_EQ(notes.unread, "");
}

TEST(ReadableFile, LayoutFileThatIsNoFileIsRefusedWithoutOpeningIt) {
#ifdef _WIN32
  GTEST_SKIP() << "FIFOs and /dev/zero are POSIX";
#else
  ScratchDir dir;
  ASSERT_EQ(mkfifo(dir.File("record.dat").c_str(), 0600), 0);
  FormData data;
  // /dev/zero never ends, so a reader without the check would go on until memory ran out.
  for (const std::string& path : {dir.File("record.dat"), std::string("/dev/zero")}) {
    const FileResult read = ReadLayoutFile(path, data);
    EXPECT_FALSE(read.ok) << path;
    EXPECT_EQ(read.reason.rfind("it is not a regular file", 0), 0u) << read.reason;
  }
#endif
}

}  // namespace
}  // namespace pel
