/*
 * Builds the appendix's Markdown: an introduction and two tables, one of settings and one of grid
 * commands, each row computed from the program's tables when the build runs. SettingRows and
 * GridCommandRows walk their table by index, skip what is switched off, and turn bounds and
 * register counts into plain text. AppendixMarkdown passes those rows to Table, which escapes the
 * cells and appends them. Nothing is kept between calls.
 */
#include "ManualAppendix.h"

#include <cstdint>
#include <cstdio>

#include "pages/EntryBounds.h"
#include "pages/GridCommandTable.h"
#include "pages/NumberedItem.h"
#include "pages/ParameterTable.h"
#include "text/Texts.h"

namespace manual {
namespace {

using pel::EntryBounds;
using pel::EntryKind;

// A raw register value as the user types it: "50.0", "-3276.8", "0.9500".
std::string Typed(int64_t raw, int decimals) {
  // Without this return a whole number would gain a false decimal: 5 would come out as "5.0".
  if (decimals == 0) return std::to_string(raw);
  int64_t scale = 1;
  for (int i = 0; i < decimals; ++i) scale *= 10;
  const int64_t whole = raw / scale;
  // The sign is taken off first, as % keeps it in C++: -32768 with one decimal gives whole -3276
  // and part 8, hence "-3276.8".
  const int64_t part = (raw < 0 ? -raw : raw) % scale;
  char digits[32];
  // Padded to the full number of decimals, or 1005 with two decimals would read "10.5" instead of
  // "10.05".
  std::snprintf(digits, sizeof digits, "%0*lld", decimals, static_cast<long long>(part));
  // Division drops the sign when the whole part is 0, so it is put back here: -95 with two
  // decimals gives "-0.95".
  return (raw < 0 && whole == 0 ? "-" : "") + std::to_string(whole) + "." + digits;
}

std::string RangeText(const EntryBounds& b) {
  switch (b.kind) {
    case EntryKind::Number: {
      std::string s = Typed(b.lowest, b.decimals) + " to " + Typed(b.highest, b.decimals);
      if (b.alsoAccepted) s += ", or " + Typed(*b.alsoAccepted, b.decimals);
      return s;
    }
    case EntryKind::NoValue:
      return "no value";
    case EntryKind::DateTime:
      return "YYYY-MM-DD hh:mm:ss, years " + std::to_string(b.firstYear) + " to " +
             std::to_string(b.lastYear) + "; or pc";
    case EntryKind::IpAddress:
      return "a.b.c.d, each 0 to 255";
    case EntryKind::PfCurve:
      return "four points: load 0 to 100 %, PF -1.00 to 1.00";
  }
  // Reached only by a kind without a case above; Cell then shows the empty text as a dash.
  return {};
}

std::string Registers(int first, int count) {
  if (count == 0) return "none";
  if (count == 1) return std::to_string(first);
  // Both ends are included, hence the - 1: first 45 and count 6 give "45 to 50".
  return std::to_string(first) + " to " + std::to_string(first + count - 1);
}

// `row` counts from 0, the list from 1.
std::string Id(int row) {
  const std::string item = pel::NumberedItem(row + 1, "");
  return item.substr(0, item.size() - 1);  // without the list's "."
}

// A table cell: Markdown's own characters are taken as text.
std::string Cell(const std::string& text) {
  std::string out;
  for (char ch : text) {
    // An unescaped "|" would end the cell early and shift the rest of the row.
    if (ch == '|' || ch == '*' || ch == '_' || ch == '<' || ch == '>' || ch == '\\' || ch == '`')
      out += '\\';
    out += ch;
  }
  return out.empty() ? "–" : out;
}

// `last` heads the sixth column, which holds each row's note. Header, separator and rows must keep
// the same number of columns.
void Table(std::string& md, const std::vector<AppendixRow>& rows, const char* last) {
  md += "| ID | name | unit | range | register | ";
  md += last;
  md += " |\n|---|---|---|---|---|---|\n";
  for (const AppendixRow& r : rows)
    md += "| " + r.id + " | " + Cell(r.name) + " | " + Cell(r.unit) + " | " + Cell(r.range) +
          " | " + Cell(r.registers) + " | " + Cell(r.note) + " |\n";
}

}  // namespace

std::vector<AppendixRow> SettingRows() {
  const pel::Texts texts = pel::BuiltInTexts();
  std::vector<AppendixRow> rows;
  for (int i = 0; i < pel::kParameterCount; ++i) {
    // Skipped rows still use up their index, so the IDs of later settings don't move up.
    if (!pel::ParamEnabled[static_cast<size_t>(i)]) continue;
    const pel::ParameterRow& row = pel::kParameters[static_cast<size_t>(i)];
    rows.push_back({Id(i), texts.sSETTitle[static_cast<size_t>(i)], row.unit,
                    RangeText(pel::ParameterEntryBounds(row)),
                    Registers(row.firstRegister, row.registerCount),
                    row.readable ? "yes" : "no (set only)"});
  }
  return rows;
}

std::vector<AppendixRow> GridCommandRows() {
  const pel::Texts texts = pel::BuiltInTexts();
  std::vector<AppendixRow> rows;
  for (int i = 0; i < pel::kGridCommandCount; ++i) {
    if (!pel::GridCmdEnabled[static_cast<size_t>(i)]) continue;
    const pel::GridCommand& cmd = pel::kGridCommands[static_cast<size_t>(i)];
    std::string note;
    if (cmd.recall) note = "recall";
    if (cmd.pfModeAfter) {
      if (!note.empty()) note += ", ";
      // The code appears as a number and, used as an index into the texts, by its name.
      note += "mode " + std::to_string(cmd.pfMode) + " (" + texts.sPFModel[cmd.pfMode] + ")";
    }
    rows.push_back({Id(i), texts.sGridCMDT[static_cast<size_t>(i)], cmd.unit,
                    RangeText(pel::GridEntryBounds(cmd)),
                    Registers(cmd.firstRegister, cmd.registerCount), note});
  }
  return rows;
}

std::string AppendixMarkdown(const std::string& letter) {
  std::string md;
  md += "# " + letter + " Settings and grid commands\n\n";
  md +=
      "This appendix is written from the program's own tables each time the program is built, "
      "so it gives the numbers the pages take. *ID* is the number in front of the name in the "
      "page's list; *range* is what the page accepts as it is typed, anything else is refused "
      "before it is sent (\"Set Value Outrange\" or \"Input Data Error\"); *register* is the "
      "holding register written and read (function 6 and 3), a value of several registers in "
      "consecutive ones, high half first. A setting without a unit is a code or a count that the "
      "inverter takes as it stands.\n\n";
  // The number after "##" makes the section a numbered heading, which references and bookmarks
  // rely on.
  md += "## " + letter + ".1 The settings of the Parameter page\n\n";
  Table(md, SettingRows(), "read back");
  // The leading line break leaves a blank line that ends the table before this heading.
  md += "\n## " + letter + ".2 The grid commands of the Grid CMD page\n\n";
  md +=
      "Every write is preceded by the unlock sequence (registers 135 to 138). *also writes* "
      "names what the command writes besides its data: *recall* is register 2, written first with "
      "the state of the recall box; *mode* is the power-factor mode register 99, written last. "
      "Each command that takes a value can "
      "also read it back (\"Read\").\n\n";
  Table(md, GridCommandRows(), "also writes");
  return md;
}

}  // namespace manual
