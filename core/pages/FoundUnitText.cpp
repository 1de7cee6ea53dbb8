/*
 * Words one scan result: a nonzero exception picks the refusal text with address and exception
 * code, zero the text with the identity.
 */
#include "pages/FoundUnitText.h"

#include "text/FillIn.h"

namespace pel {

std::string FoundUnitText(const FoundUnit& unit, const ToolTextArray& texts) {
  const std::string address = std::to_string(unit.address);
  if (unit.exception != 0)
    return FillIn(texts[tooltext::kFindRefused], {address, std::to_string(unit.exception)});
  return FillIn(texts[tooltext::kFindUnit], {address, unit.serial, unit.model, unit.firmware});
}

}  // namespace pel
