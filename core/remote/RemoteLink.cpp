/*
 * Routes the socket's notifications and timer 1 to the login object and the two relay sides, which
 * share one RunState. RemoteState 0 drops what arrives and 1 is the login; after that RemoteMode
 * decides, 2 for the service side and 1 for the site.
 */
#include "remote/RemoteLink.h"

#include <array>

#include "remote/RelayPacket.h"

namespace pel {

RemoteLink::RemoteLink(RunState& run, const Texts& texts, LinkSocket& socket, RemoteHost& host)
    : run_(run),
      host_(host),
      socket_(socket),
      connection_(run, texts, socket, host),
      service_(run, texts, socket, host),
      site_(run, socket, host) {
  socket_.SetEvents(this);
}

RemoteLink::~RemoteLink() {
  socket_.SetEvents(nullptr);
}

void RemoteLink::OnLinkReceive() {
  // One read is one message; nothing is carried over to the next read.
  std::array<uint8_t, LinkSocket::kMaxRead> message{};
  const size_t count = socket_.Read(message.data(), message.size());
  if (count == 0 || message[0] == 0) return;
  if (run_.RemoteState == 1) {
    connection_.OnLoginMessage(message.data(), count);
    // The login message may have raised the state to 2; the site then forgets an earlier login's
    // header before commands arrive.
    if (run_.RemoteMode == 1 && run_.RemoteState == 2) site_.OnLoggedIn();
    return;
  }
  if (run_.RemoteState == 0) return;
  if (run_.RemoteMode == 2) {
    // A login text can come again after the login; it must not reach the relay as a packet.
    if (connection_.IsLogin(message.data(), count)) {
      connection_.AnswerLogin();
    } else {
      service_.OnMessage(message.data(), count);
    }
  } else if (run_.RemoteMode == 1) {
    site_.OnMessage(message.data(), count);
  }
}

void RemoteLink::OnTimer1() {
  connection_.OnTimer1();
  service_.OnTimer1();
  site_.OnTimer1();
}

void RemoteLink::AfterTabChange() {
  if (run_.RemoteMode == 2) service_.SendPacket(relay::PagePacket(run_.CurrentPage));
}

void RemoteLink::AfterStartStop() {
  if (run_.RemoteMode == 2)
    service_.SendPacket(relay::RunStatePacket(run_.CurrentPage, host_.Running()));
}

}  // namespace pel
