/*
 * Creates one handler object for each page listed here and hands its ownership to the window under
 * that page's constant.
 */
#include "app/InstallPages.h"

#include <memory>

#include "pages/AutoTestPage.h"
#include "pages/DeviceInfoPage.h"
#include "pages/FwUpdatePage.h"
#include "pages/GridCmdPage.h"
#include "pages/ParameterPage.h"
#include "pages/ProductSetPage.h"
#include "pages/ReadCmdPage.h"
#include "shell/MainDlg.h"

namespace pel {

void InstallPages(MainDlg& dlg) {
  dlg.SetPage(page::kDeviceInfo, std::make_unique<DeviceInfoPage>());
  dlg.SetPage(page::kReadCmd, std::make_unique<ReadCmdPage>());
  dlg.SetPage(page::kGridCmd, std::make_unique<GridCmdPage>());
  dlg.SetPage(page::kParameter, std::make_unique<ParameterPage>());
  dlg.SetPage(page::kAutoTest, std::make_unique<AutoTestPage>());
  dlg.SetPage(page::kProductSet, std::make_unique<ProductSetPage>());
  auto fw = std::make_unique<FwUpdatePage>();
  // Set while `fw` still holds the page, as the move below empties it. The callback keeps a
  // reference to the window, so it must not run after the window is gone.
  fw->pushImage = [&dlg](PageContext&) { dlg.PushRemoteImage(); };
  dlg.SetPage(page::kFwUpdate, std::move(fw));
}

}  // namespace pel
