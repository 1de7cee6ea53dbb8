#pragma once

#include "firmware/FwImage.h"

namespace pel {

// FwChecksum = 0xFF minus the 8-bit sum of the image, leaving out the loader's
// own range 0x400..0x7FFF whatever the file kind.
void ComputeFwChecksum(FwImage& fw);

}  // namespace pel
