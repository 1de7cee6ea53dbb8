/*
 * Turns a JSON text into a tree of JsonValue by recursive descent. ParseJson puts a Reader over
 * the text, and its Document reads one value and insists that nothing but blanks follows. Value
 * calls itself for array items and object members, and String for names and strings, all moving
 * one shared position forward through the text. A failure at any depth comes back as an empty
 * optional that each caller passes up, so there is never a partial tree. The tree holds copies, so
 * it doesn't depend on the text afterwards.
 */
#include "JsonLite.h"

#include <cstdint>

namespace pel::cli {
namespace {

class Reader {
 public:
  explicit Reader(std::string_view t) : t_(t) {}

  std::optional<JsonValue> Document() {
    auto v = Value(0);
    Blanks();
    // For "1 2" the value ends at 1 and the blanks at 2, short of the size 3, so the text is
    // refused.
    if (!v || i_ != t_.size()) return std::nullopt;
    return v;
  }

 private:
  // Bounds the recursion, so deeply nested input is refused before it can exhaust the stack. The
  // outermost value has depth 0, so 65 nested levels pass and the next fails.
  static constexpr int kMaxDepth = 64;

  void Blanks() {
    while (i_ < t_.size() && (t_[i_] == ' ' || t_[i_] == '\t' || t_[i_] == '\n' || t_[i_] == '\r'))
      ++i_;
  }
  // Blanks are skipped even when the character doesn't match, so after a false return the position
  // is at the next non-blank.
  bool Take(char c) {
    Blanks();
    if (i_ < t_.size() && t_[i_] == c) {
      ++i_;
      return true;
    }
    return false;
  }

  // Appends a code point as one to four UTF-8 bytes. 0xE9 takes the two-byte branch: 0xC0 | 3
  // gives C3 and 0x80 | 0x29 gives A9.
  static void Utf8(uint32_t code, std::string& out) {
    if (code < 0x80) {
      out += static_cast<char>(code);
    } else if (code < 0x800) {
      out += static_cast<char>(0xC0 | code >> 6);
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      out += static_cast<char>(0xE0 | code >> 12);
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | code >> 18);
      out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
  }

  std::optional<uint32_t> Hex4() {
    // This one test covers all four reads in the loop.
    if (i_ + 4 > t_.size()) return std::nullopt;
    uint32_t v = 0;
    for (int k = 0; k < 4; ++k) {
      const char c = t_[i_++];
      v <<= 4;
      if (c >= '0' && c <= '9')
        v |= static_cast<uint32_t>(c - '0');
      else if (c >= 'a' && c <= 'f')
        v |= static_cast<uint32_t>(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F')
        v |= static_cast<uint32_t>(c - 'A' + 10);
      else
        return std::nullopt;
    }
    return v;
  }

  std::optional<std::string> String() {
    if (!Take('"')) return std::nullopt;
    std::string out;
    while (i_ < t_.size()) {
      const char c = t_[i_++];
      if (c == '"') return out;
      // Without the cast, bytes of 0x80 and above would be negative where char is signed and be
      // refused as control characters.
      if (static_cast<unsigned char>(c) < 0x20) return std::nullopt;
      if (c != '\\') {
        out += c;
        continue;
      }
      if (i_ >= t_.size()) return std::nullopt;
      const char e = t_[i_++];
      switch (e) {
        case '"':
        case '\\':
        case '/':
          out += e;
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'n':
          out += '\n';
          break;
        case 'r':
          out += '\r';
          break;
        case 't':
          out += '\t';
          break;
        case 'u': {
          auto code = Hex4();
          if (!code) return std::nullopt;
          // Code points above 0xFFFF come as two escapes, joined here: D83D and DE00 give 0x10000
          // + (0x3D << 10) + 0x200 = 0x1F600.
          if (*code >= 0xD800 && *code < 0xDC00 && i_ + 1 < t_.size() && t_[i_] == '\\' &&
              t_[i_ + 1] == 'u') {
            i_ += 2;
            auto low = Hex4();
            if (!low || *low < 0xDC00 || *low > 0xDFFF) return std::nullopt;
            *code = 0x10000 + ((*code - 0xD800) << 10) + (*low - 0xDC00);
          }
          Utf8(*code, out);
          break;
        }
        default:
          return std::nullopt;
      }
    }
    return std::nullopt;
  }

  std::optional<JsonValue> Value(int depth) {
    if (depth > kMaxDepth) return std::nullopt;
    Blanks();
    if (i_ >= t_.size()) return std::nullopt;
    const size_t start = i_;
    JsonValue v;
    const char c = t_[i_];
    if (c == '{') {
      v.kind = JsonValue::Kind::Object;
      ++i_;
      if (!Take('}')) {
        // Every comma must be followed by another member, so a trailing comma fails when String
        // finds no opening quote.
        do {
          auto name = String();
          if (!name || !Take(':')) return std::nullopt;
          auto member = Value(depth + 1);
          if (!member) return std::nullopt;
          // Duplicate names are all kept in order; Member finds the first.
          v.members.emplace_back(std::move(*name), std::move(*member));
        } while (Take(','));
        if (!Take('}')) return std::nullopt;
      }
    } else if (c == '[') {
      v.kind = JsonValue::Kind::Array;
      ++i_;
      if (!Take(']')) {
        do {
          auto item = Value(depth + 1);
          if (!item) return std::nullopt;
          v.items.push_back(std::move(*item));
        } while (Take(','));
        if (!Take(']')) return std::nullopt;
      }
    } else if (c == '"') {
      v.kind = JsonValue::Kind::String;
      auto s = String();
      if (!s) return std::nullopt;
      v.string = std::move(*s);
    } else if (t_.substr(i_, 4) == "true" || t_.substr(i_, 5) == "false") {
      v.kind = JsonValue::Kind::Bool;
      i_ += t_[i_] == 't' ? 4 : 5;
    } else if (t_.substr(i_, 4) == "null") {
      // The kind needs no setting, as a new JsonValue is Null.
      i_ += 4;
    } else {
      v.kind = JsonValue::Kind::Number;
      const size_t from = i_;
      while (i_ < t_.size() &&
             (std::string_view("+-.eE0123456789").find(t_[i_]) != std::string_view::npos))
        ++i_;
      // A character that begins no kind of value ends up here with nothing gathered. This also
      // refuses "[1,]", where an item is expected at the bracket.
      if (i_ == from) return std::nullopt;
    }
    // The leading blanks were skipped before start was set, so they are left out, while blanks
    // inside an array or object are kept.
    v.text = std::string(t_.substr(start, i_ - start));
    return v;
  }

  std::string_view t_;
  size_t i_ = 0;
};

}  // namespace

// The pointer leads into this value's own members, so it must not outlive them. Other kinds have
// no members and give null.
const JsonValue* JsonValue::Member(std::string_view name) const {
  for (const auto& [n, v] : members)
    if (n == name) return &v;
  return nullptr;
}

std::optional<JsonValue> ParseJson(std::string_view text) {
  return Reader(text).Document();
}

}  // namespace pel::cli
