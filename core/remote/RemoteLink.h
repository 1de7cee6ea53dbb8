#pragma once
// The remote service link of one copy of the tool: the connection, the login
// and the relay of either side, behind the few calls that the window (or the
// headless site) makes. It handles the socket's notifications itself.

#include <cstddef>
#include <cstdint>

#include "remote/LinkConnection.h"
#include "remote/LinkSocket.h"
#include "remote/RemoteHost.h"
#include "remote/ServiceRelay.h"
#include "remote/SiteRelay.h"
#include "shell/RunState.h"
#include "text/Texts.h"

namespace pel {

class RemoteLink : public LinkEvents {
 public:
  // Takes over the socket's notifications for as long as it lives.
  RemoteLink(RunState& run, const Texts& texts, LinkSocket& socket, RemoteHost& host);
  ~RemoteLink() override;
  RemoteLink(const RemoteLink&) = delete;
  RemoteLink& operator=(const RemoteLink&) = delete;

  // The Net Set page's Connect button, with the fields just read.
  void OnConnectButton(const LinkFields& fields) { connection_.OnConnectButton(fields); }
  // Every tick of window timer 1: login repetitions, the pending packet, the
  // site's value texts.
  void OnTimer1();
  // After a tab change that laid the page out (and was not refused as busy):
  // the service side tells the site which page to show.
  void AfterTabChange();
  // At the end of Start or Stop: the service side tells the site.
  void AfterStartStop();
  // The firmware page's step 2 on the service side: the image push.
  void PushImage() { service_.PushImage(); }

  void OnLinkReceive() override;
  void OnLinkAccept() override { connection_.OnAccept(); }
  void OnLinkClose() override { connection_.OnClose(); }
  void OnLinkConnected(bool ok) override { connection_.OnConnected(ok); }

  const ServiceRelay& Service() const { return service_; }

 private:
  RunState& run_;
  RemoteHost& host_;
  LinkSocket& socket_;
  LinkConnection connection_;
  ServiceRelay service_;
  SiteRelay site_;
};

}  // namespace pel
