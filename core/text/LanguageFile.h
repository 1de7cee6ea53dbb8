#pragma once
// Language files: they replace the built-in texts entry by entry.

#include <cstdint>
#include <string>

#include "text/EntryScanner.h"
#include "text/Texts.h"

namespace pel {

// File name of a language, "Pel_Language_English.ini" for 0 and any unknown id.
const char* LanguageFileName(uint8_t languageId);

// Stores one scanned entry into the array its section names, if the array
// takes that entry from a file. Returns whether something was stored.
bool StoreLanguageEntry(Texts& texts, const Entry& entry);

// Reads the language file of `languageId` from `programDir` into `texts`.
// False when no such file exists; `texts` keep what they held.
bool LoadLanguage(Texts& texts, const std::string& programDir, uint8_t languageId);

}  // namespace pel
