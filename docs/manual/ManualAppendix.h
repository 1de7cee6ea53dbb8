#pragma once
// The manual's appendix, written at every build from the tool's own tables:
// each setting of the Parameter page and each grid command of the Grid CMD
// page with its list ID, name, unit, accepted range and registers, so that
// the manual cannot tell other numbers than the program takes.

#include <string>
#include <vector>

namespace manual {

// One row as the appendix gives it.
struct AppendixRow {
  std::string id;         // as the page's list numbers it: "05"
  std::string name;       // the window's English name
  std::string unit;       // "V", "Hz", "%" or empty
  std::string range;      // what the page accepts: "50.0 to 1000.0"
  std::string registers;  // "17", "45 to 50", "none"
  std::string note;       // read back, the PF mode written afterwards
};

std::vector<AppendixRow> SettingRows();
std::vector<AppendixRow> GridCommandRows();

// The appendix chapter in Markdown, numbered `letter` ("A").
std::string AppendixMarkdown(const std::string& letter);

}  // namespace manual
