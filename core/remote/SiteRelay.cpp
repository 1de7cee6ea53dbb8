#include "remote/SiteRelay.h"

#include "firmware/FwChecksum.h"
#include "remote/LinkConnection.h"
#include "remote/MirrorLabels.h"
#include "remote/RelayPacket.h"
#include "text/Format.h"
#include "ui/MainWindowTemplate.h"

namespace pel {

using relay::PacketType;

SiteRelay::SiteRelay(RunState& run, LinkSocket& socket, RemoteHost& host)
    : run_(run), socket_(socket), host_(host) {}

void SiteRelay::OnLoggedIn() {
  headerChecksum_.reset();
  blocksTaken_ = 0;
}

void SiteRelay::OnMessage(const uint8_t* message, size_t count) {
  const relay::Classified c = relay::Classify(message, count, relay::Toward::Site);
  if (c.verdict == relay::Verdict::Ignore) return;
  const bool ok = c.verdict == relay::Verdict::Take && Take(*c.row, message);
  const relay::Packet answer = relay::Answer(ok, message[3], message[4]);
  socket_.Send(answer.data(), answer.length);
}

bool SiteRelay::Take(const relay::PacketRow& row, const uint8_t* message) {
  switch (row.type) {
    case PacketType::Page:
      if (message[2] >= page::kCount) return false;
      host_.SelectPage(message[2]);
      return true;
    case PacketType::RunState: {
      const bool running = host_.Running();
      if ((!running && message[3] == 1) || (running && message[3] == 0)) host_.StartStop();
      return true;
    }
    case PacketType::ImageHeader:
      return TakeHeader(message);
    case PacketType::ImageEnd:
      return TakeEnd();
    case PacketType::ImageBlock:
      return TakeBlock(message);
    default:
      return false;
  }
}

bool SiteRelay::TakeHeader(const uint8_t* message) {
  const relay::HeaderFields h = relay::HeaderOf(message);
  blocksTaken_ = 0;
  headerChecksum_.reset();
  // An image already taken is being programmed or waits to be: a new one
  // comes only after the page has been laid out again.
  if (run_.RemoteState >= 3) return false;
  // A size beyond the image would let blocks and the checksum reach past it;
  // one that is no whole number of blocks cannot arrive whole, since only
  // whole blocks travel. The check byte must agree with the checksum.
  if (h.size == 0 || h.size > kFwImageCapacity || h.size % relay::kBlockBytes != 0) return false;
  if (h.checkInverse != static_cast<uint8_t>(0xFF - h.checksum)) return false;
  FwImage& fw = host_.Image();
  fw.FwImageSize = h.size;
  fw.FwChecksum = h.checksum;
  headerChecksum_ = h.checksum;
  return true;
}

bool SiteRelay::TakeEnd() {
  if (!headerChecksum_) return false;  // no image was announced on this link
  FwImage& fw = host_.Image();
  // The checksum alone is easy to match by chance or on purpose: the image is
  // taken only when every one of its blocks has arrived, in order.
  if (blocksTaken_ != fw.FwImageSize / relay::kBlockBytes) return false;
  const uint8_t received = *headerChecksum_;
  ComputeFwChecksum(fw);
  if (fw.FwChecksum != received || run_.RemoteState != 2) return false;
  run_.RemoteState = 3;
  host_.EnableControl(id::kStartStop, true);
  // The end stops the run that waited for the image; it never starts one.
  if (host_.Running()) host_.StartStop();
  host_.ShowControlText(
      kLinkStateLabel,
      Format("%s--%d--%d,%d", "End", static_cast<int>(fw.FwImageSize / relay::kBlockBytes),
             static_cast<int>(fw.FwChecksum), static_cast<int>(received)));
  return true;
}

bool SiteRelay::TakeBlock(const uint8_t* message) {
  const uint32_t n = relay::Word34(message);
  run_.AuxCounter = n;
  FwImage& fw = host_.Image();
  if (!headerChecksum_ || run_.RemoteState >= 3 || n >= fw.FwImageSize / relay::kBlockBytes)
    return false;
  // The next block, or the last one again when its answer was lost and the
  // desk repeats it; never one ahead, never one further back.
  const bool next = n == blocksTaken_;
  const bool repeat = blocksTaken_ > 0 && n == blocksTaken_ - 1;
  if (!next && !repeat) return false;
  relay::UnscrambleBlock(message, n, fw);
  if (next) blocksTaken_ = n + 1;
  return true;
}

void SiteRelay::OnTimer1() {
  if (run_.RemoteMode != 1 || run_.RemoteState != 3) {
    // The run that only receives an image stops at its end, before the
    // operation is remote: that stop is the handshake, not an outcome.
    mirroredRun_ = runEnded_ = tellEnd_ = false;
    return;
  }
  if (host_.Running()) {
    mirroredRun_ = true;
    runEnded_ = tellEnd_ = false;
  } else if (mirroredRun_) {
    mirroredRun_ = false;
    runEnded_ = tellEnd_ = true;
  }
  if (tellEnd_) {
    // A tick of its own: one read is one message, so no text goes with it.
    tellEnd_ = false;
    const relay::Packet ended = relay::RunEndedPacket(run_.CurrentPage);
    socket_.Send(ended.data(), ended.length);
    return;
  }
  const int id = kMirroredLabels[mirrorIndex_];
  const relay::Packet p =
      relay::ControlText(run_.CurrentPage, static_cast<uint16_t>(id), host_.ControlText(id));
  socket_.Send(p.data(), p.length);
  mirrorIndex_ = (mirrorIndex_ + 1) % kMirroredLabels.size();
  if (mirrorIndex_ == 0 && runEnded_) tellEnd_ = true;
}

}  // namespace pel
