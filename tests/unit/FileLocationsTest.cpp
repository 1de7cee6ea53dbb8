/*
 * Tests where configuration, documents, language files and manuals are looked for, on Posix and on
 * Windows. The first part is a table that goes through one decision function with plain inputs and
 * needs no folders on disk. The later tests cover the helpers around it: deriving the share
 * folder, reading the user folder list, searching folders in order, choosing a manual and probing
 * for write access. Those that touch the disk work in a scratch folder and build it up step by
 * step, so the order of writes and expectations matters.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "shell/FileLocations.h"
#include "support/HostPaths.h"
#include "support/ScratchDir.h"

namespace pel {
namespace {

using test::Abs;
using test::In;
using test::ScratchDir;
using Dirs = std::vector<std::string>;

struct LocationCase {
  const char* name;
  // Rows use designated initializers: they must keep the member order of FileLocationInputs, and a
  // member left out has its default value, which stands for a folder the system did not name.
  FileLocationInputs in;
  // True in the rows with a writable program folder, where configuration, documents, language
  // files and manuals all stay there and the user's folders and the share folder are passed over.
  // It stays false when the program folder is merely the last resort because no user folder is
  // known.
  bool besideProgram;
  // For a program folder that cannot be written, Posix rows take an absolute xdgConfigHome, else
  // .config under home, else the program folder. Windows rows take an absolute appData, else
  // AppData/Roaming under the profile, else the program folder. The application's own subfolder is
  // added except beside the program.
  std::string configDir;
  std::string documentsDir;
  // In search order: the configuration folder comes first so that a user's own file wins, then the
  // share folder on Posix, then the program folder. A folder that would appear twice is listed
  // once: without a home, usr/bin is both configuration and program folder but stands only at the
  // front.
  Dirs languageDirs;
  // Unlike the language folders, these leave out the user's configuration folder.
  Dirs manualDirs;
};

// A case reads as its name in the test list, not as its bytes.
void PrintTo(const LocationCase& c, std::ostream* os) {
  *os << c.name;
}

constexpr FolderRules kPosix = FolderRules::Posix;
constexpr FolderRules kWindows = FolderRules::Windows;

// Each system's rules, decided alike on either system: the folders are
// absolute ones of the system the test runs on.
const LocationCase kLocationCases[] = {
    {"WritableProgramDirKeepsEverythingBesideIt",
     {.programDir = Abs("opt/pel"),
      .programDirWritable = true,
      .xdgConfigHome = Abs("home/t/cfg"),
      .home = Abs("home/t"),
      .xdgDocumentsDir = Abs("home/t/Docs"),
      .shareDir = Abs("opt/share/pellator"),
      .rules = kPosix},
     true,
     Abs("opt/pel"),
     Abs("opt/pel"),
     {Abs("opt/pel")},
     {Abs("opt/pel")}},
    {"InstalledUsesXdgConfigHomeAndDocumentsDir",
     {.programDir = Abs("usr/bin"),
      .programDirWritable = false,
      .xdgConfigHome = Abs("home/t/cfg"),
      .home = Abs("home/t"),
      .xdgDocumentsDir = Abs("home/t/Dokumente"),
      .shareDir = Abs("usr/share/pellator"),
      .rules = kPosix},
     false,
     Abs("home/t/cfg/pellator"),
     Abs("home/t/Dokumente/Pellator"),
     {Abs("home/t/cfg/pellator"), Abs("usr/share/pellator"), Abs("usr/bin")},
     {Abs("usr/share/pellator"), Abs("usr/bin")}},
    {"InstalledWithoutXdgFallsBackToHome",
     {.programDir = Abs("usr/bin"),
      .programDirWritable = false,
      .home = Abs("home/t"),
      .shareDir = Abs("usr/share/pellator"),
      .rules = kPosix},
     false,
     Abs("home/t/.config/pellator"),
     Abs("home/t/Documents/Pellator"),
     {Abs("home/t/.config/pellator"), Abs("usr/share/pellator"), Abs("usr/bin")},
     {Abs("usr/share/pellator"), Abs("usr/bin")}},
    {"RelativeXdgFoldersAreIgnored",
     {.programDir = Abs("usr/bin"),
      .programDirWritable = false,
      .xdgConfigHome = "cfg",
      .home = Abs("home/t"),
      .xdgDocumentsDir = "Docs",
      .shareDir = Abs("usr/share/pellator"),
      .rules = kPosix},
     false,
     Abs("home/t/.config/pellator"),
     Abs("home/t/Documents/Pellator"),
     {Abs("home/t/.config/pellator"), Abs("usr/share/pellator"), Abs("usr/bin")},
     {Abs("usr/share/pellator"), Abs("usr/bin")}},
    {"TrailingSeparatorsDoNotChangeTheFolders",
     {.programDir = Abs("usr/bin/"),
      .programDirWritable = false,
      .xdgConfigHome = Abs("home/t/cfg/"),
      .home = Abs("home/t/"),
      .shareDir = Abs("usr/share/pellator/"),
      .rules = kPosix},
     false,
     Abs("home/t/cfg/pellator"),
     Abs("home/t/Documents/Pellator"),
     {Abs("home/t/cfg/pellator"), Abs("usr/share/pellator"), Abs("usr/bin")},
     {Abs("usr/share/pellator"), Abs("usr/bin")}},
    {"NoHomeAtAllStaysBesideTheProgram",
     {.programDir = Abs("usr/bin"),
      .programDirWritable = false,
      .shareDir = Abs("usr/share/pellator"),
      .rules = kPosix},
     false,
     Abs("usr/bin"),
     Abs("usr/bin"),
     {Abs("usr/bin"), Abs("usr/share/pellator")},
     {Abs("usr/share/pellator"), Abs("usr/bin")}},
    {"NoShareDirReadsBesideTheProgram",
     {.programDir = Abs("media/cd/pel"),
      .programDirWritable = false,
      .home = Abs("home/t"),
      .rules = kPosix},
     false,
     Abs("home/t/.config/pellator"),
     Abs("home/t/Documents/Pellator"),
     {Abs("home/t/.config/pellator"), Abs("media/cd/pel")},
     {Abs("media/cd/pel")}},
    {"WindowsCopyInAWritableFolderKeepsEverythingBesideIt",
     {.programDir = Abs("Tools/Pellator"),
      .programDirWritable = true,
      .rules = kWindows,
      .appData = Abs("Users/ann/AppData/Roaming"),
      .windowsDocumentsDir = Abs("Users/ann/Documents"),
      .userProfile = Abs("Users/ann")},
     true,
     Abs("Tools/Pellator"),
     Abs("Tools/Pellator"),
     {Abs("Tools/Pellator")},
     {Abs("Tools/Pellator")}},
    {"WindowsInstallUsesAppDataAndTheShellsDocuments",
     {.programDir = Abs("Program Files/Pellator"),
      .programDirWritable = false,
      .xdgConfigHome = Abs("home/t/cfg"),  // not Windows' own: ignored
      .home = Abs("home/t"),
      .shareDir = Abs("Program Files/share/pellator"),
      .rules = kWindows,
      .appData = Abs("Users/ann/AppData/Roaming"),
      .windowsDocumentsDir = Abs("Data/Docs of ann"),
      .userProfile = Abs("Users/ann")},
     false,
     Abs("Users/ann/AppData/Roaming/Pellator"),
     Abs("Data/Docs of ann/Pellator"),
     {Abs("Users/ann/AppData/Roaming/Pellator"), Abs("Program Files/Pellator")},
     {Abs("Program Files/Pellator")}},
    {"WindowsWithoutAppDataOrDocumentsUsesTheProfile",
     {.programDir = Abs("Program Files/Pellator"),
      .programDirWritable = false,
      .rules = kWindows,
      .appData = "AppData",  // relative: ignored
      .userProfile = Abs("Users/ann")},
     false,
     Abs("Users/ann/AppData/Roaming/Pellator"),
     Abs("Users/ann/Documents/Pellator"),
     {Abs("Users/ann/AppData/Roaming/Pellator"), Abs("Program Files/Pellator")},
     {Abs("Program Files/Pellator")}},
    {"WindowsWithNoUserFoldersStaysBesideTheProgram",
     {.programDir = Abs("Program Files/Pellator/"), .programDirWritable = false, .rules = kWindows},
     false,
     Abs("Program Files/Pellator"),
     Abs("Program Files/Pellator"),
     {Abs("Program Files/Pellator")},
     {Abs("Program Files/Pellator")}},
};

// Carries no state of its own; it exists so that a table row becomes a separately named test.
class FileLocationsCase : public testing::TestWithParam<LocationCase> {};

TEST_P(FileLocationsCase, DecidesTheFolders) {
  const LocationCase& c = GetParam();
  // The results are compared as exact strings, so the decision must also drop trailing separators:
  // "usr/bin/" and "usr/bin" have to give the same text.
  const FileLocations got = DecideFileLocations(c.in);
  EXPECT_EQ(got.besideProgram, c.besideProgram);
  EXPECT_EQ(got.configDir, c.configDir);
  EXPECT_EQ(got.documentsDir, c.documentsDir);
  EXPECT_EQ(got.languageDirs, c.languageDirs);
  EXPECT_EQ(got.manualDirs, c.manualDirs);
}

// The row names become part of the test names, so they must be unique and made of letters and
// digits, or GoogleTest rejects them.
INSTANTIATE_TEST_SUITE_P(Table, FileLocationsCase, testing::ValuesIn(kLocationCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FileLocations, ShareDirIsBesideTheBinFolder) {
  EXPECT_EQ(ShareDirOf(Abs("usr/bin")), Abs("usr/share/pellator"));
  EXPECT_EQ(ShareDirOf(Abs("usr/local/bin/")), Abs("usr/local/share/pellator"));
  // The ".." is resolved before the last folder is replaced: tmp/prefix/bin/../bin is
  // tmp/prefix/bin, whose neighbour is tmp/prefix/share.
  EXPECT_EQ(ShareDirOf(Abs("tmp/prefix/bin/../bin")), Abs("tmp/prefix/share/pellator"));
}

// An empty result means that the list names no usable folder, which is how commented, relative and
// unterminated entries are expected to end.
struct UserDirsCase {
  std::string text;
  std::string home;
  std::string documents;
};

// $HOME is replaced by the home given, and with an empty home such an entry yields nothing. Of two
// assignments the later one counts, and a closing slash or a carriage return at the line end does
// not reach the result.
TEST(FileLocations, DocumentsFolderFromTheUserFolderList) {
  const std::string home = Abs("home/t");
  const UserDirsCase cases[] = {
      {"# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
       "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n",
       home, Abs("home/t/Dokumente")},
      {"XDG_DOCUMENTS_DIR=\"" + Abs("srv/docs") + "/\"\r\n", home, Abs("srv/docs")},
      {"XDG_DOCUMENTS_DIR=\"$HOME\"\n", home, home},
      {"XDG_DOCUMENTS_DIR=\"$HOME/A\"\nXDG_DOCUMENTS_DIR=\"$HOME/B\"\n", home, Abs("home/t/B")},
      {"# XDG_DOCUMENTS_DIR=\"$HOME/Commented\"\n", home, ""},
      {"XDG_DOCUMENTS_DIR=\"relative/docs\"\n", home, ""},
      {"XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n", "", ""},
      {"XDG_DOCUMENTS_DIR=\"$HOME/unterminated\n", home, ""},
      {"", home, ""},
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
  // The order is the precedence: the shipped file is found while the user has none, and is hidden
  // as soon as the user's own copy appears.
  const Dirs dirs = {user, share};

  EXPECT_EQ(FindInDirs(dirs, name), "");
  scratch.Write("share/" + name, "shipped");
  EXPECT_EQ(FindInDirs(dirs, name), (std::filesystem::path(share) / name).string());
  scratch.Write("user/" + name, "own");
  EXPECT_EQ(FindInDirs(dirs, name), (std::filesystem::path(user) / name).string());
  // A folder of that name is no file.
  std::filesystem::create_directories(scratch.File("user/Pel_Language_Italian.ini"));
  // The user's folder holds a directory of this name, so the search must go on to the shared one
  // instead of stopping at the first match by name.
  scratch.Write("share/Pel_Language_Italian.ini", "shipped");
  EXPECT_EQ(FindInDirs(dirs, "Pel_Language_Italian.ini"),
            (std::filesystem::path(share) / "Pel_Language_Italian.ini").string());
}

TEST(FileLocations, ManualInTheWindowsLanguageElseEnglishElseNamedWhereExpected) {
  ScratchDir scratch;
  std::filesystem::create_directories(scratch.File("share"));
  std::filesystem::create_directories(scratch.File("bin"));
  // FindManual gets nothing but the two manual folders here; the other members keep their
  // defaults.
  FileLocations where;
  where.manualDirs = {scratch.File("share"), scratch.File("bin")};
  const std::string english = "Pellator User Manual.pdf";
  const std::string german = "Pellator User Manual (German).pdf";

  // With no manual on disk the path is still filled, with the English name in the first folder,
  // even though language 1 asks for the German one. Callers therefore have to look at found and
  // not at whether the path is empty.
  ManualChoice none = FindManual(where, 1);
  EXPECT_FALSE(none.found);
  EXPECT_EQ(none.path, In(scratch.File("share"), english));

  scratch.Write("bin/" + english, "%PDF-");
  EXPECT_EQ(FindManual(where, 1).path, In(scratch.File("bin"), english));  // no translation
  EXPECT_TRUE(FindManual(where, 1).found);
  scratch.Write("share/" + german, "%PDF-");
  EXPECT_EQ(FindManual(where, 1).path, In(scratch.File("share"), german));
  // The share folder comes first but holds just the German manual by now, so English is found in
  // the second folder.
  EXPECT_EQ(FindManual(where, 0).path, In(scratch.File("bin"), english));
  EXPECT_EQ(FindManual(where, 9).path, In(scratch.File("bin"), english));  // unknown language
}

TEST(FileLocations, ProgramBesideItsShareFolderIsInstalledEvenWhereItCouldWrite) {
  ScratchDir scratch;
  const std::string bin = scratch.File("prefix/bin");
  std::filesystem::create_directories(bin);
  // Must run before the share folder is created, since the same bin folder is judged differently
  // afterwards.
  EXPECT_TRUE(GatherFileLocationInputs(bin).programDirWritable);  // a portable copy
  std::filesystem::create_directories(scratch.File("prefix/share/pellator"));
  scratch.Write("prefix/share/pellator/Pel_Language_English.ini", "");
#ifdef _WIN32
  // Windows has no share folder: only a folder that cannot be written (one
  // under Program Files) makes an installed copy.
  EXPECT_TRUE(GatherFileLocationInputs(bin).programDirWritable);
#else
  // The flag is thus more than a plain write test: the folder can still be written, yet the share
  // folder beside it makes the answer false, which sends configuration and documents to the user's
  // folders.
  EXPECT_FALSE(GatherFileLocationInputs(bin).programDirWritable);  // installed, run as root
#endif
}

TEST(FileLocations, WritableFolderIsProbedAndLeftClean) {
  ScratchDir scratch;
  EXPECT_TRUE(FolderWritable(scratch.Dir()));
  // Has to come before anything else is written here: an empty folder shows that the probe left no
  // file behind.
  EXPECT_TRUE(std::filesystem::is_empty(scratch.Dir()));
  EXPECT_FALSE(FolderWritable(scratch.File("missing")));
  // Missing parents are created along the way.
  EXPECT_TRUE(MakeFolder(scratch.File("a/b/c")));
  EXPECT_TRUE(FolderWritable(scratch.File("a/b/c")));
  scratch.Write("plain", "x");
  // A plain file stands where a parent folder is needed; the failure has to come back as false,
  // because an exception would fail the test.
  EXPECT_FALSE(MakeFolder(scratch.File("plain/sub")));
}

}  // namespace
}  // namespace pel
