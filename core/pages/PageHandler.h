#pragma once
// A page of the main window as the poll cycle sees it.

namespace pel {

class MainDlg;

class PageHandler {
 public:
  virtual ~PageHandler() = default;
  // One poll tick: judge the answer in RxBuf, show it, leave the next request
  // in TxBuf (the cycle writes TxLen bytes of it after the return).
  virtual void OnPoll(MainDlg& dlg) = 0;
  // Button 1002 of the page.
  virtual void OnPageButton(MainDlg&) {}
  // The page has just been laid out (tab change, language change, start-up).
  virtual void OnLayout(MainDlg&) {}
};

}  // namespace pel
