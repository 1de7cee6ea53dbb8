/*
 * Joins the program name, the version and the folders from the FileLocations into one text, a
 * newline after every line.
 */
#include "shell/VersionText.h"

#include "shell/Edition.h"

namespace pel {

namespace {

std::string ListOf(const std::vector<std::string>& dirs) {
  std::string out;
  // The separator waits until out holds text: "a" and "b" give "a, b", no folders give an empty
  // string.
  for (const std::string& d : dirs) out += (out.empty() ? "" : ", ") + d;
  return out;
}

}  // namespace

std::string VersionText(std::string_view program, const FileLocations& where) {
  std::string text = std::string(program) + " " + std::string(VersionString) + "\n";
  text += std::string("files: ") +
          (where.besideProgram ? "beside the program" : "in the user's folders") + "\n";
  text += "configuration: " + where.configDir + "\n";
  text += "documents: " + where.documentsDir + "\n";
  text += "language files: " + ListOf(where.languageDirs) + "\n";
  text += "manual: " + ListOf(where.manualDirs) + "\n";
  return text;
}

}  // namespace pel
