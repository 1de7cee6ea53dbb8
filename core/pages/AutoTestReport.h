#pragma once
// The self-test report: a plain text file in the program's directory, one per
// inverter, to which every run appends its header and the steps it saw end.

#include <string>

#include "shell/Clock.h"
#include "text/FileLayer.h"
#include "text/Texts.h"

namespace pel {

// The firmware version as the report and the page give it: the five bytes
// read (up to a NUL), or "AS1.0" when the fourth is not a point.
std::string AutoTestFwText(const std::string& fiveBytes);

// "Auto test report of " + serial + ".txt" in `programDir`. The serial comes
// from the inverter, so a character that would lead the name out of the
// directory (a path separator) or make it unprintable is written as "_".
std::string ReportFilePath(const Texts& texts, const std::string& programDir,
                           const std::string& serial);

std::string ReportHeader(const Texts& texts, const std::string& serial, const std::string& fw,
                         const LocalTime& start);
std::string ReportStepBlock(const Texts& texts, const std::string& title,
                            const std::string& limitText, const std::string& tripText,
                            const std::string& verdict);

// Appends `text` to the file (named in UTF-8) through `files`, creating it
// when missing. On failure the file is cut back to its size before the call,
// so that it ends with the last whole block, and `reason` holds the system's
// words for the failure.
bool AppendToReport(const Texts& texts, const std::string& path, const std::string& text,
                    std::string& reason, FileLayer& files = SystemFileLayer());

}  // namespace pel
