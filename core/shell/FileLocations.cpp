#include "shell/FileLocations.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "shell/Edition.h"

namespace pel {
namespace {

namespace fs = std::filesystem;

// Joins and tidies a path; no trailing separator, so that equal folders
// compare equal.
std::string Join(const std::string& dir, const std::string& name = {}) {
  fs::path p = fs::path(dir);
  if (!name.empty()) p /= name;
  std::string s = p.lexically_normal().string();
  while (s.size() > 1 && (s.back() == '/' || s.back() == '\\')) s.pop_back();
  return s;
}

// Folders named by the environment count only when absolute: a relative one
// would move with the current directory (and the XDG rules say to ignore it).
bool Usable(const std::string& dir) {
  return !dir.empty() && fs::path(dir).is_absolute();
}

void AddOnce(std::vector<std::string>& dirs, const std::string& dir) {
  if (dir.empty() || std::find(dirs.begin(), dirs.end(), dir) != dirs.end()) return;
  dirs.push_back(dir);
}

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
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
  const fs::path bin(Join(programDir));
  return Join((bin.parent_path() / "share" / "pellator").string());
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
      found = Join(home + value.substr(5));
    } else if (Usable(value)) {
      found = Join(value);
    }
  }
  return found;
}

std::string FindInDirs(const std::vector<std::string>& dirs, const std::string& fileName) {
  for (const std::string& dir : dirs) {
    std::error_code ec;
    const fs::path p = fs::path(dir) / fileName;
    if (fs::is_regular_file(p, ec)) return p.string();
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
  return {(fs::path(first) / ManualFileName(0)).string(), false};
}

bool MakeFolder(const std::string& dir) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  return fs::is_directory(dir, ec);
}

bool FolderWritable(const std::string& dir) {
  const fs::path probe = fs::path(dir) / ".pellator-write-probe";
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
  // A program installed beside its share folder is an installed one even for
  // a user who could write its folder (root): its files are the user's.
  std::error_code ec;
  const bool installed =
      fs::is_regular_file(fs::path(ShareDirOf(programDir)) / "Pel_Language_English.ini", ec);
  in.programDirWritable = !installed && FolderWritable(programDir);
  in.xdgConfigHome = Env("XDG_CONFIG_HOME");
  in.home = Env("HOME");
  in.xdgDocumentsDir = Env("XDG_DOCUMENTS_DIR");
  if (!Usable(in.xdgDocumentsDir)) {
    const std::string configHome = Usable(in.xdgConfigHome)
                                       ? in.xdgConfigHome
                                       : (Usable(in.home) ? Join(in.home, ".config") : "");
    if (!configHome.empty()) {
      std::ifstream f(fs::path(configHome) / "user-dirs.dirs", std::ios::binary);
      const std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
      in.xdgDocumentsDir = DocumentsDirFromUserDirs(text, in.home);
    }
  }
  in.shareDir = ShareDirOf(programDir);
  return in;
}

FileLocations LocateFiles(const std::string& programDir) {
  return DecideFileLocations(GatherFileLocationInputs(programDir));
}

}  // namespace pel
