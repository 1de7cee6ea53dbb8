#pragma once
// The editions of the tool; this build is row 0.

#include <array>
#include <string_view>

namespace pel {

struct EditionRow {
  std::string_view Title;
  std::string_view Code;
  std::string_view Company;
};

inline constexpr std::array<EditionRow, 10> EditionTable = {{
    {"Pellator", "  QA", "Varnholt"},
    {"Pellator", "  QB", "Varnholt"},
    {"Pellator", "  QC", "Varnholt"},
    {"Pellator", "  QD", "Varnholt"},
    {"Pellator", "  QE", "Varnholt"},
    {"Pellator", "  QF", "Varnholt"},
    {"Pellator", "  QG", "Varnholt"},
    {"Pellator", "  QH", "Varnholt"},
    {"Pellator", "  QI", "Varnholt"},
    {"Pellator", "  QJ", "Varnholt"},
}};

inline constexpr std::string_view VersionString = "4.3-161020-1";

}  // namespace pel
