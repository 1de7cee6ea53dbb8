#include "pages/InstallPages.h"

#include <memory>

#include "pages/DeviceInfoPage.h"
#include "pages/GridCmdPage.h"
#include "pages/ParameterPage.h"
#include "pages/ReadCmdPage.h"
#include "shell/MainDlg.h"

namespace pel {

void InstallPages(MainDlg& dlg) {
  dlg.SetPage(page::kDeviceInfo, std::make_unique<DeviceInfoPage>());
  dlg.SetPage(page::kReadCmd, std::make_unique<ReadCmdPage>());
  dlg.SetPage(page::kGridCmd, std::make_unique<GridCmdPage>());
  dlg.SetPage(page::kParameter, std::make_unique<ParameterPage>());
}

}  // namespace pel
