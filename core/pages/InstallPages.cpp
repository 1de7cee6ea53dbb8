/*
 * Creates the device information and firmware update pages and hands each one over to the main
 * dialog.
 */
#include "pages/InstallPages.h"

#include <memory>

#include "firmware/FwUpdateHandler.h"
#include "pages/DeviceInfoPage.h"
#include "shell/MainDlg.h"

namespace pel {

void InstallPages(MainDlg& dlg) {
  dlg.SetPage(page::kDeviceInfo, std::make_unique<DeviceInfoPage>());
  dlg.SetPage(page::kFwUpdate, std::make_unique<FwUpdateHandler>());
}

}  // namespace pel
