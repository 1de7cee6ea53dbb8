#pragma once

#include "pages/fwupdate/TransferSteps.h"

namespace pel::fwupdate {

// The binary loader's protocol: erase, header with the image's size, then
// per block of 76 bytes: acknowledgement, "next", readiness, block; end.
// Runs the step in PollStep, from the register write (step 3) on.
void BinaryTransferStep(Transfer& t);

}  // namespace pel::fwupdate
