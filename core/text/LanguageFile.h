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

// The most a language file holds: the four shipped ones are a few dozen KiB.
constexpr uint64_t kMaxLanguageFileBytes = 4u << 20;

// Reads the language file of `languageId` from `programDir` into `texts`.
// False when no such file exists or it is no file to read (`why`, when given,
// says which); `texts` keep what they held.
bool LoadLanguage(Texts& texts, const std::string& programDir, uint8_t languageId,
                  FileCheck* why = nullptr);

}  // namespace pel
