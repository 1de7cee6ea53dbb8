#pragma once
// Page 3, "4 Parameter": reads or writes one inverter setting per press of
// the page's button, and shows the outcome in "Set Result:".

#include "pages/PageHandler.h"
#include "pages/ValueConversion.h"

namespace pel {

class ParameterPage : public PageHandler {
 public:
  void OnPoll(MainDlg& dlg) override;

 private:
  // Runs the step in PollStep; true when the next step follows in the same tick.
  bool Step(MainDlg& dlg);
  void Finish(MainDlg& dlg, uint8_t result);

  int row_ = 0;
  Conversion value_;
  int index_ = 0;  // the register being written
  // The address change through the broadcast address is taken once per
  // operation; the write to the new address is then checked as usual.
  bool broadcastDone_ = false;
};

}  // namespace pel
