/*
 * Turns raw holding registers into named setting texts, writes a snapshot as JSON, reads that JSON
 * back and lists what differs between two snapshots. SettingsFromRegisters walks the Parameter
 * table, then the Grid CMD table, and formats each row it can read from the register array.
 * ParseSnapshotJson moves one JsonReader forward through the text; the reader's methods share a
 * read position and an error text, and a failure travels back up as false. DiffSnapshots compares
 * the entries by their texts and the raw registers by their numbers, so it needs neither the
 * tables nor the reader.
 */
#include "pages/SettingsSnapshot.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <deque>
#include <map>

#include "pages/EntryConversion.h"
#include "pages/GridCommandTable.h"
#include "pages/ParameterTable.h"
#include "text/JsonText.h"

namespace pel {
namespace {

// The unit of each Parameter row whose name says what it measures (AC or PV
// voltage, AC frequency); the page itself shows none, and times are left
// without one rather than guessed.
constexpr std::array<const char*, kParameterCount> kParameterUnits = {
    "",   "",  "", "", "", "V", "", "", "V", "V", "Hz", "Hz", "V", "V", "Hz", "Hz", "V", "V", "Hz",
    "Hz", "V", "", "", "", "",  "", "", "",  "",  "",   "",   "",  "",  "",   "",   "",  "V",
};

// PfCurve gets no unit here, because SettingsFromRegisters chooses one for each curve point
// itself.
const char* GridUnit(GridValueType type) {
  return type == GridValueType::Percent || type == GridValueType::TenthsTo10 ? "%" : "";
}

std::string EntriesJson(const std::vector<SnapshotEntry>& entries) {
  std::string out = "[";
  for (size_t i = 0; i < entries.size(); ++i) {
    const SnapshotEntry& e = entries[i];
    out += (i ? ",\n  " : "\n  ");
    out += "{\"group\":" + JsonString(e.group) + ",\"name\":" + JsonString(e.name) +
           ",\"value\":" + JsonString(e.value) + ",\"unit\":" + JsonString(e.unit) + "}";
  }
  return out + "]";
}

// A reader of the JSON this file writes, and of any JSON of the same shape:
// objects, arrays, strings, numbers, true, false and null.
class JsonReader {
 public:
  // Only a view is kept, so the text must outlive the reader.
  explicit JsonReader(std::string_view text) : s_(text) {}
  std::string error;

  void Space() {
    while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\n' || s_[i_] == '\r' || s_[i_] == '\t'))
      ++i_;
  }
  // A miss records no error and leaves the reader before the character it found, so callers can
  // try one character, then another, and call Fail only when nothing fits.
  bool Take(char c) {
    Space();
    if (i_ < s_.size() && s_[i_] == c) {
      ++i_;
      return true;
    }
    return false;
  }
  // Only the first message is kept: outer levels call Fail again while a failure unwinds, and the
  // innermost reason is the useful one. The result is always false, which allows the form "Take(c)
  // || Fail(why)".
  bool Fail(const char* why) {
    if (error.empty()) error = std::string(why) + " at byte " + std::to_string(i_);
    return false;
  }
  // Bytes that are not escaped are copied unchanged, so UTF-8 text passes through. After a failure
  // `out` may hold part of the text.
  bool String(std::string& out) {
    if (!Take('"')) return Fail("a text expected");
    out.clear();
    while (i_ < s_.size() && s_[i_] != '"') {
      char c = s_[i_++];
      if (c == '\\') {
        if (i_ >= s_.size()) return Fail("a broken escape");
        c = s_[i_++];
        if (c == 'u') {
          // Checked once here so that the loop can read four digits without looking for the end of
          // the text.
          if (i_ + 4 > s_.size()) return Fail("a broken escape");
          unsigned long code = 0;
          for (int k = 0; k < 4; ++k) {
            const char h = s_[i_++];
            const int digit = h >= '0' && h <= '9'   ? h - '0'
                              : h >= 'a' && h <= 'f' ? h - 'a' + 10
                              : h >= 'A' && h <= 'F' ? h - 'A' + 10
                                                     : -1;
            if (digit < 0) return Fail("a broken escape");
            code = code << 4 | static_cast<unsigned long>(digit);
          }
          if (code < 0x80) {
            out += static_cast<char>(code);
          } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | code >> 6);
            out += static_cast<char>(0x80 | (code & 0x3F));
          } else {
            out += static_cast<char>(0xE0 | code >> 12);
            out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
          }
          // The bytes are already in `out`; falling through would append the last hex digit's
          // escape letter as well.
          continue;
        }
        switch (c) {
          case 'n':
            c = '\n';
            break;
          case 'r':
            c = '\r';
            break;
          case 't':
            c = '\t';
            break;
          case 'b':
            c = '\b';
            break;
          case 'f':
            c = '\f';
            break;
          // A quote, a backslash or a slash after the backslash stands for itself.
          default:
            break;
        }
      }
      out += c;
    }
    if (i_ >= s_.size()) return Fail("an unterminated text");
    ++i_;
    return true;
  }
  bool Number(long long& out) {
    Space();
    const size_t start = i_;
    if (i_ < s_.size() && s_[i_] == '-') ++i_;
    const size_t digits = i_;
    while (i_ < s_.size() && s_[i_] >= '0' && s_[i_] <= '9') ++i_;
    // At least one digit is required, and twelve characters with the sign are the limit, so
    // std::stoll below can neither throw nor overflow. Of "1.5" only the 1 is taken; the caller
    // then fails on the point.
    if (i_ == digits || i_ - start > 12) return Fail("a whole number expected");
    out = std::stoll(std::string(s_.substr(start, i_ - start)));
    return true;
  }
  // Skips any value.
  bool Skip(int depth = 0) {
    // Bounds the recursion, so a long run of opening brackets cannot exhaust the stack. The
    // outermost value has depth 0.
    if (depth > 32) return Fail("too deeply nested");
    Space();
    if (i_ >= s_.size()) return Fail("a value expected");
    const char c = s_[i_];
    std::string text;
    if (c == '"') return String(text);
    if (c == '{' || c == '[') {
      const char close = c == '{' ? '}' : ']';
      ++i_;
      if (Take(close)) return true;
      do {
        // For an object each member's key is read and dropped; an array goes straight to its
        // value.
        if (c == '{' && (!String(text) || !Take(':'))) return Fail("a member expected");
        if (!Skip(depth + 1)) return false;
      } while (Take(','));
      return Take(close) || Fail("a closing bracket expected");
    }
    // Numbers, true, false and null are passed over as a run of characters, without a check of
    // their spelling.
    while (i_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[i_])) || s_[i_] == '-' ||
                              s_[i_] == '+' || s_[i_] == '.'))
      ++i_;
    return true;
  }
  bool AtEnd() {
    Space();
    return i_ == s_.size();
  }

 private:
  std::string_view s_;
  size_t i_ = 0;
};

// Appends the entries in file order, which DiffSnapshots relies on to pair equal names. A field
// that is absent stays empty.
bool ReadEntries(JsonReader& r, std::vector<SnapshotEntry>& entries) {
  if (!r.Take('[')) return r.Fail("a list expected");
  if (r.Take(']')) return true;
  do {
    if (!r.Take('{')) return r.Fail("an entry expected");
    SnapshotEntry e;
    if (!r.Take('}')) {
      do {
        std::string key;
        if (!r.String(key) || !r.Take(':')) return r.Fail("a member expected");
        std::string* field = key == "group"   ? &e.group
                             : key == "name"  ? &e.name
                             : key == "value" ? &e.value
                             : key == "unit"  ? &e.unit
                                              : nullptr;
        // A null `field` means an unknown key, whose value may be of any kind and is skipped.
        if (field ? !r.String(*field) : !r.Skip()) return false;
      } while (r.Take(','));
      if (!r.Take('}')) return r.Fail("a closing brace expected");
    }
    entries.push_back(std::move(e));
  } while (r.Take(','));
  return r.Take(']') || r.Fail("a closing bracket expected");
}

}  // namespace

std::vector<SnapshotEntry> SettingsFromRegisters(
    const std::array<uint16_t, kSnapshotRegisters>& holding, const Texts& texts) {
  std::vector<SnapshotEntry> out;
  for (size_t i = 0; i < kParameters.size(); ++i) {
    const ParameterRow& row = kParameters[i];
    // A row must end within the registers read: three registers from 180 fit (180 + 3 = 183),
    // three from 181 do not.
    if (!row.readable || row.firstRegister + row.registerCount > kSnapshotRegisters) continue;
    // Room for eight registers, so no row that gets here may span more.
    uint8_t data[16];
    for (int k = 0; k < row.registerCount; ++k) {
      const uint16_t reg = holding[row.firstRegister + static_cast<size_t>(k)];
      // High byte first, the order of a Modbus answer: 0x0102 becomes 1, 2.
      data[2 * k] = static_cast<uint8_t>(reg >> 8);
      data[2 * k + 1] = static_cast<uint8_t>(reg & 0xFF);
    }
    // kParameters, sSETTitle and kParameterUnits share the index i, so their rows must stay in the
    // same order.
    out.push_back({"Parameter", texts.sSETTitle[i],
                   FormatParameterValue(row, data, 2 * row.registerCount), kParameterUnits[i]});
  }
  for (size_t i = 0; i < kGridCommands.size(); ++i) {
    const GridCommand& cmd = kGridCommands[i];
    if (!GridCmdEnabled[i] || !cmd.readOffered) continue;
    if (cmd.firstRegister + cmd.registerCount > kSnapshotRegisters) continue;
    if (cmd.type == GridValueType::PfCurve) {
      // Starts at zero, so a command with fewer than eight registers leaves the remaining ones 0.
      std::array<uint16_t, 8> regs{};
      for (size_t k = 0; k < 8 && k < cmd.registerCount; ++k)
        regs[k] = holding[cmd.firstRegister + k];
      // Even indexes are loads and odd ones power factors: k = 4 is "load 3", k = 5 is "PF 3". An
      // empty point is still listed, but without a unit.
      const std::array<std::string, 8> points = FormatPfCurve(regs);
      for (size_t k = 0; k < 8; ++k)
        out.push_back({"Grid CMD",
                       texts.sGridCMDT[i] + (k % 2 ? " PF " : " load ") + std::to_string(k / 2 + 1),
                       points[k], k % 2 || points[k].empty() ? "" : "%"});
      continue;
    }
    // Only the first register of the command is used for its value.
    const std::string value = FormatGridValue(static_cast<int>(i), holding[cmd.firstRegister]);
    if (value.empty()) continue;
    out.push_back({"Grid CMD", texts.sGridCMDT[i], value, GridUnit(cmd.type)});
  }
  return out;
}

// The keys written here must match those ParseSnapshotJson looks for, which accepts them in any
// order.
std::string SnapshotJson(const SettingsSnapshot& s) {
  std::string out =
      "{\"format\":" + std::to_string(s.format) + ",\n\"taken\":" + JsonString(s.taken) +
      ",\n\"serial\":" + JsonString(s.serial) + ",\n\"identity\":" + EntriesJson(s.identity) +
      ",\n\"settings\":" + EntriesJson(s.settings) + ",\n\"holding\":[";
  // Appended piece by piece: g++ 12 at -O3 warns of an overlap (-Wrestrict)
  // in a literal put before a temporary string that cannot happen.
  for (size_t i = 0; i < s.holding.size(); ++i) {
    if (i) out += ',';
    out += std::to_string(s.holding[i]);
  }
  return out + "]}\n";
}

std::optional<SettingsSnapshot> ParseSnapshotJson(std::string_view text, std::string& error) {
  JsonReader r(text);
  SettingsSnapshot s;
  // Clears the default of kSnapshotFormat, so that a text without a "format" member is noticed at
  // the end.
  s.format = 0;
  bool ok = r.Take('{') || r.Fail("not a JSON object");
  if (ok && !r.Take('}')) {
    do {
      std::string key;
      ok = r.String(key) && (r.Take(':') || r.Fail("':' expected"));
      if (!ok) break;
      long long n = 0;
      if (key == "format") {
        ok = r.Number(n);
        s.format = static_cast<int>(n);
      } else if (key == "taken") {
        ok = r.String(s.taken);
      } else if (key == "serial") {
        ok = r.String(s.serial);
      } else if (key == "identity") {
        ok = ReadEntries(r, s.identity);
      } else if (key == "settings") {
        ok = ReadEntries(r, s.settings);
      } else if (key == "holding") {
        ok = r.Take('[') || r.Fail("a list expected");
        if (ok && !r.Take(']')) {
          do {
            // The range is checked before the cast to 16 bits: 65536 is refused rather than stored
            // as 0.
            ok = r.Number(n) && ((n >= 0 && n <= 0xFFFF) || r.Fail("a register out of range"));
            if (ok) s.holding.push_back(static_cast<uint16_t>(n));
          } while (ok && r.Take(','));
          ok = ok && (r.Take(']') || r.Fail("a closing bracket expected"));
        }
      } else {
        // Unknown members are skipped, so a file with additional ones still reads.
        ok = r.Skip();
      }
    } while (ok && r.Take(','));
    ok = ok && (r.Take('}') || r.Fail("a closing brace expected"));
  }
  // White space may follow the closing brace; SnapshotJson itself ends with a newline.
  ok = ok && (r.AtEnd() || r.Fail("text after the snapshot"));
  if (ok && s.format == 0) ok = r.Fail("no format version");
  if (!ok) {
    error = r.error;
    return std::nullopt;
  }
  return s;
}

// Identity changes come first, then settings, then registers. Within the first two, changed and
// new entries follow the order of `after`, and the ones that are gone come behind them.
std::vector<SnapshotChange> DiffSnapshots(const SettingsSnapshot& before,
                                          const SettingsSnapshot& after) {
  std::vector<SnapshotChange> changes;
  // The newline keeps group and name apart, so "ab" + "c" and "a" + "bc" give different keys.
  auto key = [](const SnapshotEntry& e) { return e.group + "\n" + e.name; };
  // Entries of one name pair up in their order, the first with the first: a
  // name may stand twice (a file written by hand, two fields of one caption),
  // and a file compared with itself must show no change.
  auto compare = [&](const std::vector<SnapshotEntry>& a, const std::vector<SnapshotEntry>& b) {
    // The queues hold pointers into `a`, which stays unchanged during the comparison, so an
    // address identifies one entry even among equal names.
    std::map<std::string, std::deque<const SnapshotEntry*>> old;
    for (const SnapshotEntry& e : a) old[key(e)].push_back(&e);
    for (const SnapshotEntry& e : b) {
      const auto it = old.find(key(e));
      // An empty queue means that every old entry of this name is already paired: with one before
      // and two after, the second counts as new.
      if (it == old.end() || it->second.empty()) {
        changes.push_back({e.group, e.name, "", e.value, e.unit});
        continue;
      }
      const SnapshotEntry* was = it->second.front();
      it->second.pop_front();
      // Only values are compared; a different unit alone is no change.
      if (was->value != e.value) changes.push_back({e.group, e.name, was->value, e.value, e.unit});
    }
    // Walks `a` rather than the map, so entries that are gone appear in their old order instead of
    // sorted by key. Whatever is still queued found no partner.
    for (const SnapshotEntry& e : a) {
      const std::deque<const SnapshotEntry*>& left = old[key(e)];
      if (std::find(left.begin(), left.end(), &e) != left.end())
        changes.push_back({e.group, e.name, e.value, "", e.unit});
    }
  };
  compare(before.identity, after.identity);
  compare(before.settings, after.settings);
  const size_t n = std::max(before.holding.size(), after.holding.size());
  for (size_t i = 0; i < n; ++i) {
    // A register that only one side has becomes an empty text, which differs from "0", so it is
    // reported as new or gone.
    const std::string b = i < before.holding.size() ? std::to_string(before.holding[i]) : "";
    const std::string a = i < after.holding.size() ? std::to_string(after.holding[i]) : "";
    if (a != b) changes.push_back({"Holding", "register " + std::to_string(i), b, a, ""});
  }
  return changes;
}

}  // namespace pel
