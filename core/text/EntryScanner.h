#pragma once
// The reader of the entry format shared by the language and configuration
// files:  "Pel." section "." key "[=]" value "[;]". Text between entries is
// ignored. The scanner is fed bytes in pieces of any size; its state carries
// over from piece to piece.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "text/ReadableFile.h"

namespace pel {

struct Entry {
  const std::string& section;
  const std::string& key;
  const std::string& value;
  int index;  // position of the entry in the current run of one section
};

class EntryScanner {
 public:
  using Sink = std::function<void(const Entry&)>;

  explicit EntryScanner(Sink sink) : sink_(std::move(sink)) {}

  void Feed(const uint8_t* bytes, size_t length);
  void Feed(std::string_view bytes) {
    Feed(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  }

  // Stops delivering entries (a reader that has seen enough).
  void Stop() { stopped_ = true; }
  bool Stopped() const { return stopped_; }

 private:
  void Step(char c);

  Sink sink_;
  int state_ = 0;
  size_t prefixMatched_ = 0;
  std::string section_;
  std::string previousSection_;
  bool havePrevious_ = false;
  std::string key_;
  std::string value_;
  int index_ = 0;
  bool stopped_ = false;
};

// Feeds the whole file to the scanner in pieces of 512 bytes, once it has
// passed the check of files the tool reads (a regular file of at most
// `maxBytes`). The refusal says why a file was not read, or not to its end.
FileCheck ScanFile(const std::string& path, EntryScanner& scanner, uint64_t maxBytes);

}  // namespace pel
