#pragma once
// How the scan names a unit it found, in the window's list and on the CLI's
// lines: its identity, or the exception it refused the identity read with.

#include <string>

#include "pages/AddressScan.h"
#include "text/ToolTexts.h"

namespace pel {

// "Address 7: serial number PS24A20007, model code D3T1P1U2M1S5, firmware
// S.2.7", or "Address 5 answers, but refused the identity read with
// exception 2.", in the words of `texts`. The inverter's texts are used as
// they stand: a caller that prints to a terminal escapes them first.
std::string FoundUnitText(const FoundUnit& unit, const ToolTextArray& texts);

}  // namespace pel
