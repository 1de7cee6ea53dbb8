#pragma once

#include "pages/fwupdate/TransferSteps.h"

namespace pel::fwupdate {

// The S-record loader's byte protocol: wake-up text, "A", "W", the image's
// address and size, then one 128-byte block per release byte and the sum.
// Runs the step in PollStep, from the register write (step 3) on.
void SRecordTransferStep(Transfer& t);

}  // namespace pel::fwupdate
