#pragma once
// A page of a window as the poll cycle sees it. A page sees only its context.

#include <cstdint>
#include <memory>

#include "shell/PageContext.h"

namespace pel {

class PageHandler {
 public:
  virtual ~PageHandler() = default;
  // One poll tick: judge the answer in RxBuf, show it, leave the next request
  // in TxBuf (the cycle writes TxLen bytes of it after the return).
  virtual void OnPoll(PageContext& ctx) = 0;
  // Button 1002 of the page.
  virtual void OnPageButton(PageContext&) {}
  // The page has just been laid out (tab change, language change, start-up).
  virtual void OnLayout(PageContext&) {}
  // The user has selected an item in list 1000 or 1050 on this page.
  virtual void OnListSelection(PageContext&, int /*listId*/) {}
  // True when no other page may be chosen while this page's run goes on.
  virtual bool HoldsWindowWhileRunning() const { return false; }
  // A polling run has just ended, whoever ended it (the page, Stop, a tab change).
  virtual void OnStopped(PageContext&) {}
};

// Where the pages of a window are installed.
class PageSet {
 public:
  virtual ~PageSet() = default;
  virtual void SetPage(uint8_t page, std::unique_ptr<PageHandler> handler) = 0;
};

}  // namespace pel
