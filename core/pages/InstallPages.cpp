#include "pages/InstallPages.h"

#include <memory>

#include "pages/DeviceInfoPage.h"
#include "shell/MainDlg.h"

namespace pel {

void InstallPages(MainDlg& dlg) {
  dlg.SetPage(page::kDeviceInfo, std::make_unique<DeviceInfoPage>());
}

}  // namespace pel
