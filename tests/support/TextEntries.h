#pragma once
// The fifteen text arrays and ours laid out flat under their section names, written out
// here field by field so that a test does not lean on the reader's own table.

#include <string>
#include <vector>

#include "text/Texts.h"

namespace pel::test {

struct TextSection {
  std::string name;
  std::vector<std::string*> entries;  // flat: row-major for the two-dimensional arrays
  size_t fromFile;                    // how many of them a language file may replace
};

template <typename A>
void AddFlat(std::vector<std::string*>& out, A& a) {
  for (auto& e : a) {
    if constexpr (std::is_same_v<std::decay_t<decltype(e)>, std::string>) {
      out.push_back(&e);
    } else {
      for (auto& s : e) out.push_back(&s);
    }
  }
}

inline std::vector<TextSection> Sections(Texts& t) {
  std::vector<TextSection> s;
  auto add = [&s](const char* name, auto& array, size_t fromFile) {
    TextSection section{name, {}, fromFile};
    AddFlat(section.entries, array);
    s.push_back(std::move(section));
  };
  add("sSETTitle", t.sSETTitle, 37);
  add("sGridCMDT", t.sGridCMDT, 43);
  add("sGridErrorTable", t.sGridErrorTable, 8);
  add("sTestState", t.sTestState, 15);
  add("sTestTitle", t.sTestTitle, 9);
  add("sFlashSt", t.sFlashSt, 9);
  add("sPFModel", t.sPFModel, 7);
  add("sTitleString", t.sTitleString, 100);
  add("sInvState", t.sInvState, 5);
  add("PrintView", t.PrintView, 36);
  add("PrintText", t.PrintText, 57);
  add("sTextV", t.sTextV, 224);
  add("sButtonVew", t.sButtonVew, 32);
  add("sAboutText", t.sAboutText, 5);
  add("sMenuText", t.sMenuText, 10);
  add("sToolText", t.sToolText, tooltext::kCount);
  return s;
}

// Every entry as "section[index]" -> text, for comparisons that name what differs.
inline std::vector<std::pair<std::string, std::string>> Flatten(Texts& t) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const TextSection& s : Sections(t))
    for (size_t i = 0; i < s.entries.size(); ++i)
      out.emplace_back(s.name + "[" + std::to_string(i) + "]", *s.entries[i]);
  return out;
}

}  // namespace pel::test
