#pragma once
// Just enough JSON to read back what a unit of a batch printed with --json:
// objects, arrays, strings, numbers and the three literals, each value kept
// with its own text so that it can be passed on unchanged.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pel::cli {

struct JsonValue {
  enum class Kind { Null, Bool, Number, String, Array, Object } kind = Kind::Null;
  std::string text;                                        // the value as it stood in the input
  std::string string;                                      // a string's value, unescaped
  std::vector<JsonValue> items;                            // an array's
  std::vector<std::pair<std::string, JsonValue>> members;  // an object's, in order

  const JsonValue* Member(std::string_view name) const;
};

// The value that `text` holds in full (blanks around it allowed).
std::optional<JsonValue> ParseJson(std::string_view text);

}  // namespace pel::cli
