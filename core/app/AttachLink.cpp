/*
 * Bundles the window's RemoteHost and the RemoteLink into one WindowLink that is handed to the
 * window, so both live and end together; the window's events are passed straight on to the link.
 */
#include "app/AttachLink.h"

#include <memory>

#include "remote/RemoteLink.h"
#include "shell/MainDlg.h"
#include "shell/WindowLink.h"

namespace pel {
namespace {

class AttachedLink final : public WindowLink {
 public:
  AttachedLink(MainDlg& dlg, LinkSocket& socket)
      : host(dlg), link(dlg.run, dlg.texts, socket, host) {}

  void OnConnectButton(const std::string& address, const std::string& port,
                       uint32_t code) override {
    link.OnConnectButton({address, port, code});
  }
  void AfterTabChange() override { link.AfterTabChange(); }
  void AfterStartStop() override { link.AfterStartStop(); }
  void OnTimer1() override { link.OnTimer1(); }
  void PushImage() override { link.PushImage(); }

  // Declared before link, which is constructed with a reference to it and destroyed first.
  MainDlgRemoteHost host;
  RemoteLink link;
};

}  // namespace

MainDlgRemoteHost& AttachLink(MainDlg& dlg, LinkSocket& socket) {
  auto attached = std::make_unique<AttachedLink>(dlg, socket);
  // Taken before the move empties `attached`; the object itself stays where it is.
  MainDlgRemoteHost& host = attached->host;
  dlg.SetLink(std::move(attached));
  return host;
}

}  // namespace pel
