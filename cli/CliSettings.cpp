/*
 * Builds what a command starts from: the folders are located first, the settings are read from
 * them, and the language id in those settings selects the text file. Neither reader returns an
 * error; each falls back to defaults or built-in texts and reports on stderr, so stdout stays free
 * for command output.
 */
#include "CliSettings.h"

#include <QCoreApplication>
#include <cstdio>
#include <filesystem>

#include "shell/ConfigFile.h"
#include "text/LanguageFile.h"
#include "text/Utf8Path.h"

namespace pel::cli {

// Qt needs a live QCoreApplication to know the program's directory, so create it before this call.
FileLocations CliFileLocations() {
  return LocateFiles(QCoreApplication::applicationDirPath().toStdString());
}

Settings ReadCliSettings(const FileLocations& where) {
  Settings settings;
  ConfigNotes notes;
  const std::string path = ConfigFilePath(where.configDir);
  if (!ReadConfigFile(path, settings, &notes)) {
    // A first start has no file yet: nothing to say.
    if (!notes.missing)
      std::fprintf(stderr,
                   "pellator-cli: the configuration %s was not read: %s; the default settings "
                   "are used\n",
                   path.c_str(), notes.unread.c_str());
    // A fresh object, so that nothing a failed read left in `settings` reaches the caller.
    return Settings{};
  }
  for (const std::string& key : notes.defaultedKeys)
    std::fprintf(stderr, "pellator-cli: %s: %s is out of range; its default is used\n",
                 path.c_str(), key.c_str());
  for (const std::string& key : notes.notNumberKeys)
    std::fprintf(stderr, "pellator-cli: %s: %s is not a number; its default is used\n",
                 path.c_str(), key.c_str());
  return settings;
}

void LoadCliLanguage(Texts& texts, const FileLocations& where, uint8_t languageId) {
  const std::string name = LanguageFileName(languageId);
  const std::string found = FindInDirs(where.languageDirs, name);
  FileCheck why;
  // With no file found the load is skipped and `why` carries no reason, hence the second check
  // below.
  if (!found.empty() &&
      LoadLanguage(texts, Utf8FromPath(PathFromUtf8(found).parent_path()), languageId, &why))
    return;
  // As the window does: say so, keep the built-in texts and go on.
  std::fprintf(stderr, "Language File Not Founded.\n");
  if (!found.empty())
    std::fprintf(stderr, "pellator-cli: %s: %s\n", found.c_str(), why.reason.c_str());
}

}  // namespace pel::cli
