#pragma once
// The settings and texts every command starts from, found where the window
// finds them: the configuration file of the user's folders (or beside the
// program), read as the window reads it, and the language it names. What
// could not be read is said on standard error; the CLI never rewrites the
// configuration, so nothing is moved aside or replaced.

#include "shell/FileLocations.h"
#include "shell/Settings.h"
#include "text/Texts.h"

namespace pel::cli {

// The folders of this copy: beside the program, or the user's folders of an
// installed one.
FileLocations CliFileLocations();

// The configuration in `where`, or the defaults where it is missing or could
// not be read (then said, with the file and the reason); values out of range
// take their defaults and are named.
Settings ReadCliSettings(const FileLocations& where);

// The language file of `languageId` from the folders of `where` into `texts`;
// the built-in texts stay, with a word, when there is none or it is refused.
void LoadCliLanguage(Texts& texts, const FileLocations& where, uint8_t languageId);

}  // namespace pel::cli
