/*
 * Overwrites texts with the entries of a language file. Loading runs a scanner over the file, and
 * its callback stores each finished entry at once: the section name picks the array, the entry's
 * index picks the slot. The key plays no part, so the order within a section decides which text is
 * replaced. The scanner counts from 0 again whenever the section name changes.
 */
#include "text/LanguageFile.h"

#include <filesystem>
#include <span>
#include <system_error>

#include "text/Utf8Path.h"

namespace pel {
namespace {

// One array as a language file sees it: its section name, its entries laid
// out flat, and how many of them a file may replace.
struct Section {
  std::string_view name;
  std::span<std::string> entries;
  size_t fromFile;
};

template <size_t N>
std::span<std::string> Flat(std::array<std::string, N>& a) {
  return {a.data(), N};
}

template <size_t R, size_t C>
std::span<std::string> Flat(std::array<std::array<std::string, C>, R>& a) {
  // One span over all rows needs them back to back. Flat index 30 of sTextV, with 28 entries a
  // page, is then page 1, entry 2.
  static_assert(sizeof(a) == sizeof(std::string) * R * C);
  return {a[0].data(), R * C};
}

}  // namespace

const char* LanguageFileName(uint8_t languageId) {
  switch (languageId) {
    case 1:
      return "Pel_Language_German.ini";
    case 2:
      return "Pel_Language_Italian.ini";
    case 3:
      return "Pel_Language_SimpleChinese.ini";
    default:
      return "Pel_Language_English.ini";
  }
}

bool StoreLanguageEntry(Texts& t, const Entry& entry) {
  // The limit may be below the array's size: sMenuText holds 11 texts but takes only indices 0 to
  // 9 from a file.
  const Section sections[] = {
      {"sSETTitle", Flat(t.sSETTitle), 37},
      {"sGridCMDT", Flat(t.sGridCMDT), 43},
      {"sGridErrorTable", Flat(t.sGridErrorTable), 8},
      {"sTestState", Flat(t.sTestState), 15},
      {"sTestTitle", Flat(t.sTestTitle), 9},
      {"sFlashSt", Flat(t.sFlashSt), 9},
      {"sPFModel", Flat(t.sPFModel), 7},
      {"sTitleString", Flat(t.sTitleString), 100},
      {"sInvState", Flat(t.sInvState), 5},
      {"PrintView", Flat(t.PrintView), 36},
      {"PrintText", Flat(t.PrintText), 57},
      {"sTextV", Flat(t.sTextV), 224},
      {"sButtonVew", Flat(t.sButtonVew), 32},
      {"sAboutText", Flat(t.sAboutText), 5},
      {"sMenuText", Flat(t.sMenuText), 10},
      // Ours, after the fifteen: every entry comes from a file.
      {"sToolText", Flat(t.sToolText), tooltext::kCount},
  };
  for (const Section& s : sections) {
    if (s.name != entry.section) continue;
    if (entry.index < 0 || static_cast<size_t>(entry.index) >= s.fromFile) return false;
    s.entries[static_cast<size_t>(entry.index)] = entry.value;
    return true;
  }
  return false;
}

bool LoadLanguage(Texts& texts, const std::string& programDir, uint8_t languageId, FileCheck* why) {
  const std::filesystem::path path =
      PathFromUtf8(programDir) / PathFromUtf8(LanguageFileName(languageId));
  // The result is dropped: an unknown section or surplus entry is skipped without failing the
  // load.
  EntryScanner scanner([&texts](const Entry& e) { StoreLanguageEntry(texts, e); });
  const FileCheck check = ScanFile(Utf8FromPath(path), scanner, kMaxLanguageFileBytes);
  if (why) *why = check;
  return static_cast<bool>(check);
}

}  // namespace pel
