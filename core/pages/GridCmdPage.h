#pragma once
// Page 2, "3 Grid CMD": sends one grid command per press of the page's
// button (unlock, recall, data registers, PF mode) or reads back the value
// behind it, and shows the outcome in "Step:". Button 1002 changes the
// unlock code for the session.

#include <array>
#include <string>

#include "pages/PageHandler.h"
#include "pages/UnlockCode.h"
#include "pages/ValueConversion.h"

namespace pel {

class GridCmdPage : public PageHandler {
 public:
  void OnPoll(MainDlg& dlg) override;
  void OnPageButton(MainDlg& dlg) override;
  void OnLayout(MainDlg& dlg) override;
  void OnListSelection(MainDlg& dlg, int listId) override;
  void OnStopped(MainDlg& dlg) override;

  UnlockCode& unlockCode() { return code_; }

 private:
  bool Step(MainDlg& dlg);
  void Finish(MainDlg& dlg, uint8_t result);
  void CopyControls(MainDlg& dlg);
  void ShowPageData(MainDlg& dlg);
  void ShowCodeButton(MainDlg& dlg);

  int row_ = 0;
  bool recall_ = false;
  std::array<std::string, 8> points_;  // load and PF of points 1 to 4
  Conversion value_;
  int index_ = 0;  // the data register being written
  UnlockCode code_;
};

}  // namespace pel
