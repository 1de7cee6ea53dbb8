// The entry files beside the program: language and configuration. The first
// input byte chooses the pieces the scanner is fed in (0: one byte at a time),
// the rest is the file. Checked besides memory safety: the pieces give the
// entries of one whole feed; a language file stores exactly what its entries
// say; a configuration that is accepted reads back the same once written, one
// that is refused leaves the settings as they were.

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "shell/ConfigFile.h"
#include "support/TextEntries.h"
#include "text/EntryScanner.h"
#include "text/LanguageFile.h"

namespace {

struct Seen {
  std::string section, key, value;
  int index;
  bool operator==(const Seen&) const = default;
};

std::vector<Seen> Scan(std::string_view text, size_t piece) {
  std::vector<Seen> seen;
  pel::EntryScanner scanner([&seen](const pel::Entry& e) {
    seen.push_back({e.section, e.key, e.value, e.index});
  });
  for (size_t at = 0; at < text.size(); at += piece) scanner.Feed(text.substr(at, piece));
  return seen;
}

void Check(bool condition) {
  if (!condition) std::abort();
}

// A program directory of its own for the files of this process.
class ProgramDir {
 public:
  ProgramDir()
      : path_(std::filesystem::temp_directory_path() /
              ("pellator-fuzz-entries-" + std::to_string(getpid()))) {
    std::filesystem::create_directories(path_);
  }
  ~ProgramDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  std::string Write(const std::string& name, std::string_view bytes) const {
    const std::string file = (path_ / name).string();
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return file;
  }
  std::string str() const { return path_.string(); }

 private:
  std::filesystem::path path_;
};

std::string Show(const pel::Settings& s) {
  return std::to_string(s.LanguageId) + "|" + s.ComName + "|" + std::to_string(s.InvAddr) + "|" +
         std::to_string(s.SciTime) + "|" + s.FirmwarePath;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const ProgramDir dir;
  if (size == 0) return 0;
  const size_t piece = data[0] == 0 ? 1 : data[0];
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

  const std::vector<Seen> whole = Scan(text, text.size() + 1);
  Check(Scan(text, piece) == whole);

  // Language: read through the file in its 512-byte pieces, against the
  // entries stored one by one through the tests' own list of the arrays.
  static const pel::Texts builtIn = pel::BuiltInTexts();
  pel::Texts read = builtIn;
  dir.Write(pel::LanguageFileName(0), text);
  Check(pel::LoadLanguage(read, dir.str(), 0));
  pel::Texts expected = builtIn;
  std::vector<pel::test::TextSection> sections = pel::test::Sections(expected);
  for (const Seen& e : whole)
    for (pel::test::TextSection& s : sections)
      if (s.name == e.section && static_cast<size_t>(e.index) < s.fromFile)
        *s.entries[static_cast<size_t>(e.index)] = e.value;
  const std::vector<pel::test::TextSection> got = pel::test::Sections(read);
  for (size_t s = 0; s < sections.size(); ++s)
    for (size_t i = 0; i < sections[s].entries.size(); ++i)
      Check(*got[s].entries[i] == *sections[s].entries[i]);

  // Configuration.
  const std::string config = dir.Write("Pel_config.ini", text);
  pel::Settings before;
  before.ComName = "COM7";
  pel::Settings settings = before;
  if (!pel::ReadConfigFile(config, settings)) {
    Check(Show(settings) == Show(before));
    return 0;
  }
  Check(pel::WriteConfigFile(config, settings));
  pel::Settings again;
  Check(pel::ReadConfigFile(config, again));
  Check(Show(again) == Show(settings));
  return 0;
}
