#pragma once
// Where the program's files live. A program directory that can be written (the
// build folder, a portable copy, a folder of the user's on Windows) keeps
// every file beside the program. An installed program cannot write its own
// directory, so it keeps the configuration in the user's configuration folder
// (Windows: %APPDATA%\Pellator), what it writes for the user (self-test
// reports, layout files, PDFs) in the documents folder, and reads its
// language files from the install's share folder (Windows: the program's
// folder), where a copy in the user's configuration folder wins.

#include <cstdint>
#include <string>
#include <vector>

namespace pel {

// Whose rules place the files of a program that cannot write its folder.
enum class FolderRules { Posix, Windows };
#ifdef _WIN32
inline constexpr FolderRules kSystemFolderRules = FolderRules::Windows;
#else
inline constexpr FolderRules kSystemFolderRules = FolderRules::Posix;
#endif

// What the decision depends on; the front end collects it from the system.
struct FileLocationInputs {
  std::string programDir{};
  bool programDirWritable = true;
  std::string xdgConfigHome{};    // empty when unset
  std::string home{};             // empty when unset
  std::string xdgDocumentsDir{};  // empty when unset; see DocumentsDirFromUserDirs
  std::string shareDir{};         // the install's share/pellator; see ShareDirOf
  FolderRules rules = kSystemFolderRules;
  // Windows: %APPDATA%, the shell's documents folder and %USERPROFILE%, each
  // empty when the system names none.
  std::string appData{};
  std::string windowsDocumentsDir{};
  std::string userProfile{};
};

struct FileLocations {
  bool besideProgram = true;  // everything in the program directory, as always
  std::string configDir;      // holds Pel_config.ini
  std::string documentsDir;   // self-test reports, layout files, PDFs
  // Searched in order, the first folder that holds the file wins.
  std::vector<std::string> languageDirs;
  std::vector<std::string> manualDirs;
};

FileLocations DecideFileLocations(const FileLocationInputs& in);

// The inputs for a program in `programDir`, from this process's environment
// and the user's folder list; then the decision.
FileLocationInputs GatherFileLocationInputs(const std::string& programDir);
FileLocations LocateFiles(const std::string& programDir);

// Whether a file can be created in `dir` (tried with a probe file, which is
// removed again): the one test that also holds for read-only mounts and ACLs.
bool FolderWritable(const std::string& dir);

// The install's share/pellator for a program in <prefix>/bin.
std::string ShareDirOf(const std::string& programDir);

// The documents folder named by the user's folder list
// (~/.config/user-dirs.dirs: XDG_DOCUMENTS_DIR="$HOME/Dokumente"); empty when
// the text names none.
std::string DocumentsDirFromUserDirs(const std::string& text, const std::string& home);

// The first of `dirs` that holds `fileName`, or empty when none does.
std::string FindInDirs(const std::vector<std::string>& dirs, const std::string& fileName);

// The user manual's file name: "Pellator User Manual.pdf", and for another
// language "Pellator User Manual (German).pdf" and so on.
std::string ManualFileName(uint8_t languageId);

// The manual to open for `languageId`: its translation where one exists,
// otherwise the English one. When neither exists, the English manual's path
// in the first folder it is looked for in, to name it in the message.
struct ManualChoice {
  std::string path;
  bool found = false;
};
ManualChoice FindManual(const FileLocations& locations, uint8_t languageId);

// Makes `dir` and its parents; true when it exists afterwards.
bool MakeFolder(const std::string& dir);

}  // namespace pel
