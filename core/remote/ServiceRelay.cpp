#include "remote/ServiceRelay.h"

#include "remote/MirrorLabels.h"

namespace pel {

using relay::PacketType;

namespace {

constexpr size_t kErrorCaption = 60;  // "Error"

bool IsImagePacket(const relay::Packet& p) {
  return p.Is(PacketType::ImageHeader) || p.Is(PacketType::ImageBlock) ||
         p.Is(PacketType::ImageEnd);
}

}  // namespace

ServiceRelay::ServiceRelay(RunState& run, const Texts& texts, LinkSocket& socket, RemoteHost& host)
    : run_(run), texts_(texts), socket_(socket), host_(host) {}

void ServiceRelay::Transmit() {
  // Commands and the image go only to a peer that has logged in; a packet
  // left pending meanwhile goes out once one has.
  if (run_.RemoteState < 2) return;
  socket_.Send(sent_.data(), sent_.length);
}

void ServiceRelay::SendPacket(const relay::Packet& packet) {
  sent_ = packet;
  Transmit();
  run_.RemotePending = 1;
}

void ServiceRelay::OnMessage(const uint8_t* message, size_t count) {
  const relay::Classified c = relay::Classify(message, count, relay::Toward::Service);
  if (c.verdict != relay::Verdict::Take) return;
  switch (c.row->type) {
    case PacketType::Answer:
      // A refusal or an answer to another packet leaves this one pending.
      if (message[3] != sent_.bytes[3] || message[4] != sent_.bytes[4] || run_.RemotePending != 1)
        break;
      if (message[2] == 1) {
        run_.RemotePending = 2;
      } else if (IsImagePacket(sent_) && !refusalShown_) {
        // The push goes on being repeated, but the user must not wait for
        // an update that the site will not program.
        refusalShown_ = true;
        host_.ShowMessage({texts_.sToolText[tooltext::kImageRefused],
                           texts_.sTitleString[kErrorCaption], MessageIcon::Error, ""});
      }
      break;
    case PacketType::ControlText: {
      // Only the value labels are the site's to fill: the peer never changes
      // an entry field, a caption or a button here.
      const int id = relay::Word34(message);
      if (IsMirroredLabel(id)) host_.ShowControlText(id, relay::TextOf(message, count));
      break;
    }
    case PacketType::RunEnded:
      // The site's outcome has come: this side's run of the same page is
      // over as well, and its button offers the next run.
      if (run_.RemoteState == 3 && message[2] == run_.CurrentPage) host_.PeerRunEnded();
      break;
    default:
      break;
  }
}

void ServiceRelay::OnTimer1() {
  if (run_.RemoteMode == 2 && run_.RemotePending == 1) Transmit();
}

void ServiceRelay::PushImage() {
  if (run_.RemotePending != 2) return;  // the last piece is not answered yet
  const FwImage& fw = host_.Image();
  const uint32_t blocks = fw.FwImageSize / relay::kBlockBytes;
  if (run_.AuxCounter == 0) {
    refusalShown_ = false;
    SendPacket(relay::ImageHeader(fw.FwImageSize, fw.FwChecksum));
    run_.AuxCounter = 1;
  } else if (run_.AuxCounter <= blocks) {
    SendPacket(relay::ImageBlock(fw, run_.AuxCounter - 1));
    ++run_.AuxCounter;
  } else if (sent_.Is(PacketType::ImageEnd)) {
    run_.RemoteState = 3;  // the site holds the image and has checked it
  } else {
    SendPacket(relay::ImageEnd());
  }
}

}  // namespace pel
