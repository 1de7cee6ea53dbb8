/*
 * Writes the settings as text entries, reads them back and replaces the file on disk. Reading runs
 * a scanner whose callback fills a copy of the settings and counts entries; the copy reaches the
 * caller only when the file, its numbers and the count all pass. Numbers that are out of range or
 * no number fall back to defaults and are noted by key. Writing goes through a temporary file and
 * a rename.
 */
#include "shell/ConfigFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <system_error>

#include "link/LineTiming.h"
#include "shell/FileReplacement.h"
#include "text/EntryScanner.h"
#include "text/Utf8Path.h"

namespace pel {
namespace {

constexpr std::string_view kSection = "sysconfig";

bool Blank(const std::string& value) {
  return value.find_first_not_of(" \t") == std::string::npos;
}

// Optional blanks, an optional sign and digits; what follows the digits is
// ignored. A value that holds no number at all gives nothing.
std::optional<int64_t> ParseDecimal(const std::string& value) {
  size_t i = 0;
  while (i < value.size() && (value[i] == ' ' || value[i] == '\t')) ++i;
  bool negative = false;
  if (i < value.size() && (value[i] == '+' || value[i] == '-')) negative = value[i++] == '-';
  // "12ms" gives 12, while "-" and "ms" give nothing, which the caller keeps apart from a written
  // 0.
  if (i >= value.size() || value[i] < '0' || value[i] > '9') return std::nullopt;
  int64_t n = 0;
  for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i) {
    n = n * 10 + (value[i] - '0');
    // Clamping after each digit bounds the next step too: 4294967295 * 10 + 9 is far inside 64
    // bits, so no run of digits overflows.
    if (n > 0xFFFFFFFFLL) n = 0xFFFFFFFFLL;  // saturate; the setting keeps 32 bits
  }
  return negative ? -n : n;
}

const SettingRange* RangeOf(const std::string& key) {
  for (const SettingRange& r : kSettingRanges)
    if (key == r.key) return &r;
  return nullptr;
}

std::string UnreadWords(ConfigRefusal refusal, const FileCheck& check) {
  switch (refusal) {
    case ConfigRefusal::NoValue:
      return "a setting has no value";
    case ConfigRefusal::NoSettings:
      return "it holds no settings";
    case ConfigRefusal::TooFew:
      return "it holds too few settings (cut short?)";
    case ConfigRefusal::File:
      return check.reason;
    case ConfigRefusal::None:
      break;
  }
  return "";
}

std::string Failure(const std::string& path, int error) {
  return path + ": " + std::strerror(error);
}

}  // namespace

// Language ids 0..3; a slave address a byte holds, but never 0: a stored
// broadcast would make every later request reach every inverter on the line
// (the Parameter page's address change types it in on purpose); a period the
// line can carry.
const SettingRange kSettingRanges[3] = {
    {"Language", 0, 3},
    {"Invaddr", 1, 255},
    {"SCItime", kShortestPollPeriodMs, kLongestPollPeriodMs},
};

std::string ConfigFilePath(const std::string& programDir) {
  return Utf8FromPath(PathFromUtf8(programDir) / "Pel_config.ini");
}

// Six entries, so a written file clears the reader's minimum of four. The keys must stay spelled
// as ReadConfigFile and kSettingRanges have them.
std::string ConfigFileText(const Settings& s) {
  auto number = [](uint32_t v) { return std::to_string(static_cast<int32_t>(v)); };
  std::string text = "\r\n******************Sysconfig***************************\r\n";
  text += "Pel.sysconfig.configversion[=]V1.2[;]\r\n";
  text += "Pel.sysconfig.Language[=]" + number(s.LanguageId) + "[;]\r\n";
  text += "Pel.sysconfig.COM[=]" + s.ComName + "[;]\r\n";
  text += "Pel.sysconfig.Invaddr[=]" + number(s.InvAddr) + "[;]\r\n";
  text += "Pel.sysconfig.SCItime[=]" + number(s.SciTime) + "[;]\r\n";
  text += "Pel.sysconfig.FWfilepath[=]" + s.FirmwarePath + "[;]\r\n";
  return text;
}

bool ReadConfigFile(const std::string& path, Settings& settings, ConfigNotes* notes) {
  Settings read = settings;
  ConfigNotes found;
  int count = 0;
  bool refused = false;
  std::string previousSection;
  bool first = true;
  // The callback must be able to stop the scanner, which is itself built from that callback; the
  // pointer is set below, before the scan starts.
  EntryScanner* self = nullptr;
  EntryScanner scanner([&](const Entry& e) {
    // The count covers one unbroken run of a section and restarts at 0 when the section name
    // changes.
    if (first || e.section != previousSection) count = 0;
    first = false;
    previousSection = e.section;
    if (e.section != kSection) return;
    // An empty number makes the whole file unreadable; one that is written
    // but is no number (a slip of a hand edit) gives the setting's default.
    auto number = [&](auto& target, auto fallback) {
      if (Blank(e.value)) {
        refused = true;
        self->Stop();
        return;
      }
      std::optional<int64_t> n = ParseDecimal(e.value);
      const SettingRange* range = RangeOf(e.key);
      if (!n) {
        found.notNumberKeys.push_back(e.key);
      } else if (range && (*n < range->low || *n > range->high)) {
        // An Invaddr of 999 lies outside 1..255: the key is noted, the number dropped and the
        // default stored, yet the entry still counts towards the four.
        found.defaultedKeys.push_back(e.key);
        n.reset();
      }
      target = n ? static_cast<std::remove_reference_t<decltype(target)>>(*n) : fallback;
      ++count;
    };
    const Settings defaults;
    if (e.key == "Language") {
      number(read.LanguageId, defaults.LanguageId);
    } else if (e.key == "COM") {
      // Text is taken as written: an empty COM is kept and counted, where an empty number would
      // refuse the file.
      read.ComName = e.value;
      ++count;
    } else if (e.key == "Invaddr") {
      number(read.InvAddr, defaults.InvAddr);
    } else if (e.key == "SCItime") {
      number(read.SciTime, defaults.SciTime);
    } else if (e.key == "FWfilepath") {
      read.FirmwarePath = e.value;
      ++count;
    } else {
      // An unknown key, configversion among them, sets nothing but still counts as an entry.
      ++count;
    }
  });
  self = &scanner;
  const FileCheck check = ScanFile(path, scanner, kMaxConfigFileBytes);
  // The first match wins: a file error outranks a blank number, and a blank number outranks the
  // count, which stopping the scan may have cut short. Three entries are too few, four are enough.
  const ConfigRefusal refusal = !check       ? ConfigRefusal::File
                                : refused    ? ConfigRefusal::NoValue
                                : count == 0 ? ConfigRefusal::NoSettings
                                : count <= 3 ? ConfigRefusal::TooFew
                                             : ConfigRefusal::None;
  if (refusal != ConfigRefusal::None) {
    if (notes) {
      *notes = ConfigNotes{};
      // A missing file is no refusal: only this flag is set, and ConfigNotesMessage then has
      // nothing to say.
      notes->missing = check.refusal == FileRefusal::Missing;
      if (!notes->missing) {
        notes->refusal = refusal;
        notes->file = check;
        notes->unread = UnreadWords(refusal, check);
      }
    }
    return false;
  }
  settings = read;
  if (notes) *notes = std::move(found);
  return true;
}

bool ReplaceFile(const std::string& path, const std::string& content, std::string* failure) {
  const std::string temporary = path + ".new";
  int error = 0;
  if (!WriteFileDurably(temporary, content, error)) {
    std::error_code ignored;
    // A folder may stand at the temporary name and be why the write failed; remove would delete it
    // if empty, so it is left alone.
    if (!std::filesystem::is_directory(PathFromUtf8(temporary), ignored))
      std::filesystem::remove(PathFromUtf8(temporary), ignored);
    if (failure) *failure = Failure(path, error);
    return false;
  }
  if (!RenameOver(temporary, path, error)) {
    std::error_code ignored;
    std::filesystem::remove(PathFromUtf8(temporary), ignored);
    if (failure) *failure = Failure(path, error);
    return false;
  }
  SyncFolderOf(path);
  return true;
}

std::string KeepRefusedConfig(const std::string& path) {
  std::error_code ec;
  // Only a regular file is moved; for a folder or a missing file the result is empty, and the
  // error code keeps the test from throwing.
  if (!std::filesystem::is_regular_file(PathFromUtf8(path), ec)) return {};
  const std::string kept = path + ".bad";
  int error = 0;
  return RenameOver(path, kept, error) ? kept : std::string();
}

bool WriteConfigFile(const std::string& path, const Settings& settings, std::string* failure) {
  return ReplaceFile(path, ConfigFileText(settings), failure);
}

}  // namespace pel
