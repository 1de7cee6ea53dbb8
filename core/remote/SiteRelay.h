#pragma once
// The site side of the relay: it carries out the service side's commands
// with its own poll cycle, takes the firmware image into its own, answers
// every command, and copies its page's value texts back one per tick.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "remote/LinkSocket.h"
#include "remote/RelayPacket.h"
#include "remote/RemoteHost.h"
#include "shell/RunState.h"

namespace pel {

class SiteRelay {
 public:
  SiteRelay(RunState& run, LinkSocket& socket, RemoteHost& host);

  // A new login: no image header has come on this link yet.
  void OnLoggedIn();
  // A message of the logged-in service side; answered unless it is no packet.
  void OnMessage(const uint8_t* message, size_t count);
  // Timer 1: one value label's text to the service side.
  void OnTimer1();

 private:
  bool Take(const relay::PacketRow& row, const uint8_t* message);
  bool TakeHeader(const uint8_t* message);
  bool TakeEnd();
  bool TakeBlock(const uint8_t* message);

  RunState& run_;
  LinkSocket& socket_;
  RemoteHost& host_;
  // The checksum of the last accepted header: every image end is checked
  // against it, however often the end is repeated.
  std::optional<uint8_t> headerChecksum_;
  uint32_t blocksTaken_ = 0;  // blocks 0 .. blocksTaken_ - 1 arrived in order
  size_t mirrorIndex_ = 0;    // MirrorId, as a position in the label table
  // The site's run went on while its texts went to the service side at the
  // last tick: when it has stopped since, the service side is told, at once
  // and again at the start of every round of labels, so that a service side
  // that missed it (two packets read as one) hears it later.
  bool mirroredRun_ = false;
  bool runEnded_ = false;
  bool tellEnd_ = false;
};

}  // namespace pel
