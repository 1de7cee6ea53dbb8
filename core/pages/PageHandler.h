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
  // The window has handled a selection in list 1000 or 1050 on this page.
  virtual void OnListSelection(MainDlg&, int /*listId*/) {}
  // A polling run has just ended, whoever ended it (the page, Stop, a tab change).
  virtual void OnStopped(MainDlg&) {}
};

}  // namespace pel
