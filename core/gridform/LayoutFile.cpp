/*
 * Stores the form's state as text entries and reads it back. Writing builds the whole text first
 * and then replaces the target through a temporary file, while reading feeds the file in pieces to
 * a scanner whose entries are applied to the form data one by one. An entry carries no index, so
 * both directions depend on the same order within each key.
 */
#include "gridform/LayoutFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <system_error>

#include "shell/FileReplacement.h"
#include "text/EntryScanner.h"
#include "text/Utf8Path.h"
#include "text/ValueConversion.h"

namespace pel {
namespace {

constexpr size_t kPiece = 512;

std::string Line(const char* key, const std::string& value) {
  return std::string("Pel.Layout.") + key + "[=]" + value + "[;]\r\n";
}

std::string SystemReason(int error) {
  return std::strerror(error);
}

int32_t Int32Of(int64_t n) {
  if (n > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (n < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(n);
}

}  // namespace

// Two groups share the key "check": the CheckState values, then nine EnableWrite flags. Apply
// takes only the first two entries of that run, so the flags do not come back on reading. An empty
// text still gets its line, since a missing one would shift the later texts by a field.
std::string LayoutFileText(const FormData& d, const FormWriteState& w) {
  std::string text = "Pel.Layout.Version[=]V1.2[;]\r\n\r\n";
  for (int32_t r : d.ModeRadio) text += Line("radio", std::to_string(r));
  for (uint8_t c : d.ComboSel) text += Line("combox", std::to_string(c));
  for (int32_t c : d.CheckState) text += Line("check", std::to_string(c));
  for (size_t k = 0; k < 9; ++k) text += Line("check", w.EnableWrite[k] ? "1" : "0");
  for (const std::string& f : d.FieldText) text += Line("edit", f);
  return text;
}

struct LayoutReader::Impl {
  explicit Impl(FormData& data)
      : data(data), scanner([this](const Entry& e) { Apply(e.key, e.value); }) {}

  void Apply(const std::string& key, const std::string& value) {
    if (key != previousKey) {
      previousKey = key;
      n = 0;
    }
    const std::optional<int64_t> number = ScanInteger(value);
    const auto at = static_cast<size_t>(n);
    if (key == "radio") {
      if (n < 8 && number) data.ModeRadio[at] = Int32Of(*number);
    } else if (key == "combox") {
      if (n < 11 && number) data.ComboSel[at] = static_cast<uint8_t>(*number & 0xFF);
    } else if (key == "check") {
      if (n < 2 && number) data.CheckState[at] = Int32Of(*number);
    } else if (key == "edit") {
      if (n < kFieldCount) data.FieldText[at] = value;
    }
    // Unused entries count too: an unreadable number leaves its slot as it was, and the next entry
    // still lands in its own.
    ++n;
  }

  FormData& data;
  EntryScanner scanner;
  std::string previousKey;
  int n = 0;
};

LayoutReader::LayoutReader(FormData& data) : impl_(new Impl(data)) {}
LayoutReader::~LayoutReader() {
  delete impl_;
}
void LayoutReader::Feed(std::string_view bytes) {
  impl_->scanner.Feed(bytes);
}

// Entries go into `data` as they are read, so a failure midway leaves it partly changed. The
// caller must hold a copy, as OnLoad does.
FileResult ReadLayoutFile(const std::string& path, FormData& data) {
  // A FIFO would hold the form for ever and /dev/zero would never end. A
  // missing file is told in the system's words, as any failed open.
  const FileCheck check = CheckReadableFile(path, kMaxLayoutFileBytes);
  if (!check && check.refusal != FileRefusal::Missing) return {false, check.reason};
  errno = 0;
  std::FILE* f = OpenFile(path, "rb");
  if (!f) return {false, SystemReason(errno ? errno : ENOENT)};
  LayoutReader reader(data);
  char piece[kPiece];
  FileResult result;
  uint64_t total = 0;
  for (;;) {
    const size_t got = std::fread(piece, 1, sizeof piece, f);
    total += got;
    // The file can grow after the check above, so the limit is held here too, before the piece
    // that crosses it is applied.
    if (total > kMaxLayoutFileBytes) {
      result = {false, "it is larger than " + SizeWords(kMaxLayoutFileBytes)};
      break;
    }
    reader.Feed(std::string_view(piece, got));
    if (got < sizeof piece) {
      if (std::ferror(f)) result = {false, SystemReason(errno ? errno : EIO)};
      break;
    }
  }
  std::fclose(f);
  return result;
}

FileResult WriteLayoutFile(const std::string& path, const std::string& content) {
  const std::string temporary = path + ".new";
  int error = 0;
  if (!WriteFileDurably(temporary, content, error)) {
    std::error_code ignored;
    // std::filesystem::remove also deletes an empty directory, so a folder that happens to have
    // the temporary name is left alone.
    if (!std::filesystem::is_directory(PathFromUtf8(temporary), ignored))
      std::filesystem::remove(PathFromUtf8(temporary), ignored);
    return {false, SystemReason(error)};
  }
  if (!RenameOver(temporary, path, error)) {
    std::error_code ignored;
    std::filesystem::remove(PathFromUtf8(temporary), ignored);
    return {false, SystemReason(error)};
  }
  SyncFolderOf(path);
  return {};
}

std::string LayoutSuffix(const std::string& fileName) {
  const size_t dot = fileName.rfind('.');
  // Counts from the dot on: "a.DAT" gives 5 - 1 = 4 and needs no suffix, while "plan.data" gives 5
  // and becomes "plan.data.dat".
  if (dot != std::string::npos && fileName.size() - dot == 4) {
    std::string ext = fileName.substr(dot + 1);
    for (char& c : ext) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (ext == "dat") return "";
  }
  return ".dat";
}

// A path ending in a separator gives an empty name, which OnSaveAs takes as no file.
std::string FileNameOf(const std::string& path) {
  return Utf8FromPath(PathFromUtf8(path).filename());
}

}  // namespace pel
