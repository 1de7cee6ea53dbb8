#pragma once
// Page 3, "4 Parameter": reads or writes one inverter setting per press of
// the page's button, and shows the outcome in "Set Result:".

#include "pages/EntryConversion.h"
#include "shell/PageHandler.h"

namespace pel {

class ParameterPage : public PageHandler {
 public:
  // Controls of the page.
  static constexpr int kList = 1000;         // the settings
  static constexpr int kValueEdit = 1003;    // the value to write, or the value read
  static constexpr int kReadBox = 1062;      // "Read"
  static constexpr int kResultValue = 1013;  // "Set Result:"

  void OnPoll(PageContext& ctx) override;
  // Beside "Set ID:" and "Set value:" the page shows its list and its edit.
  std::vector<PageValue> Values(const PageContext& ctx) const override;

  // The operation on the selected parameter, as data: what a technician
  // ticks and types before Start.
  struct Entry {
    bool read = false;
    std::string value;  // the value to write; none for a read
  };
  // Whether the selected parameter can be read back.
  bool CanRead(const PageContext& ctx) const;
  void Enter(PageContext& ctx, const Entry& entry) const;
  void OnLanguage(PageContext& ctx) override;
  void OnLayout(PageContext& ctx) override;
  void OnListSelection(PageContext& ctx, int listId) override;
  // The address change is the one write that goes to the broadcast address.
  bool TakesBroadcastAddress(PageContext& ctx) override;

 private:
  // Runs the step in PollStep; true when the next step follows in the same tick.
  bool Step(PageContext& ctx);
  void Finish(PageContext& ctx, uint8_t result);

  int row_ = 0;
  Conversion value_;
  int index_ = 0;  // the register being written
  // The address change through the broadcast address is taken once per
  // operation; the write to the new address is then checked as usual.
  bool broadcastDone_ = false;
};

}  // namespace pel
