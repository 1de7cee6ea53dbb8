/*
 * Turns the notes of ReadConfigFile into lines in the window's language. A refused file gives two,
 * what became of it and why; a file that was taken gives one for out-of-range keys and one for
 * keys without a number, where there are such keys.
 */
#include "shell/ConfigNotesMessage.h"

#include <vector>

#include "text/FillIn.h"

namespace pel {
namespace {

// Why the file was refused, as a sentence of its own.
std::string RefusalText(const ConfigNotes& notes, const ToolTextArray& t) {
  switch (notes.refusal) {
    case ConfigRefusal::NoValue:
      return t[tooltext::kConfigNoValue];
    case ConfigRefusal::NoSettings:
      return t[tooltext::kConfigNoSettings];
    case ConfigRefusal::TooFew:
      return t[tooltext::kConfigTooFew];
    // Only this kind goes on to the second switch, where the file check tells which trouble it
    // was.
    case ConfigRefusal::File:
      break;
    case ConfigRefusal::None:
      return "";
  }
  switch (notes.file.refusal) {
    case FileRefusal::Folder:
      return t[tooltext::kConfigFolder];
    case FileRefusal::NotRegular:
      return t[tooltext::kConfigNotRegular];
    case FileRefusal::TooLarge:
      return FillIn(t[tooltext::kConfigTooLarge], {SizeWords(kMaxConfigFileBytes)});
    case FileRefusal::Unreadable:
    // ReadConfigFile leaves the refusal at None for a missing file, so that case does not come
    // from there.
    case FileRefusal::Missing:
    case FileRefusal::None:
      break;
  }
  // The system's own words: they come in the system's language.
  return FillIn(t[tooltext::kConfigUnreadable], {notes.file.reason});
}

// "\"Inv Add:\", \"Period(ms):\"".
std::string Captions(const std::vector<std::string>& keys, const SettingCaption& caption) {
  std::string out;
  for (const std::string& k : keys) out += (out.empty() ? "\"" : ", \"") + caption(k) + "\"";
  return out;
}

}  // namespace

std::string ConfigNotesMessage(const ConfigNotes& notes, const std::string& path,
                               const std::string& kept, const ToolTextArray& t,
                               const SettingCaption& caption) {
  std::vector<std::string> lines;
  if (notes.refusal != ConfigRefusal::None) {
    lines.push_back(kept.empty() ? FillIn(t[tooltext::kConfigNotReadNotKept], {path})
                                 : FillIn(t[tooltext::kConfigRefused], {path, kept}));
    lines.push_back(RefusalText(notes, t));
  }
  // ReadConfigFile resets the notes on a refusal, so its key lists are filled only for a file that
  // was taken.
  if (!notes.defaultedKeys.empty())
    lines.push_back(
        FillIn(t[tooltext::kConfigDefaulted], {path, Captions(notes.defaultedKeys, caption)}));
  if (!notes.notNumberKeys.empty())
    lines.push_back(
        FillIn(t[tooltext::kConfigNotNumber], {path, Captions(notes.notNumberKeys, caption)}));
  std::string text;
  // The break precedes each line but the first, so no lines give an empty string.
  for (const std::string& line : lines) text += (text.empty() ? "" : "\n") + line;
  return text;
}

}  // namespace pel
