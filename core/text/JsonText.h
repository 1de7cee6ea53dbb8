#pragma once
// The one JSON string writer of the program, and the UTF-8 test it rests on.
// Text from an inverter may hold any bytes: what is no UTF-8 character comes
// out as U+FFFD, so that every document written stays valid JSON.

#include <cstddef>
#include <string>
#include <string_view>

namespace pel {

// The length of the well-formed UTF-8 character at text[i] (2..4 bytes), or
// 0 when the bytes there are no such character (a stray, overlong or
// surrogate sequence, or one cut short). ASCII is not counted here.
size_t Utf8SequenceLength(std::string_view text, size_t i);

// `text` as a quoted JSON string: quote, backslash and control characters
// escaped, bytes that are no UTF-8 character as \ufffd.
std::string JsonString(std::string_view text);

}  // namespace pel
