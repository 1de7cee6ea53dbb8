#pragma once
// What reading the configuration file found, as the one message the window
// shows at start: why a file was refused, or which values were given their
// default, in the texts of the window's language.

#include <functional>
#include <string>

#include "shell/ConfigFile.h"
#include "text/ToolTexts.h"

namespace pel {

// The caption the window gives the setting of a file key ("Invaddr" ->
// "Inv Add:").
using SettingCaption = std::function<std::string(const std::string& key)>;

// Empty when there is nothing to say (the file was taken whole, or there is
// none yet). `kept` is where a refused file was moved aside, empty when it
// could not be. One line per trouble, each naming every key it concerns.
std::string ConfigNotesMessage(const ConfigNotes& notes, const std::string& path,
                               const std::string& kept, const ToolTextArray& texts,
                               const SettingCaption& caption);

}  // namespace pel
