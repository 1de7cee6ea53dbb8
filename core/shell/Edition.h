#pragma once
// The editions of the tool; this build is row 0.

#include <array>
#include <string_view>

#include "BuildVersion.h"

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

// VersionString, the version of this build from the repository's history
// (made by the build, not kept in the sources): the package, --version and
// the About box all say this one.

}  // namespace pel
