/*
 * Lets the user pick a firmware file and reads the chosen or typed one into the image. Browsing
 * only records the path, in the settings, the page's fields and the value control; loading takes
 * it back from the fields, so both ways of naming a file meet there. Loading clears the image's
 * kind before anything can fail, and reports through the optional failure record as well as the
 * page's labels.
 */
#include "pages/fwupdate/FirmwareFile.h"

#include <filesystem>
#include <string>

#include "firmware/ReadFwFile.h"
#include "shell/PageContext.h"
#include "text/Format.h"
#include "text/Utf8Path.h"
#include "ui/MainWindowTemplate.h"

namespace pel {
namespace {
// Texts of sTitleString this unit shows.
constexpr size_t kErrorCaption = 60;       // "Error"
constexpr size_t kFilePathWrongText = 63;  // "File Path Wrong"
constexpr size_t kLoadingText = 64;        // "Loading..."

constexpr int kProjectName = 1007;  // beside "Project Name:"
constexpr int kOpState = 1011;
constexpr int kOpStep = 1013;

// canonical needs a path that exists; when it fails, absolute is tried, and after that the text is
// returned as given. The error_code overloads report failure without throwing filesystem errors.
std::string FullPath(const std::string& path) {
  std::error_code ec;
  std::filesystem::path full = std::filesystem::canonical(PathFromUtf8(path), ec);
  if (ec) full = std::filesystem::absolute(PathFromUtf8(path), ec);
  return ec ? path : Utf8FromPath(full);
}

}  // namespace

std::string BrowseStartFolder(const std::string& lastFile) {
  if (lastFile.empty()) return {};
  const std::filesystem::path folder = PathFromUtf8(lastFile).parent_path();
  std::error_code ec;
  // A bare file name has an empty parent, which is no directory, so the result is empty, as it is
  // for a folder that has since been removed.
  return std::filesystem::is_directory(folder, ec) ? Utf8FromPath(folder) : std::string();
}

void BrowseFirmwareFile(PageContext& ctx) {
  std::string path;
  // The path being typed counts as the last file too.
  const std::string last =
      ctx.Text(id::kValueText).empty() ? ctx.settings.FirmwarePath : ctx.Text(id::kValueText);
  // On false, the settings, fields and labels all stay as they were.
  if (!ctx.ui().AskOpenFile(kFirmwareFileFilter, BrowseStartFolder(last), path)) return;
  ctx.settings.FirmwarePath = path;
  ctx.fields.ValueText = path;
  ctx.SetText(id::kValueText, path);
  ctx.ShowValue(kProjectName, Utf8FromPath(PathFromUtf8(path).filename()));
}

void LoadFirmwareFile(PageContext& dlg, FwImage& fw, FwFileFailure* why) {
  const Texts& t = dlg.texts;
  // Cleared first, so the early return below cannot leave the kind of an earlier file in place.
  fw.FwFileKind = fwkind::kNone;
  dlg.ReadFields();
  dlg.settings.FirmwarePath = dlg.fields.ValueText;  // a typed path counts like a chosen one
  const std::string path = dlg.settings.FirmwarePath;
  // Set ahead for the early return; once the file has been read, the reader's own verdict replaces
  // it.
  if (why) *why = {0, FwFileCause::ReadFailed};

  std::error_code ec;
  if (path.empty() || !std::filesystem::exists(PathFromUtf8(path), ec)) {
    dlg.ShowValue(kProjectName, "");
    dlg.StopPolling();
    // Captioned and with the path, so that the box is wide enough to read.
    dlg.ui().ShowMessage({t.sTitleString[kFilePathWrongText], t.sTitleString[kErrorCaption],
                          MessageIcon::Warning, path});
    return;
  }
  dlg.ShowValue(kOpStep, t.sTitleString[kLoadingText]);
  FwFileFailure failure;
  ReadFwFile(path, fw, failure);
  if (why) *why = failure;
  // Only an unknown kind blanks the name. A file that failed for another cause still shows its
  // full path.
  const bool read = failure.cause != FwFileCause::UnknownKind;

  dlg.ShowValue(kProjectName, read ? FullPath(path) : "");
  dlg.ShowValue(kOpState, Format("%d %s", static_cast<int>(fw.FwOffset), "Bytes"));
  dlg.ShowValue(kOpStep, "");
}

}  // namespace pel
