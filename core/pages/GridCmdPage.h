#pragma once
// Page 2, "3 Grid CMD": sends one grid command per press of the page's
// button (unlock, recall, data registers, PF mode) or reads back the value
// behind it, and shows the outcome in "Step:". Button 1002 changes the
// unlock code for the session.

#include <array>
#include <string>

#include "pages/EntryConversion.h"
#include "pages/UnlockCode.h"
#include "shell/PageHandler.h"

namespace pel {

class GridCmdPage : public PageHandler {
 public:
  // Controls of the page.
  static constexpr int kList = 1050;            // the grid commands
  static constexpr int kValueEdit = 1003;       // the value of most commands
  static constexpr int kCodeEdit = 1051;        // the new code of the password change
  static constexpr int kFirstPointEdit = 1052;  // 1052..1059: the user PF curve's points
  static constexpr int kRecallBox = 1061;       // "Recall Enable" / "Autostart Enable"
  static constexpr int kReadBox = 1062;         // "Read"
  static constexpr int kCodeButton = 1002;      // changes the unlock code
  static constexpr int kStepValue = 1013;       // "Step:"

  void OnPoll(PageContext& ctx) override;
  // Beside "Grid CMD:" and "CMD Value:" the page shows its list and its
  // edit, beside the point captions its point edits (for the curve only),
  // and the recall box where the command has one.
  std::vector<PageValue> Values(const PageContext& ctx) const override;

  // What the selected command takes, as the page offers it.
  struct Offer {
    bool value = false;   // a value
    bool points = false;  // the four curve points
    bool recall = false;  // the recall box
    bool read = false;    // a read-back instead of a write
  };
  Offer Offered(const PageContext& ctx) const;
  // The operation on the selected command, as data: what a technician ticks
  // and types before Start.
  struct Entry {
    std::string value;
    std::array<std::string, 8> points;  // load then PF, points 1 to 4
    bool recall = false;
    bool read = false;
  };
  void Enter(PageContext& ctx, const Entry& entry) const;
  void OnPageButton(PageContext& ctx) override;
  void OnLanguage(PageContext& ctx) override;
  void OnLayout(PageContext& ctx) override;
  void OnListSelection(PageContext& ctx, int listId) override;
  void OnStopped(PageContext& ctx) override;

  UnlockCode& unlockCode() { return code_; }

 private:
  bool Step(PageContext& ctx);
  void Finish(PageContext& ctx, uint8_t result);
  void CopyControls(PageContext& ctx);
  void ShowPageData(PageContext& ctx);
  void ShowCodeButton(PageContext& ctx);
  void ShowRowControls(PageContext& ctx);

  int row_ = 0;
  bool recall_ = false;
  std::array<std::string, 8> points_;  // load and PF of points 1 to 4
  Conversion value_;
  int index_ = 0;  // the data register being written
  UnlockCode code_;
};

}  // namespace pel
