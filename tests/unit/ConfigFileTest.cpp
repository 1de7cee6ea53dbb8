/*
 * Checks the settings file in both directions: the exact bytes written, and which files the reader
 * accepts, corrects or refuses. Most tests put a file into a ScratchDir of their own, read it into
 * a Settings object and compare all fields at once through Show, with Make building the expected
 * settings. The later tests follow the file on disk, where a refused file is set aside before
 * defaults replace it and a failed save must leave the old file whole.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "shell/ConfigFile.h"
#include "support/ScratchDir.h"

namespace pel {
namespace {

// Reads in binary mode, so the CR LF line ends are compared as they stand on the disk.
constexpr auto ReadBytes = &test::ScratchDir::ReadFile;
using test::ScratchDir;

// The file as the tool writes it with the defaults: a blank line, the banner
// (18 asterisks, "Sysconfig", 27 asterisks) and six entries, each line CR LF.
const std::string kDefaultFile = "\r\n" + std::string(18, '*') + "Sysconfig" +
                                 std::string(27, '*') +
                                 "\r\n"
                                 "Pel.sysconfig.configversion[=]V1.2[;]\r\n"
                                 "Pel.sysconfig.Language[=]0[;]\r\n"
                                 "Pel.sysconfig.COM[=]COM1[;]\r\n"
                                 "Pel.sysconfig.Invaddr[=]1[;]\r\n"
                                 "Pel.sysconfig.SCItime[=]495[;]\r\n"
                                 "Pel.sysconfig.FWfilepath[=][;]\r\n";

// The settings as one line of text, so that a mismatch shows every field.
std::string Show(const Settings& s) {
  return "Language " + std::to_string(s.LanguageId) + ", COM \"" + s.ComName + "\", Invaddr " +
         std::to_string(s.InvAddr) + ", SCItime " + std::to_string(s.SciTime) + ", FWfilepath \"" +
         s.FirmwarePath + "\"";
}

// Fills the same five fields that Show prints. A setting added to only one of the two would either
// not be set in the expected values or differ without any test noticing.
Settings Make(uint8_t language, std::string com, uint32_t addr, uint32_t period, std::string fw) {
  Settings s;
  s.LanguageId = language;
  s.ComName = std::move(com);
  s.InvAddr = addr;
  s.SciTime = period;
  s.FirmwarePath = std::move(fw);
  return s;
}

// The text is checked by itself and again after a round through the disk, which also catches line
// ends being translated on the way out.
TEST(ConfigFile, DefaultFileHasTheExactBytes) {
  EXPECT_EQ(ConfigFileText(Settings{}), kDefaultFile);
  ScratchDir dir;
  const std::string path = ConfigFilePath(dir.Dir());
  EXPECT_EQ(std::filesystem::path(path).filename(), "Pel_config.ini");
  ASSERT_TRUE(WriteConfigFile(path, Settings{}));
  EXPECT_EQ(ReadBytes(path), kDefaultFile);
}

// The address is unsigned but printed as a signed number, so 0xFFFFFFFF appears as -1. Each search
// includes the closing mark and the line end, so a value with extra digits would not match.
TEST(ConfigFile, NumbersArePrintedAsSignedDecimals) {
  const std::string text =
      ConfigFileText(Make(3, "/dev/ttyUSB0", 0xFFFFFFFFu, 1000, "/srv/fw/a.mot"));
  EXPECT_NE(text.find("Pel.sysconfig.Language[=]3[;]\r\n"), std::string::npos);
  EXPECT_NE(text.find("Pel.sysconfig.COM[=]/dev/ttyUSB0[;]\r\n"), std::string::npos);
  EXPECT_NE(text.find("Pel.sysconfig.Invaddr[=]-1[;]\r\n"), std::string::npos);
  EXPECT_NE(text.find("Pel.sysconfig.SCItime[=]1000[;]\r\n"), std::string::npos);
  EXPECT_NE(text.find("Pel.sysconfig.FWfilepath[=]/srv/fw/a.mot[;]\r\n"), std::string::npos);
}

struct ReadCase {
  const char* what;
  std::string file;
  bool accepted;
  Settings expected;  // what the settings hold afterwards
};

// A file is accepted when it has at least four entries of our section, counted afresh after an
// entry of another section, and no number is left empty or blank. A refused file changes nothing,
// even if some of its entries were good.
TEST(ConfigFile, ReaderCountsAcceptedEntries) {
  // The settings before reading; a refused file must leave them as they are.
  const Settings before = Make(2, "COM7", 9, 300, "old.bin");
  // With this prefix an entry belongs to our section; keys and values are added to it below.
  const std::string e = "Pel.sysconfig.";
  // Some outcomes are easy to miss. Keys in the wrong case still count towards the four, though
  // their values are ignored. Another section resets the count but not the values already read:
  // language 0 from the default file survives in the COM9 case. Text that is no number gives the
  // default, so "x7" yields address 1, not the earlier 9. In the last case 500 filler bytes leave
  // only "Pel.sysconfi" inside the first 512, so the entry has to be joined across two pieces.
  const ReadCase cases[] = {
      {"the default file", kDefaultFile, true, Settings{}},
      {"four entries are enough",
       e + "Language[=]1[;]\r\n" + e + "COM[=]COM3[;]\r\n" + e + "Invaddr[=]5[;]\r\n" + e +
           "SCItime[=]1000[;]\r\n",
       true, Make(1, "COM3", 5, 1000, "old.bin")},
      {"three entries are refused",
       e + "COM[=]COM3[;]\r\n" + e + "Invaddr[=]5[;]\r\n" + e + "SCItime[=]1000[;]\r\n", false,
       before},
      {"the version entry counts",
       e + "configversion[=]V1.2[;]" + e + "COM[=]COM3[;]" + e + "Invaddr[=]5[;]" + e +
           "SCItime[=]1000[;]",
       true, Make(2, "COM3", 5, 1000, "old.bin")},
      {"an empty address refuses the whole file",
       kDefaultFile + e + "Invaddr[=][;]\r\n" + e + "COM[=]COM4[;]\r\n", false, before},
      {"a blank period refuses the whole file", e + "SCItime[=]   [;]" + kDefaultFile, false,
       before},
      {"an empty language refuses the whole file", kDefaultFile + e + "Language[=][;]", false,
       before},
      {"another section after the entries restarts the count",
       kDefaultFile + "Pel.Layout.radio[=]1[;]\r\n", false, before},
      {"four entries after another section are enough",
       kDefaultFile + "Pel.Layout.radio[=]1[;]\r\n" + e + "COM[=]COM9[;]" + e + "Invaddr[=]2[;]" +
           e + "SCItime[=]200[;]" + e + "FWfilepath[=]x.hex[;]",
       true, Make(0, "COM9", 2, 200, "x.hex")},
      {"another section before the entries is ignored",
       "Pel.Layout.radio[=]1[;]\r\n" + kDefaultFile, true, Settings{}},
      {"keys are compared with their case",
       e + "configversion[=]V1.2[;]" + e + "language[=]3[;]" + e + "com[=]COM5[;]" + e +
           "Invaddr[=]4[;]",
       true, Make(2, "COM7", 4, 300, "old.bin")},
      {"a section of another case is not ours",
       "Pel.Sysconfig.Language[=]3[;]" + e + "COM[=]COM5[;]" + e + "Invaddr[=]4[;]" + e +
           "SCItime[=]100[;]",
       false, before},
      {"blanks and trailing text are skipped",
       e + "Language[=]2[;]" + e + "COM[=]COM1[;]" + e + "Invaddr[=]  17 (RS485)[;]" + e +
           "SCItime[=]+1000ms[;]",
       true, Make(2, "COM1", 17, 1000, "old.bin")},
      {"a value that is no number gives that setting's default",
       e + "Language[=]2[;]" + e + "COM[=]COM3[;]" + e + "Invaddr[=]x7[;]" + e +
           "SCItime[=]fast[;]",
       true, Make(2, "COM3", 1, 495, "old.bin")},
      {"an entry split by the 512-byte pieces",
       std::string(500, '#') + e + "COM[=]/dev/ttyUSB0[;]" + e + "Language[=]1[;]" + e +
           "Invaddr[=]3[;]" + e + "SCItime[=]250[;]",
       true, Make(1, "/dev/ttyUSB0", 3, 250, "old.bin")},
  };
  for (const ReadCase& c : cases) {
    ScratchDir dir;
    // Each case starts from a new copy, so values read in one cannot hide a missing one in the
    // next.
    Settings s = before;
    EXPECT_EQ(ReadConfigFile(dir.Write("Pel_config.ini", c.file), s), c.accepted) << c.what;
    EXPECT_EQ(Show(s), Show(c.expected)) << c.what;
  }
}

// Languages 0 to 3, addresses 1 to 255 and periods 150 to 60000 are kept here, bounds included.
// The range has to be judged on the full number: cut to eight bits, 999 would become address 231
// and 258 would become language 2. One bad value costs only its own key; the others keep what the
// file says.
TEST(ConfigFile, ValueOutOfRangeTakesThatKeysDefaultAndIsNamed) {
  const std::string e = "Pel.sysconfig.";
  // Supplies four entries each time, just enough for acceptance, so that the outcome depends on
  // the values alone. There is no firmware path among them, so the expected one stays empty.
  auto file = [&](const std::string& language, const std::string& addr, const std::string& period) {
    return e + "Language[=]" + language + "[;]" + e + "COM[=]COM3[;]" + e + "Invaddr[=]" + addr +
           "[;]" + e + "SCItime[=]" + period + "[;]";
  };
  struct Case {
    const char* what;
    std::string file;
    Settings expected;
    std::vector<std::string> defaulted;
  };
  const Case cases[] = {
      {"every bound itself is kept",
       file("3", "255", "60000"),
       Make(3, "COM3", 255, 60000, ""),
       {}},
      {"the lowest values are kept", file("0", "1", "150"), Make(0, "COM3", 1, 150, ""), {}},
      {"a period the line cannot carry",
       file("1", "5", "140"),
       Make(1, "COM3", 5, 495, ""),
       {"SCItime"}},
      {"an address of 999 is no address 231",
       file("1", "999", "495"),
       Make(1, "COM3", 1, 495, ""),
       {"Invaddr"}},
      {"a negative address", file("1", "-1", "495"), Make(1, "COM3", 1, 495, ""), {"Invaddr"}},
      {"the broadcast address", file("1", "0", "495"), Make(1, "COM3", 1, 495, ""), {"Invaddr"}},
      {"a period of 0 would poll every millisecond",
       file("1", "5", "0"),
       Make(1, "COM3", 5, 495, ""),
       {"SCItime"}},
      {"a period that never ends",
       file("1", "5", "4294967295"),
       Make(1, "COM3", 5, 495, ""),
       {"SCItime"}},
      {"a language that does not exist",
       file("258", "5", "200"),
       Make(0, "COM3", 5, 200, ""),
       {"Language"}},
      {"all three at once",
       file("9", "300", "5"),
       Make(0, "COM3", 1, 495, ""),
       {"Language", "Invaddr", "SCItime"}},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    Settings s;
    ConfigNotes notes;
    ASSERT_TRUE(ReadConfigFile(dir.Write("Pel_config.ini", c.file), s, &notes)) << c.what;
    EXPECT_EQ(Show(s), Show(c.expected)) << c.what;
    // The whole list is compared, so a key named without cause fails the case just as a missing
    // one does.
    EXPECT_EQ(notes.defaultedKeys, c.defaulted) << c.what;
  }
}

// Text without a number is listed apart from numbers out of range, so notNumberKeys gets both
// names and defaultedKeys stays empty. Such entries still count as accepted; otherwise only COM
// and SCItime would be left and the file would be refused.
TEST(ConfigFile, ValueWithoutANumberTakesItsDefaultAndIsNamed) {
  const std::string e = "Pel.sysconfig.";
  ScratchDir dir;
  Settings s;
  ConfigNotes notes;
  ASSERT_TRUE(
      ReadConfigFile(dir.Write("Pel_config.ini", e + "Language[=]de[;]" + e + "COM[=]COM3[;]" + e +
                                                     "Invaddr[=]abc[;]" + e + "SCItime[=]700[;]"),
                     s, &notes));
  EXPECT_EQ(Show(s), Show(Make(0, "COM3", 1, 700, "")));
  EXPECT_EQ(notes.notNumberKeys, (std::vector<std::string>{"Language", "Invaddr"}));
  EXPECT_TRUE(notes.defaultedKeys.empty());
  EXPECT_EQ(notes.refusal, ConfigRefusal::None);
}

TEST(ConfigFile, RefusedFileIsKeptAsideBeforeTheDefaultsReplaceIt) {
  ScratchDir dir;
  const std::string path = ConfigFilePath(dir.Dir());
  const std::string refused = "Pel.sysconfig.COM[=]/dev/ttyUSB3[;]Pel.sysconfig.Invaddr[=][;]";
  dir.Write("Pel_config.ini", refused);
  Settings s;
  ASSERT_FALSE(ReadConfigFile(path, s));
  // The order matters: once the defaults are written, the refused content is gone from this path.
  // The new name is the full old one with ".bad" added, and it is returned so that the caller can
  // tell the user.
  EXPECT_EQ(KeepRefusedConfig(path), path + ".bad");
  ASSERT_TRUE(WriteConfigFile(path, Settings{}));
  EXPECT_EQ(ReadBytes(path + ".bad"), refused);
  EXPECT_EQ(ReadBytes(path), kDefaultFile);
  // Nothing to keep when there is no file.
  EXPECT_EQ(KeepRefusedConfig(dir.File("none.ini")), "");
}

// Saving does not create the missing directory. The message has to hold both the path and the
// system's reason, and it is printed if either search fails.
TEST(ConfigFile, FailedSaveSaysWhereAndWhy) {
  ScratchDir dir;
  std::string failure;
  EXPECT_FALSE(WriteConfigFile(dir.File("no-such-dir/Pel_config.ini"), Settings{}, &failure));
  EXPECT_NE(failure.find("no-such-dir/Pel_config.ini"), std::string::npos) << failure;
  EXPECT_NE(failure.find("No such file or directory"), std::string::npos) << failure;
}

// A missing file gives the same false as a refused one and leaves the settings as they were.
TEST(ConfigFile, MissingFileIsRefused) {
  ScratchDir dir;
  Settings s;
  EXPECT_FALSE(ReadConfigFile(ConfigFilePath(dir.Dir()), s));
  EXPECT_EQ(Show(s), Show(Settings{}));
}

// The second write goes over an existing file, so this covers replacing as well as creating. The
// firmware path contains a blank and several points, which must come back unchanged.
TEST(ConfigFile, WrittenSettingsReadBack) {
  ScratchDir dir;
  const std::string path = ConfigFilePath(dir.Dir());
  const Settings written = Make(1, "/dev/ttyUSB0", 17, 1000, "/home/tech/fw/inverter 4.3.mot");
  ASSERT_TRUE(WriteConfigFile(path, Settings{}));
  ASSERT_TRUE(WriteConfigFile(path, written));
  Settings read;
  ASSERT_TRUE(ReadConfigFile(path, read));
  EXPECT_EQ(Show(read), Show(written));
  // The new content goes through a file with this suffix, and a successful save must not leave it
  // behind.
  EXPECT_FALSE(std::filesystem::exists(path + ".new"));
}

TEST(ConfigFile, FailedWriteLeavesTheOldFile) {
  ScratchDir dir;
  const std::string path = ConfigFilePath(dir.Dir());
  ASSERT_TRUE(WriteConfigFile(path, Settings{}));
  // A directory where the replacement would be written makes the write fail.
  std::filesystem::create_directory(path + ".new");
  // These settings differ from the defaults in language, port, address and period, so the byte
  // comparison that follows would show any part of them reaching the old file.
  EXPECT_FALSE(WriteConfigFile(path, Make(3, "COM2", 2, 2, "")));
  EXPECT_EQ(ReadBytes(path), kDefaultFile);
  // Here the save fails without a string for the reason, which callers may leave out.
  EXPECT_FALSE(WriteConfigFile(dir.File("no-such-dir/Pel_config.ini"), Settings{}));
}

}  // namespace
}  // namespace pel
