#include "firmware/FirmwareFile.h"

#include <filesystem>
#include <string>

#include "firmware/BinaryImageReader.h"
#include "firmware/FwChecksum.h"
#include "firmware/IntelHexReader.h"
#include "firmware/SRecordReader.h"
#include "shell/MainDlg.h"
#include "text/Format.h"
#include "ui/MainWindowTemplate.h"

namespace pel {
namespace {

constexpr int kProjectName = 1007;  // beside "Project Name:"
constexpr int kOpState = 1011;
constexpr int kOpStep = 1013;

std::string FullPath(const std::string& path) {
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

void LoadFirmwareFile(MainDlg& dlg, FwImage& fw) {
  const Texts& t = dlg.texts;
  fw.FwFileKind = fwkind::kNone;
  dlg.ReadFields();
  dlg.settings.FirmwarePath = dlg.fields.ValueText;  // a typed path counts like a chosen one
  const std::string path = dlg.settings.FirmwarePath;

  std::error_code ec;
  if (path.empty() || !std::filesystem::exists(path, ec)) {
    dlg.ShowValue(kProjectName, "");
    dlg.StopPolling();
    dlg.ui().ShowMessage({t.sTitleString[63], "", MessageIcon::None, ""});
    return;
  }
  dlg.ShowValue(kOpStep, t.sTitleString[64]);
  fw.FwOffset = 0;

  // The last three characters, compared exactly: "x.MOT" is not read.
  const std::string extension = path.size() >= 3 ? path.substr(path.size() - 3) : path;
  bool read = true;
  if (extension == "mot") {
    if (ParseSRecord(path, fw)) {
      fw.FwFileKind = fwkind::kSRecord;
      fw.FwBlockCount = (fw.FwOffset + kFwBlockSize - 1) / kFwBlockSize;
      fw.FwImageSize = fw.FwBlockCount * kFwBlockSize;
    }
  } else if (extension == "hex") {
    if (ParseIntelHex(path, fw)) {
      fw.FwOffset = fw.FwImageSize;
      fw.FwFileKind = fwkind::kIntelHex;
      fw.FwBlockCount = (fw.FwImageSize + kFwBlockSize - 1) / kFwBlockSize;
      fw.FwImageSize = fw.FwBlockCount * kFwBlockSize;
    }
  } else if (extension == "bin") {
    if (ReadBinaryImage(path, fw)) {
      fw.FwFileKind = fwkind::kBinary;
      fw.FwBlockCount = (fw.FwImageSize + kFwBinBlockSize - 1) / kFwBinBlockSize;
    }
    fw.FwOffset = fw.FwImageSize;
  } else {
    read = false;
  }
  fw.FwBlockIndex = 0;
  ComputeFwChecksum(fw);

  dlg.ShowValue(kProjectName, read ? FullPath(path) : "");
  dlg.ShowValue(kOpState, Format("%d %s", static_cast<int>(fw.FwOffset), "Bytes"));
  dlg.ShowValue(kOpStep, "");
}

}  // namespace pel
