#pragma once
// The configuration file beside the program, in the entry format of the
// language files.

#include <string>
#include <vector>

#include "shell/Settings.h"
#include "text/ReadableFile.h"

namespace pel {

std::string ConfigFilePath(const std::string& programDir);

// The file's bytes for these settings.
std::string ConfigFileText(const Settings& settings);

// The range a numeric setting must lie in; a value outside it gives the
// setting's default (an address of 999 would otherwise poll address 231).
struct SettingRange {
  const char* key;
  int64_t low;
  int64_t high;
};
extern const SettingRange kSettingRanges[3];

// The most a configuration file holds: a handful of short lines.
constexpr uint64_t kMaxConfigFileBytes = 64u << 10;

// Why a configuration file that is there was not taken.
enum class ConfigRefusal : uint8_t {
  None,        // taken, or there is no file
  File,        // the file itself (a folder, unreadable ...): see ConfigNotes::file
  NoValue,     // a setting has no value
  NoSettings,  // it holds no settings
  TooFew,      // it holds too few settings (cut short?)
};

// What reading found besides the settings: the keys whose value lay outside
// their range or held no number and were given their default, and why a file
// that is there was not taken ("it is a folder, not a file", "it holds no
// settings"), as words for the command line and as a kind for the window's
// own texts.
struct ConfigNotes {
  std::vector<std::string> defaultedKeys;  // out of range
  std::vector<std::string> notNumberKeys;  // written, but no number
  bool missing = false;                    // there is no file of that name
  std::string unread;                      // empty when the file was taken or is missing
  ConfigRefusal refusal = ConfigRefusal::None;
  FileCheck file;  // the check of the file, when it refused it
};

// Reads the file into `settings`. False when the file is missing, holds fewer
// than four accepted entries of its own section, or a number is missing; then
// `settings` is left as it was.
bool ReadConfigFile(const std::string& path, Settings& settings, ConfigNotes* notes = nullptr);

// Writes beside the old file and renames it over it, so that a failure never
// leaves half a file. False when nothing could be written; the old file stays
// and `failure` (when given) says why, with the path.
bool WriteConfigFile(const std::string& path, const Settings& settings,
                     std::string* failure = nullptr);

// Replaces `path` by `content` through a temporary file beside it. The new
// bytes reach the disk (file, then folder) before the rename, so a power
// loss leaves either the old file or the new one.
bool ReplaceFile(const std::string& path, const std::string& content,
                 std::string* failure = nullptr);

// Moves a file the reader refused aside as `path` + ".bad", replacing an
// older one, so that the defaults written next do not destroy what the user
// had. Returns the new path, or empty when there was nothing to keep or the
// move failed.
std::string KeepRefusedConfig(const std::string& path);

}  // namespace pel
