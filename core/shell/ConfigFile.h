#pragma once
// The configuration file beside the program, in the entry format of the
// language files.

#include <string>

#include "shell/Settings.h"

namespace pel {

std::string ConfigFilePath(const std::string& programDir);

// The file's bytes for these settings.
std::string ConfigFileText(const Settings& settings);

// Reads the file into `settings`. False when the file is missing, holds fewer
// than four accepted entries of its own section, or a number is missing; then
// `settings` is left as it was.
bool ReadConfigFile(const std::string& path, Settings& settings);

// Writes beside the old file and renames it over it, so that a failure never
// leaves half a file. False when nothing could be written; the old file stays.
bool WriteConfigFile(const std::string& path, const Settings& settings);

// Replaces `path` by `content` through a temporary file beside it.
bool ReplaceFile(const std::string& path, const std::string& content);

}  // namespace pel
