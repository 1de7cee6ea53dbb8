#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "shell/FileLocations.h"
#include "support/ScratchDir.h"

namespace pel {
namespace {

using test::ScratchDir;
using Dirs = std::vector<std::string>;

struct LocationCase {
  const char* name;
  FileLocationInputs in;
  bool besideProgram;
  const char* configDir;
  const char* documentsDir;
  Dirs languageDirs;
  Dirs manualDirs;
};

// programDir, writable, XDG_CONFIG_HOME, HOME, documents folder, share dir.
const LocationCase kLocationCases[] = {
    {"WritableProgramDirKeepsEverythingBesideIt",
     {"/opt/pel", true, "/home/t/cfg", "/home/t", "/home/t/Docs", "/opt/share/pellator"},
     true,
     "/opt/pel",
     "/opt/pel",
     {"/opt/pel"},
     {"/opt/pel"}},
    {"InstalledUsesXdgConfigHomeAndDocumentsDir",
     {"/usr/bin", false, "/home/t/cfg", "/home/t", "/home/t/Dokumente", "/usr/share/pellator"},
     false,
     "/home/t/cfg/pellator",
     "/home/t/Dokumente/Pellator",
     {"/home/t/cfg/pellator", "/usr/share/pellator", "/usr/bin"},
     {"/usr/share/pellator", "/usr/bin"}},
    {"InstalledWithoutXdgFallsBackToHome",
     {"/usr/bin", false, "", "/home/t", "", "/usr/share/pellator"},
     false,
     "/home/t/.config/pellator",
     "/home/t/Documents/Pellator",
     {"/home/t/.config/pellator", "/usr/share/pellator", "/usr/bin"},
     {"/usr/share/pellator", "/usr/bin"}},
    {"RelativeXdgFoldersAreIgnored",
     {"/usr/bin", false, "cfg", "/home/t", "Docs", "/usr/share/pellator"},
     false,
     "/home/t/.config/pellator",
     "/home/t/Documents/Pellator",
     {"/home/t/.config/pellator", "/usr/share/pellator", "/usr/bin"},
     {"/usr/share/pellator", "/usr/bin"}},
    {"TrailingSeparatorsDoNotChangeTheFolders",
     {"/usr/bin/", false, "/home/t/cfg/", "/home/t/", "", "/usr/share/pellator/"},
     false,
     "/home/t/cfg/pellator",
     "/home/t/Documents/Pellator",
     {"/home/t/cfg/pellator", "/usr/share/pellator", "/usr/bin"},
     {"/usr/share/pellator", "/usr/bin"}},
    {"NoHomeAtAllStaysBesideTheProgram",
     {"/usr/bin", false, "", "", "", "/usr/share/pellator"},
     false,
     "/usr/bin",
     "/usr/bin",
     {"/usr/bin", "/usr/share/pellator"},
     {"/usr/share/pellator", "/usr/bin"}},
    {"NoShareDirReadsBesideTheProgram",
     {"/media/cd/pel", false, "", "/home/t", "", ""},
     false,
     "/home/t/.config/pellator",
     "/home/t/Documents/Pellator",
     {"/home/t/.config/pellator", "/media/cd/pel"},
     {"/media/cd/pel"}},
};

class FileLocationsCase : public testing::TestWithParam<LocationCase> {};

TEST_P(FileLocationsCase, DecidesTheFolders) {
  const LocationCase& c = GetParam();
  const FileLocations got = DecideFileLocations(c.in);
  EXPECT_EQ(got.besideProgram, c.besideProgram);
  EXPECT_EQ(got.configDir, c.configDir);
  EXPECT_EQ(got.documentsDir, c.documentsDir);
  EXPECT_EQ(got.languageDirs, c.languageDirs);
  EXPECT_EQ(got.manualDirs, c.manualDirs);
}

INSTANTIATE_TEST_SUITE_P(Table, FileLocationsCase, testing::ValuesIn(kLocationCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FileLocations, ShareDirIsBesideTheBinFolder) {
  EXPECT_EQ(ShareDirOf("/usr/bin"), "/usr/share/pellator");
  EXPECT_EQ(ShareDirOf("/usr/local/bin/"), "/usr/local/share/pellator");
  EXPECT_EQ(ShareDirOf("/tmp/prefix/bin/../bin"), "/tmp/prefix/share/pellator");
}

struct UserDirsCase {
  const char* text;
  const char* home;
  const char* documents;
};

TEST(FileLocations, DocumentsFolderFromTheUserFolderList) {
  const UserDirsCase cases[] = {
      {"# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
       "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n",
       "/home/t", "/home/t/Dokumente"},
      {"XDG_DOCUMENTS_DIR=\"/srv/docs/\"\r\n", "/home/t", "/srv/docs"},
      {"XDG_DOCUMENTS_DIR=\"$HOME\"\n", "/home/t", "/home/t"},
      {"XDG_DOCUMENTS_DIR=\"$HOME/A\"\nXDG_DOCUMENTS_DIR=\"$HOME/B\"\n", "/home/t", "/home/t/B"},
      {"# XDG_DOCUMENTS_DIR=\"$HOME/Commented\"\n", "/home/t", ""},
      {"XDG_DOCUMENTS_DIR=\"relative/docs\"\n", "/home/t", ""},
      {"XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n", "", ""},
      {"XDG_DOCUMENTS_DIR=\"$HOME/unterminated\n", "/home/t", ""},
      {"", "/home/t", ""},
  };
  for (const UserDirsCase& c : cases)
    EXPECT_EQ(DocumentsDirFromUserDirs(c.text, c.home), c.documents) << c.text;
}

TEST(FileLocations, UsersOwnLanguageFileWinsOverTheShippedOne) {
  ScratchDir scratch;
  const std::string user = scratch.File("user");
  const std::string share = scratch.File("share");
  std::filesystem::create_directories(user);
  std::filesystem::create_directories(share);
  const std::string name = "Pel_Language_German.ini";
  const Dirs dirs = {user, share};

  EXPECT_EQ(FindInDirs(dirs, name), "");
  scratch.Write("share/" + name, "shipped");
  EXPECT_EQ(FindInDirs(dirs, name), (std::filesystem::path(share) / name).string());
  scratch.Write("user/" + name, "own");
  EXPECT_EQ(FindInDirs(dirs, name), (std::filesystem::path(user) / name).string());
  // A folder of that name is no file.
  std::filesystem::create_directories(scratch.File("user/Pel_Language_Italian.ini"));
  scratch.Write("share/Pel_Language_Italian.ini", "shipped");
  EXPECT_EQ(FindInDirs(dirs, "Pel_Language_Italian.ini"),
            (std::filesystem::path(share) / "Pel_Language_Italian.ini").string());
}

TEST(FileLocations, ManualInTheWindowsLanguageElseEnglishElseNamedWhereExpected) {
  ScratchDir scratch;
  std::filesystem::create_directories(scratch.File("share"));
  std::filesystem::create_directories(scratch.File("bin"));
  FileLocations where;
  where.manualDirs = {scratch.File("share"), scratch.File("bin")};
  const std::string english = "Pellator User Manual.pdf";
  const std::string german = "Pellator User Manual (German).pdf";

  ManualChoice none = FindManual(where, 1);
  EXPECT_FALSE(none.found);
  EXPECT_EQ(none.path, scratch.File("share/" + english));

  scratch.Write("bin/" + english, "%PDF-");
  EXPECT_EQ(FindManual(where, 1).path, scratch.File("bin/" + english));  // no translation
  EXPECT_TRUE(FindManual(where, 1).found);
  scratch.Write("share/" + german, "%PDF-");
  EXPECT_EQ(FindManual(where, 1).path, scratch.File("share/" + german));
  EXPECT_EQ(FindManual(where, 0).path, scratch.File("bin/" + english));
  EXPECT_EQ(FindManual(where, 9).path, scratch.File("bin/" + english));  // unknown language
}

TEST(FileLocations, ProgramBesideItsShareFolderIsInstalledEvenWhereItCouldWrite) {
  ScratchDir scratch;
  const std::string bin = scratch.File("prefix/bin");
  std::filesystem::create_directories(bin);
  EXPECT_TRUE(GatherFileLocationInputs(bin).programDirWritable);  // a portable copy
  std::filesystem::create_directories(scratch.File("prefix/share/pellator"));
  scratch.Write("prefix/share/pellator/Pel_Language_English.ini", "");
  EXPECT_FALSE(GatherFileLocationInputs(bin).programDirWritable);  // installed, run as root
}

TEST(FileLocations, WritableFolderIsProbedAndLeftClean) {
  ScratchDir scratch;
  EXPECT_TRUE(FolderWritable(scratch.Dir()));
  EXPECT_TRUE(std::filesystem::is_empty(scratch.Dir()));
  EXPECT_FALSE(FolderWritable(scratch.File("missing")));
  EXPECT_TRUE(MakeFolder(scratch.File("a/b/c")));
  EXPECT_TRUE(FolderWritable(scratch.File("a/b/c")));
  scratch.Write("plain", "x");
  EXPECT_FALSE(MakeFolder(scratch.File("plain/sub")));
}

}  // namespace
}  // namespace pel
