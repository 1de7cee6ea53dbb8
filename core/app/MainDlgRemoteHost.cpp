#include "app/MainDlgRemoteHost.h"

#include "shell/MainDlg.h"

namespace pel {
namespace {

// Texts of sTitleString this unit shows.
constexpr size_t kConnectionLostText = 42;  // "Connection Lost"

}  // namespace

void MainDlgRemoteHost::SelectPage(uint8_t page) {
  // The tab follows the page where it has one; the layout is the tab
  // change's, without the refusal that keeps the site's own user out.
  for (size_t tab = 0; tab < dlg_.dlg.At(id::kTabs).items.size(); ++tab) {
    if (dlg_.PageOfTab[tab] != page) continue;
    dlg_.dlg.SetSelection(id::kTabs, static_cast<int>(tab));
    dlg_.LayoutPage();
    return;
  }
  dlg_.LayoutPageOf(page);
}

void MainDlgRemoteHost::StartStop() {
  dlg_.OnPeerStartStop();
}

bool MainDlgRemoteHost::Running() const {
  return dlg_.cycle.Running();
}

void MainDlgRemoteHost::PeerRunEnded() {
  dlg_.OnPeerRunEnded();
}

void MainDlgRemoteHost::DropRunStep() {
  dlg_.cycle.GoTo(0);
}

std::string MainDlgRemoteHost::ControlText(int id) const {
  return dlg_.dlg.Has(id) ? dlg_.dlg.Text(id) : std::string();
}

void MainDlgRemoteHost::ShowControlText(int id, std::string_view text) {
  if (!dlg_.dlg.Has(id)) return;
  dlg_.ShowValue(id, text);
  if (onLinkText) onLinkText(id, text);
}

void MainDlgRemoteHost::EnableControl(int id, bool enabled) {
  if (dlg_.dlg.Has(id)) dlg_.dlg.SetEnabled(id, enabled);
}

void MainDlgRemoteHost::ShowMessage(const Message& message) {
  dlg_.ui().ShowMessage(message);
}

FwImage& MainDlgRemoteHost::Image() {
  return dlg_.fwImage ? *dlg_.fwImage : ownImage_;
}

void MainDlgRemoteHost::OnLinkEvent(LinkEvent event) {
  // The state label is the Net Set page's; on any other page the user would
  // not see that the peer has gone.
  if (event == LinkEvent::Closed && dlg_.run.CurrentPage != page::kNetSet)
    dlg_.ui().ShowMessage(
        {dlg_.texts.sTitleString[kConnectionLostText], "", MessageIcon::Warning, ""});
  if (onEvent) onEvent(event);
}

}  // namespace pel
