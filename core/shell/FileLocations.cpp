#include "shell/FileLocations.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "shell/Edition.h"
#include "text/ReadableFile.h"
#include "text/Utf8Path.h"

#ifdef _WIN32
#include <shlobj.h>
#include <windows.h>

#include "text/WideText.h"
#endif

namespace pel {
namespace {

namespace fs = std::filesystem;

// Joins and tidies a path; no trailing separator, so that equal folders
// compare equal.
std::string Join(const std::string& dir, const std::string& name = {}) {
  fs::path p = PathFromUtf8(dir);
  if (!name.empty()) p /= PathFromUtf8(name);
  std::string s = Utf8FromPath(p.lexically_normal());
  while (s.size() > 1 && (s.back() == '/' || s.back() == '\\')) s.pop_back();
  return s;
}

// Folders named by the environment count only when absolute: a relative one
// would move with the current directory (and the XDG rules say to ignore it).
bool Usable(const std::string& dir) {
  return !dir.empty() && PathFromUtf8(dir).is_absolute();
}

void AddOnce(std::vector<std::string>& dirs, const std::string& dir) {
  if (dir.empty() || std::find(dirs.begin(), dirs.end(), dir) != dirs.end()) return;
  dirs.push_back(dir);
}

#ifdef _WIN32
// The environment in UTF-8: the narrow one is in the code page and loses
// every name it cannot spell.
std::string Env(const char* name) {
  const std::wstring wide = WideFromUtf8(name);
  const wchar_t* v = _wgetenv(wide.c_str());
  return v ? Utf8FromWide(v) : "";
}

// Where the shell keeps the user's documents (moved by the user or a policy,
// it need not be under the profile).
std::string ShellDocumentsDir() {
  PWSTR path = nullptr;
  std::string dir;
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Documents, 0, nullptr, &path)))
    dir = Utf8FromWide(path);
  CoTaskMemFree(path);
  return dir;
}
#else
std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}
#endif

// An installed Windows program keeps its language files and manual beside
// it (there is no share folder); the user's own copy of a language file in
// %APPDATA%\Pellator wins. Without any of the user's folders it stays in its
// own, where writing then fails and is reported.
FileLocations DecideWindowsLocations(const FileLocationInputs& in, const std::string& programDir) {
  FileLocations out;
  out.besideProgram = false;
  if (Usable(in.appData))
    out.configDir = Join(in.appData, "Pellator");
  else if (Usable(in.userProfile))
    out.configDir = Join(Join(Join(in.userProfile, "AppData"), "Roaming"), "Pellator");
  else
    out.configDir = programDir;

  if (Usable(in.windowsDocumentsDir))
    out.documentsDir = Join(in.windowsDocumentsDir, "Pellator");
  else if (Usable(in.userProfile))
    out.documentsDir = Join(Join(in.userProfile, "Documents"), "Pellator");
  else
    out.documentsDir = programDir;

  AddOnce(out.languageDirs, out.configDir);
  AddOnce(out.languageDirs, programDir);
  AddOnce(out.manualDirs, programDir);
  return out;
}

}  // namespace

FileLocations DecideFileLocations(const FileLocationInputs& in) {
  FileLocations out;
  const std::string programDir = Join(in.programDir);
  if (in.programDirWritable) {
    out.besideProgram = true;
    out.configDir = out.documentsDir = programDir;
    out.languageDirs = {programDir};
    out.manualDirs = {programDir};
    return out;
  }
  out.besideProgram = false;
  if (in.rules == FolderRules::Windows) return DecideWindowsLocations(in, programDir);
  // Without a home of any kind there is nowhere better than the program
  // directory; writing there then fails and is reported as it always was.
  if (Usable(in.xdgConfigHome))
    out.configDir = Join(in.xdgConfigHome, "pellator");
  else if (Usable(in.home))
    out.configDir = Join(Join(in.home, ".config"), "pellator");
  else
    out.configDir = programDir;

  if (Usable(in.xdgDocumentsDir))
    out.documentsDir = Join(in.xdgDocumentsDir, "Pellator");
  else if (Usable(in.home))
    out.documentsDir = Join(Join(in.home, "Documents"), "Pellator");
  else
    out.documentsDir = programDir;

  const std::string share = in.shareDir.empty() ? std::string() : Join(in.shareDir);
  AddOnce(out.languageDirs, out.configDir);
  AddOnce(out.languageDirs, share);
  AddOnce(out.languageDirs, programDir);  // a read-only copy that carries its files
  AddOnce(out.manualDirs, share);
  AddOnce(out.manualDirs, programDir);
  return out;
}

std::string ShareDirOf(const std::string& programDir) {
  const fs::path bin = PathFromUtf8(Join(programDir));
  return Join(Utf8FromPath(bin.parent_path() / "share" / "pellator"));
}

std::string DocumentsDirFromUserDirs(const std::string& text, const std::string& home) {
  static const std::string kKey = "XDG_DOCUMENTS_DIR=";
  std::string found;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t lead = line.find_first_not_of(" \t");
    if (lead == std::string::npos || line.compare(lead, kKey.size(), kKey) != 0) continue;
    std::string value = line.substr(lead + kKey.size());
    if (value.size() < 2 || value.front() != '"') continue;
    const size_t close = value.find('"', 1);
    if (close == std::string::npos) continue;
    value = value.substr(1, close - 1);
    // The file holds either "$HOME/..." or an absolute path; the last line wins,
    // as when the shell reads it.
    if (value == "$HOME" || value.rfind("$HOME/", 0) == 0) {
      if (!Usable(home)) continue;
      found = value.size() > 6 ? Join(home, value.substr(6)) : Join(home);
    } else if (Usable(value)) {
      found = Join(value);
    }
  }
  return found;
}

std::string FindInDirs(const std::vector<std::string>& dirs, const std::string& fileName) {
  for (const std::string& dir : dirs) {
    std::error_code ec;
    const fs::path p = PathFromUtf8(dir) / PathFromUtf8(fileName);
    if (fs::is_regular_file(p, ec)) return Utf8FromPath(p);
  }
  return {};
}

std::string ManualFileName(uint8_t languageId) {
  // Named like the language files, so a translator names both alike.
  static const char* const kLanguage[] = {"", "German", "Italian", "SimpleChinese"};
  std::string name = std::string(EditionTable[0].Title) + " User Manual";
  if (languageId > 0 && languageId < std::size(kLanguage))
    name += std::string(" (") + kLanguage[languageId] + ")";
  return name + ".pdf";
}

ManualChoice FindManual(const FileLocations& locations, uint8_t languageId) {
  for (const uint8_t id : {languageId, uint8_t{0}}) {
    const std::string path = FindInDirs(locations.manualDirs, ManualFileName(id));
    if (!path.empty()) return {path, true};
  }
  const std::string first = locations.manualDirs.empty() ? "" : locations.manualDirs.front();
  return {Utf8FromPath(PathFromUtf8(first) / PathFromUtf8(ManualFileName(0))), false};
}

bool MakeFolder(const std::string& dir) {
  std::error_code ec;
  fs::create_directories(PathFromUtf8(dir), ec);
  return fs::is_directory(PathFromUtf8(dir), ec);
}

bool FolderWritable(const std::string& dir) {
  const fs::path probe = PathFromUtf8(dir) / ".pellator-write-probe";
  {
    std::ofstream f(probe, std::ios::binary | std::ios::app);
    if (!f) return false;
  }
  std::error_code ec;
  fs::remove(probe, ec);
  return true;
}

FileLocationInputs GatherFileLocationInputs(const std::string& programDir) {
  FileLocationInputs in;
  in.programDir = programDir;
#ifdef _WIN32
  // A copy in a folder of the user's keeps its files beside it; one under
  // Program Files cannot write there and uses the user's folders.
  in.programDirWritable = FolderWritable(programDir);
  in.appData = Env("APPDATA");
  in.userProfile = Env("USERPROFILE");
  in.windowsDocumentsDir = ShellDocumentsDir();
#else
  // A program installed beside its share folder is an installed one even for
  // a user who could write its folder (root): its files are the user's.
  std::error_code ec;
  const bool installed =
      fs::is_regular_file(PathFromUtf8(ShareDirOf(programDir)) / "Pel_Language_English.ini", ec);
  in.programDirWritable = !installed && FolderWritable(programDir);
  in.xdgConfigHome = Env("XDG_CONFIG_HOME");
  in.home = Env("HOME");
  in.xdgDocumentsDir = Env("XDG_DOCUMENTS_DIR");
  if (!Usable(in.xdgDocumentsDir)) {
    const std::string configHome = Usable(in.xdgConfigHome)
                                       ? in.xdgConfigHome
                                       : (Usable(in.home) ? Join(in.home, ".config") : "");
    if (!configHome.empty()) {
      // A few lines; anything but a small file is no list of folders.
      std::string text;
      ReadWholeFile(configHome + "/user-dirs.dirs", 64u << 10, text);
      in.xdgDocumentsDir = DocumentsDirFromUserDirs(text, in.home);
    }
  }
  in.shareDir = ShareDirOf(programDir);
#endif
  return in;
}

FileLocations LocateFiles(const std::string& programDir) {
  return DecideFileLocations(GatherFileLocationInputs(programDir));
}

}  // namespace pel
