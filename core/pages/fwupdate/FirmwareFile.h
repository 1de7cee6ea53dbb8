#pragma once
// The FW Update page's firmware file: chosen with Browse or typed into the
// value field, and read into the image at the start of every update run.

#include <string>

#include "firmware/FwFileFailure.h"

namespace pel {

class PageContext;
struct FwImage;

// The file dialog's filter: the three kinds the loaders take.
inline constexpr const char* kFirmwareFileFilter = "Firmware File(*.mot *.hex *.bin)";

// Button 1002: asks for a file, starting in the folder of the last one;
// shows its path in the value field and its name beside "Project Name:".
// Reads nothing.
void BrowseFirmwareFile(PageContext& ctx);

// Reads the file named in the value field into `fw` by the exact, case-
// sensitive extension "mot", "hex" or "bin", and sets the image's figures and
// the page's texts. FwFileKind stays 0 when nothing usable was read; a path
// that names nothing stops the polling run with "File Path Wrong". `why`,
// when given, receives the reason a file was not taken.
void LoadFirmwareFile(PageContext& ctx, FwImage& fw, FwFileFailure* why = nullptr);

// The folder the file dialog opens in: that of the last firmware file, or
// nothing (the dialog's own choice) when there was none.
std::string BrowseStartFolder(const std::string& lastFile);

}  // namespace pel
