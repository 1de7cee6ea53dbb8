#include "text/EntryScanner.h"

#include <cstring>
#include <fstream>

#include "text/Utf8Path.h"

namespace pel {
namespace {
constexpr std::string_view kPrefix = "Pel.";
}

void EntryScanner::Feed(const uint8_t* bytes, size_t length) {
  const char* at = reinterpret_cast<const char*>(bytes);
  const char* const end = at + length;
  while (at < end && !stopped_) {
    // A run that its step only passes over or keeps is taken whole: the text
    // between entries up to the next "P", a section up to the next ".", a key
    // or a value up to the next "[". A language file is mostly these, and a
    // step per byte was most of reading it.
    if (state_ == 0 && prefixMatched_ == 0) {
      at = static_cast<const char*>(std::memchr(at, kPrefix[0], static_cast<size_t>(end - at)));
      if (!at) return;
    } else if (state_ == 1 || state_ == 2 || state_ == 5) {
      std::string& kept = state_ == 1 ? section_ : state_ == 2 ? key_ : value_;
      const char mark = state_ == 1 ? '.' : '[';
      const auto* found =
          static_cast<const char*>(std::memchr(at, mark, static_cast<size_t>(end - at)));
      const char* const stop = found ? found : end;
      kept.append(at, static_cast<size_t>(stop - at));
      at = stop;
      if (at == end) return;
    }
    Step(*at++);
  }
}

void EntryScanner::Step(char c) {
  switch (state_) {
    case 0:  // seek the prefix; a wrong byte restarts the match without starting a new one
      if (c == kPrefix[prefixMatched_]) {
        if (++prefixMatched_ == kPrefix.size()) {
          prefixMatched_ = 0;
          section_.clear();
          state_ = 1;
        }
      } else {
        prefixMatched_ = 0;
      }
      break;
    case 1:  // section
      if (c == '.') {
        key_.clear();
        if (!havePrevious_ || section_ != previousSection_) {
          previousSection_ = section_;
          havePrevious_ = true;
          index_ = 0;
        }
        state_ = 2;
      } else {
        section_ += c;
      }
      break;
    case 2:  // key
      if (c == '[') {
        state_ = 3;
      } else {
        key_ += c;
      }
      break;
    case 3:
      if (c == '=') {
        value_.clear();
        state_ = 4;
      } else {
        key_ += '[';
        key_ += c;
        state_ = 2;
      }
      break;
    case 4:
      if (c == ']') {
        value_.clear();
        state_ = 5;
      } else {
        key_ += "[=";
        key_ += c;
        state_ = 2;
      }
      break;
    case 5:  // value
      if (c == '[') {
        state_ = 6;
      } else {
        value_ += c;
      }
      break;
    case 6:
      // A "[" inside a value that does not open the closing "[;]" stays part of the value.
      if (c == ';') {
        state_ = 7;
      } else if (c == '[') {
        value_ += '[';
      } else {
        value_ += '[';
        value_ += c;
        state_ = 5;
      }
      break;
    case 7:
      if (c == ']') {
        sink_(Entry{section_, key_, value_, index_});
        ++index_;
        state_ = 0;
      } else {
        value_ += "[;";
        if (c == '[') {
          state_ = 6;
        } else {
          value_ += c;
          state_ = 5;
        }
      }
      break;
  }
}

FileCheck ScanFile(const std::string& path, EntryScanner& scanner, uint64_t maxBytes) {
  FileCheck check = CheckReadableFile(path, maxBytes);
  if (!check) return check;
  std::ifstream in(PathFromUtf8(path), std::ios::binary);
  if (!in) return {FileRefusal::Unreadable, "it cannot be opened", 0};
  char piece[512];
  uint64_t total = 0;
  while (!scanner.Stopped()) {
    in.read(piece, sizeof piece);
    const std::streamsize got = in.gcount();
    if (got <= 0) break;
    // A file that grows while it is read stops at the limit all the same.
    total += static_cast<uint64_t>(got);
    if (total > maxBytes)
      return {FileRefusal::TooLarge, "it is larger than " + SizeWords(maxBytes), total};
    scanner.Feed(reinterpret_cast<const uint8_t*>(piece), static_cast<size_t>(got));
  }
  if (in.bad()) return {FileRefusal::Unreadable, "it could not be read to its end", total};
  return check;
}

}  // namespace pel
