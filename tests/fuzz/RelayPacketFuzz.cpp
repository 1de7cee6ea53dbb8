// Relay packets from a peer that sends anything: the input is a series of
// messages, each [flags][length][bytes], one read each. Flag 1 hands it to
// the site (else to the desk), flag 2 ticks timer 1 after it, flag 4 lets the
// desk push the next piece of its image. Whatever arrives, the site's image
// stays inside its buffer, every answer is five bytes that echo bytes 3 and
// 4, and nothing sent is longer than one read.

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "firmware/FwChecksum.h"
#include "remote/RelayPacket.h"
#include "remote/RemoteLink.h"
#include "support/FakeRemoteHost.h"
#include "text/Texts.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

// One read per message handed to it; what the side sends is kept.
class ScriptedLink : public pel::LinkSocket {
 public:
  void SetEvents(pel::LinkEvents* events) override { this->events = events; }
  bool Listen(uint16_t) override { return true; }
  void Connect(const std::string&, uint16_t) override {}
  bool Accept() override { return true; }
  void Refuse() override {}
  bool Connected() const override { return true; }
  void Send(const uint8_t* bytes, size_t length) override {
    Check(length <= kMaxRead);
    sent.emplace_back(bytes, bytes + length);
  }
  size_t Read(uint8_t* destination, size_t capacity) override {
    const size_t n = std::min(std::min(pending.size(), capacity), kMaxRead);
    if (n > 0) std::memcpy(destination, pending.data(), n);
    pending.clear();
    return n;
  }
  void Close() override {}

  pel::LinkEvents* events = nullptr;
  std::vector<uint8_t> pending;
  std::vector<std::vector<uint8_t>> sent;
};

struct Side {
  Side(const pel::Texts& texts, uint8_t mode) : link(run, texts, socket, host) {
    run.RemoteMode = mode;
    run.RemoteState = 2;  // logged in
  }
  pel::RunState run;
  pel::test::FakeRemoteHost host{run};
  ScriptedLink socket;
  pel::RemoteLink link;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const pel::Texts texts = pel::BuiltInTexts();
  auto site = std::make_unique<Side>(texts, 1);
  auto desk = std::make_unique<Side>(texts, 2);
  for (size_t i = 0; i < desk->host.image->bytes.size(); ++i)
    desk->host.image->bytes[i] = static_cast<uint8_t>(i * 7);
  desk->host.image->FwImageSize = 0x400;
  pel::ComputeFwChecksum(*desk->host.image);
  desk->run.RemotePending = 2;

  size_t at = 0;
  while (at + 2 <= size) {
    const uint8_t flags = data[at];
    const size_t length = std::min<size_t>(data[at + 1], size - at - 2);
    const uint8_t* message = data + at + 2;
    at += 2 + length;

    Side& side = (flags & 1) ? *site : *desk;
    side.socket.pending.assign(message, message + length);
    side.socket.sent.clear();
    side.link.OnLinkReceive();
    if (&side == site.get() && length > 0) {
      for (const auto& answer : side.socket.sent) {
        Check(answer.size() == 5 && answer[0] == 5 && answer[1] == 0 && answer[2] <= 1);
        Check(length >= 5 && answer[3] == message[3] && answer[4] == message[4]);
      }
    }
    if (flags & 2) side.link.OnTimer1();
    if (flags & 4) desk->link.PushImage();
    Check(site->host.image->FwImageSize <= pel::kFwImageCapacity);
  }
  return 0;
}
