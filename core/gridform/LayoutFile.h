#pragma once
// Layout data files: the form's radios, lists, check states and field texts
// as entries "Pel.Layout.key[=]value[;]", one a line, ended by CR LF.

#include <cstdint>
#include <string>
#include <string_view>

#include "gridform/FormData.h"

namespace pel {

// The 82 lines of the file, byte for byte.
std::string LayoutFileText(const FormData& data, const FormWriteState& write);

// Applies the entries in `bytes` to the form data. Entries count by key: the
// n-th entry of a run of one key fills entry n, and a new run of the same
// key starts from entry 0 again. Feed it pieces of any size.
class LayoutReader {
 public:
  explicit LayoutReader(FormData& data);
  ~LayoutReader();
  LayoutReader(const LayoutReader&) = delete;
  LayoutReader& operator=(const LayoutReader&) = delete;
  void Feed(std::string_view bytes);

 private:
  struct Impl;
  Impl* impl_;
};

struct FileResult {
  bool ok = true;
  std::string reason;  // the system's words for what went wrong
};

// The most a layout file holds: its entries take a few KiB.
constexpr uint64_t kMaxLayoutFileBytes = 1u << 20;

FileResult ReadLayoutFile(const std::string& path, FormData& data);
// Writes beside `path`, then renames over it: a failure leaves the old file whole.
FileResult WriteLayoutFile(const std::string& path, const std::string& content);

// "" when the name ends in ".dat" in any letter case, else ".dat".
std::string LayoutSuffix(const std::string& fileName);
// The file-name part of a path.
std::string FileNameOf(const std::string& path);

}  // namespace pel
