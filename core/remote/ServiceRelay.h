#pragma once
// The service side of the relay: the commands it sends (page, run state, the
// firmware image), the one packet it keeps pending and repeats until the
// site answers it, and the site's value texts it shows.

#include <cstddef>
#include <cstdint>

#include "remote/LinkSocket.h"
#include "remote/RelayPacket.h"
#include "remote/RemoteHost.h"
#include "shell/RunState.h"
#include "text/Texts.h"

namespace pel {

class ServiceRelay {
 public:
  ServiceRelay(RunState& run, const Texts& texts, LinkSocket& socket, RemoteHost& host);

  // Puts the packet into the send buffer, sends it and waits for its answer.
  void SendPacket(const relay::Packet& packet);
  // A message of the logged-in site (not the login text).
  void OnMessage(const uint8_t* message, size_t count);
  // Timer 1: the pending packet again, unchanged and whole.
  void OnTimer1();
  // One tick of the firmware page's step 2: the next piece of the image once
  // the last one has been answered; RemoteState 3 when the end is answered.
  void PushImage();

  const relay::Packet& Sent() const { return sent_; }

 private:
  void Transmit();

  RunState& run_;
  const Texts& texts_;
  LinkSocket& socket_;
  RemoteHost& host_;
  relay::Packet sent_;         // the link send buffer
  bool refusalShown_ = false;  // the user has been told that this image was refused
};

}  // namespace pel
