/*
 * Turns a register text into assignments, and those into inverter registers. LoadRegisterFile
 * bounds and reads the file, ParseRegisterFile cuts it into lines, and for each line SplitLine
 * makes words that ParseLine checks and converts. Parsing touches no inverter; ApplyRegisterFile
 * does that in a separate call. Errors gain context on the way up: the reason from the helpers,
 * the line number from the parser, the path from the loader.
 */
#include "RegisterFile.h"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace pel::sim {
namespace {

// Carriage return counts as space, so files with CRLF line ends parse the same.
bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\r';
}

// A line split into words; a quoted word keeps its text with escapes undone.
struct Word {
  std::string text;
  // Tells 5 from "5": a numeric value must be bare, a text value quoted.
  bool quoted = false;
};

bool Hex(char c, int& v) {
  if (c >= '0' && c <= '9')
    v = c - '0';
  else if (c >= 'a' && c <= 'f')
    v = c - 'a' + 10;
  else if (c >= 'A' && c <= 'F')
    v = c - 'A' + 10;
  else
    return false;
  return true;
}

// Bare words end at a space, = or #, so input 3=5#x gives input, 3, = and 5. Every pass of the
// outer loop takes at least one character, which is what ends it.
bool SplitLine(std::string_view line, std::vector<Word>& words, std::string& error) {
  size_t i = 0;
  while (i < line.size()) {
    if (IsSpace(line[i])) {
      ++i;
      continue;
    }
    if (line[i] == '#') break;
    Word w;
    if (line[i] == '=') {
      w.text = "=";
      ++i;
    } else if (line[i] == '"') {
      w.quoted = true;
      ++i;
      bool closed = false;
      while (i < line.size()) {
        const char c = line[i++];
        if (c == '"') {
          closed = true;
          break;
        }
        if (c != '\\') {
          w.text += c;
          continue;
        }
        if (i >= line.size()) break;
        const char e = line[i++];
        int hi = 0, lo = 0;
        if (e == '"' || e == '\\') {
          w.text += e;
        } else if (e == '0') {
          w.text += '\0';
        } else if (e == 'x' && i + 1 < line.size() && Hex(line[i], hi) && Hex(line[i + 1], lo)) {
          w.text += static_cast<char>(hi * 16 + lo);
          i += 2;
        } else {
          error = std::string("unknown escape \\") + e;
          return false;
        }
      }
      if (!closed) {
        error = "text without its closing quote";
        return false;
      }
    } else {
      while (i < line.size() && !IsSpace(line[i]) && line[i] != '=' && line[i] != '#')
        w.text += line[i++];
    }
    words.push_back(std::move(w));
  }
  return true;
}

// Reads a whole word as decimal or 0x hex with an optional minus, so -0x10 gives -16. A leftover
// character fails it: 12a stops at a, and a bare 0x is read as decimal 0 with x left over.
bool Number(const std::string& s, long long& out) {
  std::string_view v = s;
  bool negative = false;
  if (!v.empty() && v[0] == '-') {
    negative = true;
    v.remove_prefix(1);
  }
  int base = 10;
  if (v.size() > 2 && v[0] == '0' && (v[1] == 'x' || v[1] == 'X')) {
    base = 16;
    v.remove_prefix(2);
  }
  if (v.empty()) return false;
  unsigned long long u = 0;
  const auto [ptr, ec] = std::from_chars(v.data(), v.data() + v.size(), u, base);
  // The bound of 2^33 keeps the casts and the negation below within long long; the exact range is
  // left to the caller, which knows the type.
  if (ec != std::errc() || ptr != v.data() + v.size() || u > (1ull << 33)) return false;
  out = negative ? -static_cast<long long>(u) : static_cast<long long>(u);
  return true;
}

// Needs at least one word. Fills a.bank, a.reg and a.values, or for a live line only out.live,
// leaving a.values empty so that the caller stores no assignment.
bool ParseLine(const std::vector<Word>& w, RegisterFile& out, RegisterAssignment& a,
               std::string& error) {
  if (w[0].text == "live" && !w[0].quoted) {
    if (w.size() == 2 && (w[1].text == "on" || w[1].text == "off")) {
      out.live = w[1].text == "on";
      return true;
    }
    error = "expected \"live on\" or \"live off\"";
    return false;
  }
  if (w[0].text == "holding") {
    a.bank = Bank::Holding;
  } else if (w[0].text == "input") {
    a.bank = Bank::Input;
  } else {
    error = "expected holding, input or live, not \"" + w[0].text + "\"";
    return false;
  }
  long long reg = 0;
  if (w.size() < 2 || !Number(w[1].text, reg) || reg < 0 || reg > 0xFFFF) {
    error = "expected a register number 0..65535";
    return false;
  }
  a.reg = static_cast<uint16_t>(reg);
  size_t k = 2;
  std::string type = "u16";
  if (k < w.size() && w[k].text != "=") type = w[k++].text;
  // Exactly one word may follow the =: without a type k is 2 and the line has 4 words, with one k
  // is 3 and it has 5.
  if (k >= w.size() || w[k].text != "=" || w[k].quoted || k + 2 != w.size()) {
    error = "expected: " + w[0].text + " REGISTER [s32|u32|text] = VALUE";
    return false;
  }
  const Word& value = w[k + 1];
  if (type == "text") {
    if (!value.quoted) {
      error = "text goes in double quotes";
      return false;
    }
    const std::string& t = value.text;
    // An odd length is padded with a zero low byte: ABC becomes 0x4142, 0x4300.
    for (size_t i = 0; i < t.size(); i += 2) {
      const auto hi = static_cast<uint8_t>(t[i]);
      const auto lo = static_cast<uint8_t>(i + 1 < t.size() ? t[i + 1] : 0);
      a.values.push_back(static_cast<uint16_t>(hi << 8 | lo));
    }
    if (a.values.empty()) {
      error = "empty text sets no register";
      return false;
    }
    return true;
  }
  long long v = 0;
  if (value.quoted || !Number(value.text, v)) {
    error = "expected a number, not \"" + value.text + "\"";
    return false;
  }
  if (type == "u16" || type == "s32" || type == "u32") {
    const bool wide = type != "u16";
    // u16 takes signed and unsigned values alike, -32768..65535, so -1 and 65535 both store
    // 0xFFFF.
    const long long low = type == "u32" ? 0 : wide ? -(1ll << 31) : -(1ll << 15);
    const long long high = type == "s32" ? (1ll << 31) - 1 : wide ? (1ll << 32) - 1 : 0xFFFF;
    if (v < low || v > high) {
      error = "value out of range for " + type;
      return false;
    }
    // The cast keeps the two's complement bits: s32 -1000 is 0xFFFFFC18, stored as 0xFFFF and then
    // 0xFC18.
    const auto bits = static_cast<uint32_t>(v);
    if (wide) a.values.push_back(static_cast<uint16_t>(bits >> 16));
    a.values.push_back(static_cast<uint16_t>(bits & 0xFFFF));
    return true;
  }
  error = "unknown type \"" + type + "\" (u32, s32 or text)";
  return false;
}

}  // namespace

// Empties out first; after an error it still holds what came before the bad line, so use it only
// when the result is true.
bool ParseRegisterFile(std::string_view text, RegisterFile& out, std::string& error) {
  out = RegisterFile{};
  int lineNo = 0;
  while (!text.empty()) {
    ++lineNo;
    const size_t nl = text.find('\n');
    const std::string_view line = text.substr(0, nl);
    text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
    if (line.size() > kMaxRegisterLine) {
      error = "line " + std::to_string(lineNo) + ": longer than " +
              std::to_string(kMaxRegisterLine) + " characters";
      return false;
    }
    std::vector<Word> words;
    std::string why;
    RegisterAssignment a;
    a.line = lineNo;
    if (!SplitLine(line, words, why) || (!words.empty() && !ParseLine(words, out, a, why))) {
      error = "line " + std::to_string(lineNo) + ": " + why;
      return false;
    }
    // Blank, comment-only and live lines have no values and end here.
    if (!a.values.empty()) out.assignments.push_back(std::move(a));
  }
  return true;
}

bool LoadRegisterFile(const std::string& path, RegisterFile& out, std::string& error) {
  // Only a plain file of a sane size: a device such as /dev/zero never ends,
  // a FIFO may never deliver, a directory has no text.
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  if (ec || !std::filesystem::exists(status)) {
    error = path + ": cannot be read";
    return false;
  }
  if (!std::filesystem::is_regular_file(status)) {
    error = path + (std::filesystem::is_directory(status) ? ": is a directory, not a file"
                                                          : ": is not a regular file");
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = path + ": cannot be read";
    return false;
  }
  // Read one byte past the bound, so that a file grown since the check is
  // caught as well.
  std::string text(kMaxRegisterFileBytes + 1, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  // A short read is the normal case: gcount gives the real length, and a full buffer of 1,048,577
  // bytes means the file is too large.
  text.resize(static_cast<size_t>(in.gcount()));
  if (text.size() > kMaxRegisterFileBytes) {
    error = path + ": larger than " + std::to_string(kMaxRegisterFileBytes >> 20) + " MiB";
    return false;
  }
  if (!ParseRegisterFile(text, out, error)) {
    error = path + ": " + error;
    return false;
  }
  return true;
}

bool ApplyRegisterFile(const RegisterFile& file, Inverter& inverter, LiveValues& live,
                       std::string& error) {
  // Checks every assignment before writing any, so a refused file changes no register. In a bank
  // of 100, a two-register value at 99 needs 101 and is refused.
  for (const RegisterAssignment& a : file.assignments) {
    if (a.reg + a.values.size() > inverter.Registers(a.bank).size()) {
      error = "line " + std::to_string(a.line) + ": the inverter has " +
              std::to_string(inverter.Registers(a.bank).size()) +
              (a.bank == Bank::Holding ? " holding" : " input") + " registers";
      return false;
    }
  }
  for (const RegisterAssignment& a : file.assignments) {
    for (size_t i = 0; i < a.values.size(); ++i) {
      const auto reg = static_cast<uint16_t>(a.reg + i);
      // A register set twice keeps the value of the later line.
      inverter.Set(a.bank, reg, a.values[i]);
      live.Pin(a.bank, reg);
    }
  }
  if (file.live) live.enabled = *file.live;
  return true;
}

}  // namespace pel::sim
