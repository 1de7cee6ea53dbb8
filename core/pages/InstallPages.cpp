#include "pages/InstallPages.h"

#include <memory>

#include "shell/MainDlg.h"

namespace pel {

void InstallPages(MainDlg& dlg) {
  (void)dlg;
  // One line per page: dlg.SetPage(page::kX, std::make_unique<XPage>());
}

}  // namespace pel
