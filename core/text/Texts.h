#pragma once
// The fifteen text arrays, and one of our own. Every text the tool shows is
// read from here each time it is shown, so a language change reaches every
// later label and message. Texts are UTF-8 byte strings.

#include <array>
#include <cstddef>
#include <string>

#include "text/ToolTexts.h"

namespace pel {

struct Texts {
  std::array<std::string, 37> sSETTitle;
  std::array<std::string, 43> sGridCMDT;
  std::array<std::string, 8> sGridErrorTable;
  std::array<std::string, 15> sTestState;
  std::array<std::string, 9> sTestTitle;
  std::array<std::string, 9> sFlashSt;
  std::array<std::string, 7> sPFModel;
  std::array<std::string, 100> sTitleString;
  std::array<std::string, 5> sInvState;
  std::array<std::string, 36> PrintView;
  std::array<std::string, 57> PrintText;
  std::array<std::array<std::string, 28>, 8> sTextV;     // [page][entry]
  std::array<std::array<std::string, 8>, 4> sButtonVew;  // [row][page]
  std::array<std::string, 5> sAboutText;
  std::array<std::string, 11> sMenuText;
  // Ours: indices in text/ToolTexts.h, section "sToolText" of the language files.
  ToolTextArray sToolText;
};

// The built-in English texts.
Texts BuiltInTexts();

}  // namespace pel
