#pragma once
// A page of a window as the poll cycle sees it. A page sees only its context.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "link/SerialPort.h"
#include "shell/PageContext.h"
#include "shell/PageOutcome.h"
#include "shell/PageValue.h"

namespace pel {

class PageHandler {
 public:
  virtual ~PageHandler() = default;
  // One poll tick: judge the answer in RxBuf, show it, leave the next request
  // in TxBuf (the cycle writes TxLen bytes of it after the return).
  virtual void OnPoll(PageContext& ctx) = 0;
  // Button 1002 of the page.
  virtual void OnPageButton(PageContext&) {}
  // The texts have changed (start-up, language change): the page fills its lists.
  virtual void OnLanguage(PageContext&) {}
  // The page is being laid out (tab change, language change, start-up): the
  // window has shown the page's controls and captions and cleared the value
  // field; the page sets its own fields and controls, which are shown next.
  // A page that keeps no second entry starts with it empty.
  virtual void OnLayout(PageContext& ctx) { ctx.fields.SecondText.clear(); }
  // The user has selected an item in list 1000 or 1050 on this page.
  virtual void OnListSelection(PageContext&, int /*listId*/) {}
  // True when the operation selected now may go to the broadcast address 0:
  // only an operation that means every inverter on the line takes it.
  virtual bool TakesBroadcastAddress(PageContext&) { return false; }
  // A polling run has just ended, whoever ended it (the page, Stop, a tab change).
  virtual void OnStopped(PageContext&) {}
  // The run's port failed while the page was at `step` (a device server's
  // connection refused or lost) and the window has ended the run: the
  // operation has failed, and the page says so where it shows its outcome.
  virtual void OnPortFailed(PageContext&, const PortFailure& failure, uint8_t step) {
    (void)step;
    Report(false, 0, failure.reason);
  }

  // What the page shows, as data, in its order: by default the captioned
  // values of its label grid; a page that shows values elsewhere adds them.
  virtual std::vector<PageValue> Values(const PageContext& ctx) const;

  // How the page's last operation stands.
  const PageOutcome& Outcome() const { return outcome_; }
  // The window has started an operation of this page.
  void MarkRunning() { outcome_ = {PageOutcome::State::Running, 0, {}, false}; }
  // The run has ended: an operation without a result of its own stays without one.
  void MarkStopped() {
    if (outcome_.state == PageOutcome::State::Running) outcome_.state = PageOutcome::State::Idle;
  }

 protected:
  // The page's operation has ended with `result`, shown as `text`.
  void Report(bool done, uint8_t result, std::string text) {
    outcome_ = {done ? PageOutcome::State::Done : PageOutcome::State::Failed, result,
                std::move(text), false};
  }
  // The record this operation keeps is not whole; the result stands as it is.
  void MarkRecordIncomplete() { outcome_.recordIncomplete = true; }

 private:
  PageOutcome outcome_;
};

// Where the pages of a window are installed.
class PageSet {
 public:
  virtual ~PageSet() = default;
  virtual void SetPage(uint8_t page, std::unique_ptr<PageHandler> handler) = 0;
};

}  // namespace pel
