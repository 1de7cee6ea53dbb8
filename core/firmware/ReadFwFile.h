#pragma once
// Reads a firmware file into the image by the kind its name gives, and sets
// the image's figures, with no window involved: the FW Update page and the
// command line both load through it.

#include <string>

#include "firmware/FwFileFailure.h"
#include "firmware/FwImage.h"

namespace pel {

// The exact, case-sensitive extension "mot", "hex" or "bin" chooses the
// reader. Sets FwFileKind (0 when nothing usable was read, `why` then says
// why), FwOffset (the loaded length), FwImageSize, FwBlockCount,
// FwBlockIndex = 0 and FwChecksum. Returns FwFileKind != 0.
bool ReadFwFile(const std::string& path, FwImage& fw, FwFileFailure& why);

}  // namespace pel
