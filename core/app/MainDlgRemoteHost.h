#pragma once
// The main window as the remote link sees it: the page chosen by the peer is
// laid out as a tab change would, Start/Stop is button 1001, and the link's
// texts go into the window's controls.

#include <functional>
#include <string>
#include <string_view>

#include "firmware/FwImage.h"
#include "remote/RemoteHost.h"

namespace pel {

class MainDlg;

class MainDlgRemoteHost final : public RemoteHost {
 public:
  explicit MainDlgRemoteHost(MainDlg& dlg) : dlg_(dlg) {}

  void SelectPage(uint8_t page) override;
  void StartStop() override;
  bool Running() const override;
  void DropRunStep() override;
  void PeerRunEnded() override;
  std::string ControlText(int id) const override;
  void ShowControlText(int id, std::string_view text) override;
  void EnableControl(int id, bool enabled) override;
  void ShowMessage(const Message& message) override;
  FwImage& Image() override;
  void OnLinkEvent(LinkEvent event) override;

  // Front ends without a window (the headless site) hear of every moment of
  // the link and of every text the link itself shows.
  std::function<void(LinkEvent)> onEvent;
  std::function<void(int id, std::string_view text)> onLinkText;

 private:
  MainDlg& dlg_;
  // Where a received image goes when the window was given none.
  FwImage ownImage_;
};

}  // namespace pel
