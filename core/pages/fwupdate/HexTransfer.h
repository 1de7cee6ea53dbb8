#pragma once

#include "pages/fwupdate/TransferSteps.h"

namespace pel::fwupdate {

// The HEX loader's framed protocol: prepare, erase, start with the base
// address and block count, one acknowledged frame per block, end.
// Runs the step in PollStep, from the register write (step 3) on.
void HexTransferStep(Transfer& t);

}  // namespace pel::fwupdate
