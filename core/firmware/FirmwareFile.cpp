/*
 * Connects the path field of the main window with the firmware reader. Browsing stores the chosen
 * path in the settings and the field; loading takes the path back from the field, lets ReadFwFile
 * fill the image, then shows the file's path and the loaded length.
 */
#include "firmware/FirmwareFile.h"

#include <filesystem>
#include <string>

#include "firmware/ReadFwFile.h"
#include "shell/MainDlg.h"
#include "text/Format.h"
#include "ui/MainWindowTemplate.h"

namespace pel {
namespace {

constexpr int kProjectName = 1007;  // beside "Project Name:"
constexpr int kOpState = 1011;
constexpr int kOpStep = 1013;

std::string FullPath(const std::string& path) {
  // canonical needs an existing file; on an error the absolute path is tried, and after that the
  // path is returned as given.
  std::error_code ec;
  std::filesystem::path full = std::filesystem::canonical(path, ec);
  if (ec) full = std::filesystem::absolute(path, ec);
  return ec ? path : full.string();
}

}  // namespace

void BrowseFirmwareFile(MainDlg& dlg) {
  std::string path;
  if (!dlg.ui().AskOpenFile(kFirmwareFileFilter, "", path)) return;
  dlg.settings.FirmwarePath = path;
  dlg.fields.ValueText = path;
  dlg.dlg.SetText(id::kValueText, path);
  dlg.ShowValue(kProjectName, std::filesystem::path(path).filename().string());
}

void LoadFirmwareFile(MainDlg& dlg, FwImage& fw, FwFileFailure* why) {
  const Texts& t = dlg.texts;
  // Cleared first, so that the early return below leaves kNone, which LoadStep of the update turns
  // into kReadFileFail.
  fw.FwFileKind = fwkind::kNone;
  dlg.ReadFields();
  dlg.settings.FirmwarePath = dlg.fields.ValueText;  // a typed path counts like a chosen one
  const std::string path = dlg.settings.FirmwarePath;
  // The reason for the early return; once ReadFwFile has run, its own outcome replaces it.
  if (why) *why = {0, FwFileCause::ReadFailed};

  std::error_code ec;
  if (path.empty() || !std::filesystem::exists(path, ec)) {
    dlg.ShowValue(kProjectName, "");
    dlg.StopPolling();
    dlg.ui().ShowMessage({t.sTitleString[63], "", MessageIcon::None, ""});
    return;
  }
  dlg.ShowValue(kOpStep, t.sTitleString[64]);
  FwFileFailure failure;
  ReadFwFile(path, fw, failure);
  if (why) *why = failure;
  const bool read = failure.cause != FwFileCause::UnknownKind;

  dlg.ShowValue(kProjectName, read ? FullPath(path) : "");
  dlg.ShowValue(kOpState, Format("%d %s", static_cast<int>(fw.FwOffset), "Bytes"));
  dlg.ShowValue(kOpStep, "");
}

}  // namespace pel
