/*
 * Builds the texts of the self-test report and appends them to its file. The text functions only
 * return strings; AppendToReport does the writing and undoes a failed append. Header and step
 * blocks open with line breaks instead of ending with one, so each can follow whatever the file
 * already holds.
 */
#include "pages/AutoTestReport.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include "text/Format.h"
#include "text/ToolTexts.h"
#include "text/Utf8Path.h"

namespace pel {
namespace {

constexpr const char* kCrLf = "\r\n";

// An error of 0 means that no system code was given, so a text of the tool stands in for the
// system's words.
std::string SystemReason(const Texts& texts, int error) {
  return error != 0 ? std::string(std::strerror(error))
                    : texts.sToolText[tooltext::kUnknownSystemError];
}

}  // namespace

std::string AutoTestFwText(const std::string& raw) {
  // The size test guards raw[3]. "1.2.3" is kept, "V1.23" becomes "AS1.0".
  if (raw.size() < 4 || raw[3] != '.') return "AS1.0";
  return raw.substr(0, raw.find('\0'));
}

std::string ReportFilePath(const Texts& texts, const std::string& programDir,
                           const std::string& serial) {
  std::string safe = serial;
  for (char& c : safe) {
    // Where char is signed, a UTF-8 byte above 0x7F would be negative and pass for a control
    // character.
    const auto u = static_cast<unsigned char>(c);
    if (c == '/' || c == '\\' || u < 0x20 || u == 0x7F) c = '_';
  }
  return Utf8FromPath(PathFromUtf8(programDir) / PathFromUtf8(texts.sTestState[7] + safe + ".txt"));
}

std::string ReportHeader(const Texts& texts, const std::string& serial, const std::string& fw,
                         const LocalTime& t) {
  std::string s = std::string(kCrLf) + kCrLf + kCrLf + std::string(55, '*');
  s += kCrLf + std::string("    ") + texts.sTestState[8] + serial;
  s += kCrLf + std::string("    ") + texts.sTestState[9] + fw;
  s += kCrLf + std::string("    ") + texts.sTestState[10] +
       Format("%02d/%02d/%04d", t.day, t.month, t.year);
  s += kCrLf + std::string("    ") + texts.sTestState[11] +
       Format("%02d:%02d:%02d", t.hour, t.minute, t.second);
  return s;
}

std::string ReportStepBlock(const Texts& texts, const std::string& title,
                            const std::string& limitText, const std::string& tripText,
                            const std::string& verdict) {
  std::string s = std::string(kCrLf) + kCrLf + "    " + title;
  s += kCrLf + std::string(" ") + texts.sTestState[12] + limitText;
  s += kCrLf + std::string(" ") + texts.sTestState[13] + tripText;
  s += kCrLf + std::string(" ") + texts.sTestState[14] + verdict;
  return s;
}

bool AppendToReport(const Texts& texts, const std::string& path, const std::string& text,
                    std::string& reason, FileLayer& files) {
  // Where the last whole block ends: a failed append is cut back to it.
  const std::filesystem::path file = PathFromUtf8(path);
  // Must be read before OpenToAppend, which may create the file. With the error_code a missing
  // file does not throw but sets sizeError, by which the clean-up chooses between removing and
  // cutting.
  std::error_code sizeError;
  const std::uintmax_t before = std::filesystem::file_size(file, sizeError);
  int error = 0;
  std::unique_ptr<AppendedFile> appended = files.OpenToAppend(path, error);
  if (!appended) {
    reason = SystemReason(texts, error);
    return false;
  }
  appended->Write(text.data(), text.size(), error);
  // Closing flushes; a full disk often shows only here.
  int closeError = 0;
  // Close runs even after a failed write, and the write's error is kept as the earlier cause.
  if (!appended->Close(closeError) && error == 0) error = closeError;
  if (error != 0) {
    reason = SystemReason(texts, error);
    // A block cut mid-line (a full disk) would read as a shorter result:
    // the report keeps only whole blocks.
    // A report this write began would be left empty: it goes again.
    std::error_code cutError;
    // If the file had 1200 bytes and 80 more got in before the failure, it goes back to 1200.
    if (sizeError)
      std::filesystem::remove(file, cutError);
    else
      std::filesystem::resize_file(file, before, cutError);
    if (cutError) reason += "; " + cutError.message();
    return false;
  }
  return true;
}

}  // namespace pel
