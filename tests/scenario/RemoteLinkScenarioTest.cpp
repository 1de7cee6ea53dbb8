// The remote link between two copies of the tool, joined in memory, each with
// a window of its own: roles, login, closes, and the relay of pages, runs,
// value texts and the firmware image. A raw socket plays a hostile peer.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "firmware/FwChecksum.h"
#include "remote/LinkLogin.h"
#include "remote/MirrorLabels.h"
#include "remote/RelayPacket.h"
#include "remote/RemoteLink.h"
#include "support/FakeRemoteHost.h"
#include "support/MemoryLink.h"
#include "text/Texts.h"

namespace pel {
namespace {

using Bytes = std::vector<uint8_t>;
using test::FakeRemoteHost;
using test::MemoryNet;
using test::MemorySocket;

constexpr int kState = 1013, kStartStop = 1001, kPageButton = 1002;

Bytes Text(const std::string& s) {
  return Bytes(s.begin(), s.end());
}
Bytes Of(const relay::Packet& p) {
  return Bytes(p.data(), p.data() + p.length);
}

struct Copy {
  Copy(MemoryNet& net, const Texts& texts) : socket(net), link(run, texts, socket, host) {}
  RunState run;
  FakeRemoteHost host{run};
  MemorySocket socket;
  RemoteLink link;
};

class RemoteLinkTest : public ::testing::Test {
 protected:
  std::unique_ptr<Copy> NewCopy() { return std::make_unique<Copy>(net, texts); }
  void Listen(Copy& c, uint32_t code = 1234, const char* port = "5000") {
    c.link.OnConnectButton({"ss", port, code});
    net.Pump();
  }
  void Connect(Copy& c, uint32_t code = 1234, const char* port = "5000") {
    c.link.OnConnectButton({"127.0.0.1", port, code});
    net.Pump();
  }
  void Join() {
    Listen(*service);
    Connect(*site);
    ASSERT_EQ(site->run.RemoteState, 2u);
    ASSERT_EQ(service->run.RemoteState, 2u);
  }
  void Tick(Copy& c) {
    c.link.OnTimer1();
    net.Pump();
  }

  MemoryNet net;
  Texts texts = BuiltInTexts();
  std::unique_ptr<Copy> service = NewCopy();
  std::unique_ptr<Copy> site = NewCopy();
};

std::vector<std::string> StatesShown(const FakeRemoteHost& host) {
  std::vector<std::string> v;
  for (const auto& [id, text] : host.shown)
    if (id == kState) v.push_back(text);
  return v;
}

TEST_F(RemoteLinkTest, SameCodeLogsBothSidesIn) {
  Listen(*service);
  EXPECT_EQ(service->run.RemoteMode, 2);
  EXPECT_EQ(service->run.RemoteState, 1u);
  EXPECT_EQ(service->host.State(), "Wait For New Conncetion");

  Connect(*site);
  EXPECT_EQ(site->run.RemoteMode, 1);
  EXPECT_EQ(site->run.RemoteState, 2u);
  EXPECT_EQ(site->run.RemotePending, 0);
  EXPECT_EQ(service->run.RemoteState, 2u);
  EXPECT_EQ(StatesShown(site->host),
            (std::vector<std::string>{"Connect To Server Ok", "Net System Redy"}));
  EXPECT_EQ(StatesShown(service->host),
            (std::vector<std::string>{"Wait For New Conncetion", "New Connection In",
                                      "Net System Redy"}));
  ASSERT_EQ(site->socket.sent.size(), 1u);
  EXPECT_EQ(site->socket.sent[0], Text("CODE=1234"));
  ASSERT_EQ(service->socket.sent.size(), 1u);
  EXPECT_EQ(service->socket.sent[0], Text("CODE=1234"));
  EXPECT_FALSE(site->host.Enabled(kStartStop));
  EXPECT_FALSE(site->host.Enabled(kPageButton));
  EXPECT_TRUE(service->host.Enabled(kStartStop));
  EXPECT_TRUE(site->host.messages.empty());
  EXPECT_EQ(site->host.events, (std::vector<LinkEvent>{LinkEvent::Connected, LinkEvent::LoggedIn}));
  // The site no longer repeats its login once it is in.
  Tick(*site);
  EXPECT_EQ(site->socket.sent.size(), 1u);
}

TEST_F(RemoteLinkTest, WrongCodeIsGivenUpAfterFiveSendings) {
  Listen(*service, 1234);
  Connect(*site, 4321);
  EXPECT_EQ(site->run.RemoteState, 1u);
  EXPECT_EQ(service->run.RemoteState, 1u);
  EXPECT_EQ(service->host.State(),
            "Wrong service code from 192.0.2.1; the next one is heard after 1 s");
  EXPECT_TRUE(service->socket.sent.empty());  // a wrong login gets no answer
  site->host.PollStep = 7;
  for (size_t tick = 1; tick <= 4; ++tick) {
    Tick(*site);
    EXPECT_EQ(site->socket.sent.size(), tick + 1);
    EXPECT_TRUE(site->host.messages.empty());
  }
  for (const Bytes& sent : site->socket.sent) EXPECT_EQ(sent, Text("CODE=4321"));
  Tick(*site);
  EXPECT_EQ(site->socket.sent.size(), 5u);
  ASSERT_EQ(site->host.messages.size(), 1u);
  EXPECT_EQ(site->host.messages[0].text, "Verification Code Wrong");
  EXPECT_EQ(site->host.messages[0].caption, "Connect Error");
  EXPECT_EQ(site->host.messages[0].icon, MessageIcon::Error);
  // The state no longer reads "Connect To Server Ok".
  EXPECT_EQ(site->host.State(), "Verification Code Wrong");
  EXPECT_EQ(site->run.RemoteMode, 0);
  EXPECT_EQ(site->run.RemoteState, 0u);
  EXPECT_EQ(site->run.RemotePending, 0);
  EXPECT_EQ(site->run.AuxCounter, 0u);
  EXPECT_EQ(site->host.PollStep, 0);
  EXPECT_FALSE(site->socket.Connected());
  EXPECT_EQ(site->host.events.back(), LinkEvent::LoginGivenUp);
  EXPECT_TRUE(service->socket.sent.empty());
  // The service side saw the connection go and takes the next one.
  EXPECT_EQ(service->host.State(), "Connection Lost");
  // The next site from that address is heard once the wait for the wrong
  // code has passed; its repeated login gets through.
  auto next = NewCopy();
  Connect(*next, 1234);
  EXPECT_EQ(next->run.RemoteState, 1u);
  Tick(*service);
  Tick(*next);
  EXPECT_EQ(next->run.RemoteState, 2u);
}

TEST_F(RemoteLinkTest, ConnectButtonListensOnlyForExactlySs) {
  struct Case {
    const char* secondText;
    bool listens;
  };
  const Case cases[] = {{"ss", true}, {"SS", false}, {"ss ", false}, {"s", false}};
  for (const Case& c : cases) {
    MemoryNet net2;
    RunState run;
    FakeRemoteHost host(run);
    MemorySocket socket(net2);
    RemoteLink link(run, texts, socket, host);
    link.OnConnectButton({c.secondText, "5000", 1});
    net2.Pump();
    EXPECT_EQ(run.RemoteMode == 2, c.listens) << c.secondText;
    EXPECT_EQ(net2.listeners.count(5000) == 1, c.listens) << c.secondText;
    if (!c.listens) {
      ASSERT_EQ(socket.hosts.size(), 1u);
      EXPECT_EQ(socket.hosts[0], c.secondText);
      ASSERT_EQ(host.messages.size(), 1u);
      EXPECT_EQ(host.messages[0].text, "Connect To Server Fail");
      EXPECT_EQ(host.messages[0].caption, "Connect Error");
      EXPECT_EQ(host.messages[0].icon, MessageIcon::Error);
      EXPECT_EQ(host.events, std::vector<LinkEvent>{LinkEvent::ConnectFailed});
    }
  }
}

TEST_F(RemoteLinkTest, PortsOutsideOneTo9998AreRefused) {
  struct Case {
    const char* secondText;
    const char* port;
    const char* message;
  };
  const Case cases[] = {
      {"ss", "0", "Port Input Wrong"},
      {"ss", "9999", "Port Input Wrong"},
      {"ss", "", "Port Input Wrong"},
      {"127.0.0.1", "0", "Port Or IP Input Wrong"},
      {"127.0.0.1", "9999", "Port Or IP Input Wrong"},
      {"127.0.0.1", " ", "Port Or IP Input Wrong"},
  };
  for (const Case& c : cases) {
    auto copy = NewCopy();
    copy->link.OnConnectButton({c.secondText, c.port, 1});
    net.Pump();
    ASSERT_EQ(copy->host.messages.size(), 1u) << c.port;
    EXPECT_EQ(copy->host.messages[0].text, c.message);
    EXPECT_EQ(copy->host.messages[0].caption, "");
    EXPECT_EQ(copy->run.RemoteMode, 0);
    EXPECT_TRUE(copy->socket.hosts.empty());
    EXPECT_TRUE(net.listeners.empty());
  }
  // Blanks around the number are dropped.
  Listen(*service, 1, " 502 ");
  EXPECT_EQ(net.listeners.count(502), 1u);
}

TEST_F(RemoteLinkTest, PortInUseGivesListenFail) {
  MemorySocket other(net);
  ASSERT_TRUE(other.Listen(5000));
  Listen(*service);
  ASSERT_EQ(service->host.messages.size(), 1u);
  EXPECT_EQ(service->host.messages[0].text, "Port Listen Fail");
  EXPECT_EQ(service->run.RemoteMode, 0);
  EXPECT_EQ(service->run.RemoteState, 0u);
}

TEST_F(RemoteLinkTest, FurtherSiteIsClosedAtOnceWhileOneIsServed) {
  Join();
  auto second = NewCopy();
  Connect(*second);
  EXPECT_EQ(service->socket.refused, 1);
  EXPECT_EQ(second->run.RemoteMode, 0);
  EXPECT_EQ(second->host.State(), "Connection Lost");
  // The first site is still the one served.
  EXPECT_EQ(service->run.RemoteState, 2u);
  EXPECT_EQ(service->host.State(), "Net System Redy");
  service->run.CurrentPage = 4;
  service->link.AfterTabChange();
  net.Pump();
  EXPECT_EQ(site->run.CurrentPage, 4);
  EXPECT_EQ(service->run.RemotePending, 2);
}

TEST_F(RemoteLinkTest, SiteFallsBackWhenTheServiceSideCloses) {
  Join();
  site->run.RemoteState = 3;
  service->socket.Close();
  net.Pump();
  EXPECT_EQ(site->run.RemoteMode, 0);
  EXPECT_EQ(site->run.RemoteState, 0u);
  EXPECT_EQ(site->host.State(), "Connection Lost");
  EXPECT_TRUE(site->host.Enabled(kStartStop));
  EXPECT_TRUE(site->host.Enabled(kPageButton));
  EXPECT_EQ(site->host.events.back(), LinkEvent::Closed);
  // A new Connect works at once.
  auto desk = NewCopy();
  Listen(*desk, 1234, "6000");
  Connect(*site, 1234, "6000");
  EXPECT_EQ(site->run.RemoteState, 2u);
  EXPECT_EQ(desk->run.RemoteState, 2u);
}

TEST_F(RemoteLinkTest, ServiceSideKeepsListeningWhenTheSiteCloses) {
  Join();
  service->run.RemoteState = 3;
  site->socket.Close();
  net.Pump();
  EXPECT_EQ(service->run.RemoteMode, 2);
  EXPECT_EQ(service->run.RemoteState, 2u);
  EXPECT_EQ(service->host.State(), "Connection Lost");
  EXPECT_TRUE(service->host.Enabled(kStartStop));
  EXPECT_TRUE(service->host.Enabled(kPageButton));
  auto next = NewCopy();
  Connect(*next);
  EXPECT_EQ(service->socket.refused, 0);
  EXPECT_EQ(next->run.RemoteState, 2u);
  EXPECT_EQ(service->host.State(), "Net System Redy");
}

TEST_F(RemoteLinkTest, PagePacketIsCarriedOutAndAnswered) {
  Join();
  service->run.CurrentPage = 3;
  service->link.AfterTabChange();
  EXPECT_EQ(service->run.RemotePending, 1);
  EXPECT_EQ(service->socket.sent.back(), (Bytes{0x05, 0x01, 0x03, 0x00, 0x00}));
  net.Pump();
  EXPECT_EQ(site->host.pagesSelected, std::vector<uint8_t>{3});
  EXPECT_EQ(site->run.CurrentPage, 3);
  EXPECT_EQ(site->socket.sent.back(), (Bytes{0x05, 0x00, 0x01, 0x00, 0x00}));
  EXPECT_EQ(service->run.RemotePending, 2);
  // The site side does not send page packets.
  site->link.AfterTabChange();
  EXPECT_EQ(site->socket.sent.back(), (Bytes{0x05, 0x00, 0x01, 0x00, 0x00}));
}

TEST_F(RemoteLinkTest, PendingPacketIsRepeatedEverySecondUntilAnswered) {
  Join();
  site->socket.dropSends = 2;  // the answers are lost twice
  service->run.CurrentPage = 2;
  service->link.AfterTabChange();
  net.Pump();
  EXPECT_EQ(service->run.RemotePending, 1);
  const size_t sent = service->socket.sent.size();
  Tick(*service);
  Tick(*service);
  EXPECT_EQ(service->socket.sent.size(), sent + 2);
  for (size_t i = sent - 1; i < service->socket.sent.size(); ++i)
    EXPECT_EQ(service->socket.sent[i], (Bytes{0x05, 0x01, 0x02, 0x00, 0x00}));
  EXPECT_EQ(service->run.RemotePending, 2);
  EXPECT_EQ(site->host.pagesSelected, (std::vector<uint8_t>{2, 2, 2}));
  Tick(*service);  // answered: nothing more goes out
  EXPECT_EQ(service->socket.sent.size(), sent + 2);
}

TEST_F(RemoteLinkTest, StartAndStopReachTheSite) {
  Join();
  service->run.CurrentPage = 0;
  service->host.PollStep = 1;  // the service side's Start
  service->link.AfterStartStop();
  EXPECT_EQ(service->socket.sent.back(), (Bytes{0x05, 0x02, 0x00, 0x01, 0x00}));
  net.Pump();
  EXPECT_EQ(site->host.startStops, 1);
  EXPECT_NE(site->host.PollStep, 0);
  EXPECT_EQ(site->run.Timer1PeriodMs, 200u);
  EXPECT_EQ(site->socket.sent.back(), (Bytes{0x05, 0x00, 0x01, 0x01, 0x00}));
  EXPECT_EQ(service->run.RemotePending, 2);
  // Run = 1 while the site runs already changes nothing and is answered.
  service->link.AfterStartStop();
  net.Pump();
  EXPECT_EQ(site->host.startStops, 1);
  EXPECT_EQ(service->run.RemotePending, 2);
  service->host.PollStep = 0;  // Stop
  service->link.AfterStartStop();
  net.Pump();
  EXPECT_EQ(site->host.startStops, 2);
  EXPECT_EQ(site->host.PollStep, 0);
  EXPECT_EQ(site->run.Timer1PeriodMs, 1000u);
  EXPECT_EQ(service->run.RemotePending, 2);
}

TEST_F(RemoteLinkTest, FourteenValueTextsAreMirroredOnePerTick) {
  Join();
  for (const int id : kMirroredLabels) site->host.texts[id] = "value " + std::to_string(id);
  site->host.texts[1003] = "not a value label";
  Tick(*site);                                // a page is shown but none runs: nothing is copied
  EXPECT_EQ(service->host.shown.size(), 3u);  // the three state texts of the login
  site->run.RemoteState = 3;                  // the site's page handler ran a tick
  for (size_t i = 0; i < kMirroredLabels.size(); ++i) {
    Tick(*site);
    ASSERT_EQ(service->host.shown.size(), 4 + i);
    EXPECT_EQ(service->host.shown.back().first, kMirroredLabels[i]);
  }
  for (const int id : kMirroredLabels) EXPECT_EQ(service->host.texts[id], site->host.texts[id]);
  EXPECT_EQ(service->host.texts.count(1003), 0u);
  // Then the round begins again with 1007.
  site->host.texts[1007] = "changed";
  Tick(*site);
  EXPECT_EQ(service->host.texts[1007], "changed");
}

TEST_F(RemoteLinkTest, ImageIsPushedWholeAndCheckedAtTheSite) {
  Join();
  FwImage& image = *service->host.image;
  std::mt19937 random(7);
  for (auto& b : image.bytes) b = static_cast<uint8_t>(random());
  image.FwImageSize = 0x8400;  // 264 blocks
  ComputeFwChecksum(image);
  for (auto& b : site->host.image->bytes) b = 0xEE;

  service->run.CurrentPage = 5;
  service->link.AfterTabChange();
  net.Pump();
  service->host.PollStep = 2;  // Update pressed; the firmware page waits in step 2
  service->link.AfterStartStop();
  net.Pump();
  ASSERT_NE(site->host.PollStep, 0);
  const size_t before = service->socket.sent.size();
  int ticks = 0;
  while (service->run.RemoteState != 3 && ticks < 2000) {
    service->link.PushImage();
    net.Pump();
    ++ticks;
  }
  ASSERT_EQ(service->run.RemoteState, 3u);
  EXPECT_EQ(ticks, 1 + 264 + 1 + 1);  // header, blocks, end, and the tick that sees it answered
  EXPECT_EQ(service->socket.sent.size() - before, 1u + 264u + 1u);
  const FwImage& got = *site->host.image;
  EXPECT_EQ(got.FwImageSize, 0x8400u);
  EXPECT_EQ(got.FwChecksum, image.FwChecksum);
  EXPECT_TRUE(std::equal(got.bytes.begin(), got.bytes.begin() + 0x8400, image.bytes.begin()));
  EXPECT_EQ(got.bytes[0x8400], 0xEE);
  EXPECT_EQ(site->run.RemoteState, 3u);
  EXPECT_EQ(site->host.PollStep, 0);  // the run that waited for the image is stopped
  EXPECT_EQ(site->host.startStops, 2);
  EXPECT_TRUE(site->host.Enabled(kStartStop));
  EXPECT_FALSE(site->host.Enabled(kPageButton));
  const int ck = image.FwChecksum;
  EXPECT_EQ(site->host.State(), "End--264--" + std::to_string(ck) + "," + std::to_string(ck));
  // No more packets once the push is over.
  service->link.PushImage();
  Tick(*service);
  EXPECT_EQ(service->socket.sent.size() - before, 266u);
}

TEST_F(RemoteLinkTest, ImageWithAnotherChecksumIsRefusedAtEveryEnd) {
  Join();
  FwImage& image = *service->host.image;
  for (size_t i = 0; i < 1024; ++i) image.bytes[i] = static_cast<uint8_t>(i);
  image.FwImageSize = 1024;
  ComputeFwChecksum(image);
  image.FwChecksum ^= 0x01;  // the site will compute another one
  service->host.PollStep = 2;
  service->link.AfterStartStop();
  net.Pump();
  for (int i = 0; i < 1 + 8 + 1; ++i) {
    service->link.PushImage();
    net.Pump();
  }
  EXPECT_TRUE(service->link.Service().Sent().Is(relay::PacketType::ImageEnd));
  EXPECT_EQ(service->run.RemotePending, 1);
  for (int i = 0; i < 3; ++i) {
    Tick(*service);
    EXPECT_EQ(site->socket.sent.back(), (Bytes{0x05, 0x00, 0x00, 0x05, 0x00}));
  }
  // The desk is told once, not at every repetition.
  ASSERT_EQ(service->host.messages.size(), 1u);
  EXPECT_EQ(service->host.messages[0].text, texts.sToolText[tooltext::kImageRefused]);
  service->link.PushImage();
  EXPECT_EQ(service->run.RemoteState, 2u);
  EXPECT_EQ(site->run.RemoteState, 2u);
  EXPECT_NE(site->host.PollStep, 0);  // the site's run keeps waiting
}

// A service desk that speaks the packets byte by byte, as a peer we did not
// write would, against the site's link.
class HostileDeskTest : public RemoteLinkTest, public LinkEvents {
 protected:
  void SetUp() override {
    desk.SetEvents(this);
    ASSERT_TRUE(desk.Listen(5000));
    Connect(*site);
    ASSERT_EQ(received.size(), 1u);
    SendRaw(received[0]);  // echo the login
    ASSERT_EQ(site->run.RemoteState, 2u);
    received.clear();
  }
  void OnLinkReceive() override {
    uint8_t buf[LinkSocket::kMaxRead];
    const size_t n = desk.Read(buf, sizeof buf);
    if (n) received.emplace_back(buf, buf + n);
  }
  void OnLinkAccept() override { desk.Accept(); }
  void OnLinkClose() override {}
  void OnLinkConnected(bool) override {}

  void SendRaw(const Bytes& m) {
    desk.Send(m.data(), m.size());
    net.Pump();
  }
  // The site's answer to one message, if it gave one.
  std::optional<Bytes> Ask(const Bytes& m) {
    received.clear();
    SendRaw(m);
    if (received.empty()) return std::nullopt;
    EXPECT_EQ(received.size(), 1u);
    return received.back();
  }
  bool Ok(const Bytes& m) {
    const auto a = Ask(m);
    EXPECT_TRUE(a.has_value());
    return a && a->size() == 5 && (*a)[2] == 1;
  }
  Bytes Block(uint16_t n, uint8_t fill) {
    FwImage& fw = *source;
    std::fill_n(fw.bytes.begin() + n * 128, 128, fill);
    return Of(relay::ImageBlock(fw, n));
  }

  MemorySocket desk{net};
  std::vector<Bytes> received;
  std::unique_ptr<FwImage> source = std::make_unique<FwImage>();
};

TEST_F(HostileDeskTest, BlocksMayRepeatButNeverSkip) {
  ASSERT_TRUE(Ok(Of(relay::ImageHeader(4 * 128, 0))));
  EXPECT_TRUE(Ok(Block(0, 0x10)));
  EXPECT_TRUE(Ok(Block(1, 0x11)));
  EXPECT_TRUE(Ok(Block(1, 0x21)));  // a repeated block is written again
  EXPECT_TRUE(Ok(Block(2, 0x12)));
  EXPECT_EQ(site->host.image->bytes[128], 0x21);
  EXPECT_EQ(site->host.image->bytes[256], 0x12);

  ASSERT_TRUE(Ok(Of(relay::ImageHeader(4 * 128, 0))));
  EXPECT_FALSE(Ok(Block(1, 0x31)));  // block 0 first, after a header
  EXPECT_TRUE(Ok(Block(0, 0x30)));
  EXPECT_TRUE(Ok(Block(1, 0x31)));
  const auto refused = Ask(Block(3, 0x33));
  EXPECT_EQ(refused, (Bytes{0x05, 0x00, 0x00, 0x00, 0x03}));
  EXPECT_EQ(site->host.image->bytes[3 * 128], 0x00);
  EXPECT_TRUE(Ok(Block(2, 0x32)));
  EXPECT_TRUE(Ok(Block(3, 0x33)));
  EXPECT_FALSE(Ok(Block(4, 0x34)));  // beyond the image
  EXPECT_EQ(site->host.image->bytes[4 * 128], 0x00);
  EXPECT_EQ(site->run.AuxCounter, 4u);
}

TEST_F(HostileDeskTest, HeaderLargerThanTheImageIsRefused) {
  FwImage& fw = *site->host.image;
  fw.FwImageSize = 2048;
  fw.FwChecksum = 0x55;
  const auto a = Ask(Of(relay::ImageHeader(kFwImageCapacity + 1, 0x12)));
  EXPECT_EQ(a, (Bytes{0x05, 0x00, 0x00, 0x04, 0x01}));
  EXPECT_EQ(fw.FwImageSize, 2048u);
  EXPECT_EQ(fw.FwChecksum, 0x55);
  EXPECT_FALSE(Ok(Of(relay::ImageHeader(0xFFFFFFFF, 0x12))));
  // No header accepted: no block and no end is taken either.
  EXPECT_FALSE(Ok(Block(0, 0x01)));
  EXPECT_FALSE(Ok(Of(relay::ImageEnd())));
  // The whole image is allowed; its last block lies inside it.
  EXPECT_TRUE(Ok(Of(relay::ImageHeader(kFwImageCapacity, 0x12))));
  EXPECT_TRUE(Ok(Block(0, 0x01)));
  EXPECT_EQ(fw.FwImageSize, kFwImageCapacity);
}

// The site's own image happens to have the announced checksum, so only the
// blocks that arrived tell a whole image from a ghost.
TEST_F(HostileDeskTest, ImageIsTakenOnlyWhenEveryBlockArrivedInOrder) {
  struct Case {
    const char* name;
    std::vector<int> blocks;  // block numbers sent after the header, in order
    bool taken;
  };
  const Case cases[] = {
      {"no block", {}, false},
      {"one of four", {0}, false},
      {"three of four", {0, 1, 2}, false},
      {"one skipped", {0, 1, 3}, false},
      {"back to the start", {0, 1, 2, 0}, false},
      {"all four", {0, 1, 2, 3}, true},
      {"the last repeated", {0, 1, 1, 2, 3, 3}, true},
  };
  for (const Case& c : cases) {
    site->run.RemoteState = 2;
    site->host.PollStep = 2;
    FwImage& fw = *site->host.image;
    for (size_t i = 0; i < 512; ++i) fw.bytes[i] = static_cast<uint8_t>(3 * i);
    fw.FwImageSize = 512;
    ComputeFwChecksum(fw);
    const uint8_t ck = fw.FwChecksum;
    for (size_t i = 0; i < 512; ++i) source->bytes[i] = fw.bytes[i];
    ASSERT_TRUE(Ok(Of(relay::ImageHeader(512, ck)))) << c.name;
    for (const int n : c.blocks) Ask(Of(relay::ImageBlock(*source, static_cast<uint32_t>(n))));
    const auto end = Ask(Of(relay::ImageEnd()));
    EXPECT_EQ(end, (Bytes{0x05, 0x00, static_cast<uint8_t>(c.taken), 0x05, 0x00})) << c.name;
    EXPECT_EQ(site->run.RemoteState, c.taken ? 3u : 2u) << c.name;
    EXPECT_EQ(site->host.PollStep == 0, c.taken) << c.name;
  }
  EXPECT_EQ(site->host.State(), "End--4--" + std::to_string(site->host.image->FwChecksum) + "," +
                                    std::to_string(site->host.image->FwChecksum));
  // A second end, a new header or a block while the image is being used is refused.
  EXPECT_FALSE(Ok(Of(relay::ImageEnd())));
  EXPECT_FALSE(Ok(Of(relay::ImageHeader(512, 0))));
  EXPECT_FALSE(Ok(Block(0, 0x77)));
  EXPECT_EQ(site->host.image->bytes[0], 0);
}

TEST_F(HostileDeskTest, HeaderThatCannotArriveWholeIsRefused) {
  struct Case {
    const char* name;
    Bytes header;
  };
  const Case cases[] = {
      {"check byte not 0xFF - checksum",
       {0x0B, 0x03, 0x04, 0x04, 0x01, 0x00, 0x00, 0x02, 0x00, 0x12, 0x12}},
      {"check byte one off", {0x0B, 0x03, 0x04, 0x04, 0x01, 0x00, 0x00, 0x02, 0x00, 0xFF, 0x01}},
      {"size of no block", {0x0B, 0x03, 0x04, 0x04, 0x01, 0x00, 0x00, 0x00, 0x00, 0xFF, 0x00}},
      {"size not whole blocks", {0x0B, 0x03, 0x04, 0x04, 0x01, 0x00, 0x00, 0x02, 0x01, 0x12, 0xED}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Ask(c.header), (Bytes{0x05, 0x00, 0x00, 0x04, 0x01})) << c.name;
    EXPECT_FALSE(Ok(Block(0, 0x01))) << c.name;
  }
  // A sound header of the same size is taken.
  EXPECT_TRUE(Ok({0x0B, 0x03, 0x04, 0x04, 0x01, 0x00, 0x00, 0x02, 0x00, 0x12, 0xED}));
  EXPECT_TRUE(Ok(Block(0, 0x01)));
}

TEST_F(HostileDeskTest, ImageEndNeverStartsAnIdleSite) {
  FwImage& fw = *site->host.image;
  for (uint16_t n = 0; n < 2; ++n) Block(n, static_cast<uint8_t>(n + 1));
  *site->host.image = *source;
  fw.FwImageSize = 256;
  ComputeFwChecksum(fw);
  ASSERT_TRUE(Ok(Of(relay::ImageHeader(256, fw.FwChecksum))));
  ASSERT_TRUE(Ok(Of(relay::ImageBlock(*source, 0))));
  ASSERT_TRUE(Ok(Of(relay::ImageBlock(*source, 1))));
  EXPECT_TRUE(Ok(Of(relay::ImageEnd())));
  EXPECT_EQ(site->host.startStops, 0);
  EXPECT_EQ(site->host.PollStep, 0);
}

TEST_F(HostileDeskTest, OddPacketsAreRefusedWithTheirBytes) {
  struct Case {
    const char* name;
    Bytes message;
    Bytes answer;
  };
  const Case cases[] = {
      {"page beyond the pages", {0x05, 0x01, 0x08, 0x00, 0x00}, {0x05, 0x00, 0x00, 0x00, 0x00}},
      {"unknown kind", {0x05, 0x09, 0x00, 0x11, 0x22}, {0x05, 0x00, 0x00, 0x11, 0x22}},
      {"answer sent to the site", {0x05, 0x00, 0x01, 0x02, 0x03}, {0x05, 0x00, 0x00, 0x02, 0x03}},
      {"image packet of byte 3 = 6",
       {0x05, 0x03, 0x04, 0x06, 0x07},
       {0x05, 0x00, 0x00, 0x06, 0x07}},
      {"image end of byte 2 = 1", {0x05, 0x03, 0x01, 0x05, 0x00}, {0x05, 0x00, 0x00, 0x05, 0x00}},
  };
  for (const Case& c : cases) EXPECT_EQ(Ask(c.message), c.answer) << c.name;
  EXPECT_TRUE(site->host.pagesSelected.empty());
  EXPECT_EQ(site->host.startStops, 0);
}

TEST_F(HostileDeskTest, MalformedMessagesGetNoAnswerAndTheLinkGoesOn) {
  Bytes twoPages = Of(relay::PagePacket(1));
  const Bytes second = Of(relay::PagePacket(2));
  twoPages.insert(twoPages.end(), second.begin(), second.end());
  const Bytes block = Block(0, 0x44);
  const Bytes cases[] = {
      twoPages,
      Bytes(block.begin(), block.begin() + 60),
      {0x05, 0x01, 0x03},
      {0x09, 0x01, 0x03, 0x00, 0x00},
      {0x00, 0x01, 0x03, 0x00, 0x00},
      Text("CODE=1234"),
  };
  for (const Bytes& m : cases) EXPECT_FALSE(Ask(m).has_value()) << m.size();
  EXPECT_TRUE(site->host.pagesSelected.empty());
  EXPECT_EQ(Ask(Of(relay::PagePacket(3))), (Bytes{0x05, 0x00, 0x01, 0x00, 0x00}));
  EXPECT_EQ(site->host.pagesSelected, std::vector<uint8_t>{3});
}

// A site that speaks the packets byte by byte, against the service side.
class HostileSiteTest : public RemoteLinkTest, public LinkEvents {
 protected:
  void SetUp() override {
    raw.SetEvents(this);
    Listen(*service);
    raw.Connect("127.0.0.1", 5000);
    net.Pump();
  }
  void LogIn() {
    Send(Text("CODE=1234"));
    ASSERT_EQ(service->run.RemoteState, 2u);
  }
  void OnLinkReceive() override {
    uint8_t buf[LinkSocket::kMaxRead];
    const size_t n = raw.Read(buf, sizeof buf);
    if (n) received.emplace_back(buf, buf + n);
  }
  void OnLinkAccept() override {}
  void OnLinkClose() override {}
  void OnLinkConnected(bool) override {}
  void Send(const Bytes& m) {
    raw.Send(m.data(), m.size());
    net.Pump();
  }

  MemorySocket raw{net};
  std::vector<Bytes> received;
};

TEST_F(HostileSiteTest, ControlTextsReachOnlyTheValueLabels) {
  LogIn();
  Send(Of(relay::ControlText(0, 1013, "abc")));
  Send(Of(relay::ControlText(0, 1003, "/tmp/other.s19")));  // the file path field
  Send(Of(relay::ControlText(0, 1001, "Stop")));            // a button caption
  Send(Of(relay::ControlText(0, 1212, std::string(145, 'z'))));
  EXPECT_EQ(service->host.texts[1013], "abc");
  EXPECT_EQ(service->host.texts[1212], std::string(145, 'z'));
  EXPECT_EQ(service->host.texts.count(1003), 0u);
  EXPECT_EQ(service->host.texts.count(1001), 0u);
  EXPECT_EQ(received.size(), 1u);  // the login answer; control texts are not answered
}

TEST_F(HostileSiteTest, OnlyTheMatchingAnswerReleasesThePendingPacket) {
  LogIn();
  service->run.CurrentPage = 1;
  service->host.PollStep = 1;
  service->link.AfterStartStop();  // bytes 3 and 4: 01 00
  net.Pump();
  const Bytes notIt[] = {
      {0x05, 0x00, 0x00, 0x01, 0x00},  // refused
      {0x05, 0x00, 0x01, 0x00, 0x00},  // an answer to another packet
      {0x06, 0x00, 0x01, 0x01, 0x00, 0x00},
      {0x05, 0x00, 0x01, 0x01},
  };
  for (const Bytes& m : notIt) {
    Send(m);
    EXPECT_EQ(service->run.RemotePending, 1) << m.size();
  }
  Send({0x05, 0x00, 0x01, 0x01, 0x00});
  EXPECT_EQ(service->run.RemotePending, 2);
}

TEST_F(HostileSiteTest, CommandsWaitForTheLogin) {
  service->run.CurrentPage = 6;
  service->link.AfterTabChange();
  net.Pump();
  Tick(*service);
  EXPECT_TRUE(received.empty());  // nothing goes to a peer that has not logged in
  Send(Text("CODE=0000"));
  EXPECT_TRUE(received.empty());
  Tick(*service);  // the wait after a wrong code
  LogIn();
  Tick(*service);
  ASSERT_EQ(received.size(), 2u);
  EXPECT_EQ(received[0], Text("CODE=1234"));
  EXPECT_EQ(received[1], (Bytes{0x05, 0x01, 0x06, 0x00, 0x00}));
  // A later login is answered again.
  Send(Text("CODE=1234"));
  EXPECT_EQ(received.back(), Text("CODE=1234"));
}

// A peer that guesses the service code: each wrong code makes the desk deaf
// to that address for longer, a connection is closed after five, and the
// address is refused after ten until the desk listens again.
TEST_F(HostileSiteTest, GuessingTheCodeSlowsAndThenIsRefused) {
  int code = 0;
  auto guess = [&] { Send(Text(LinkLoginText(static_cast<uint32_t>(code++)))); };
  auto ticks = [&](int n) {
    for (int i = 0; i < n; ++i) Tick(*service);
  };
  guess();
  EXPECT_EQ(service->host.State(),
            "Wrong service code from 192.0.2.1; the next one is heard after 1 s");
  guess();                  // not heard: the desk is deaf for a tick
  Send(Text("CODE=1234"));  // not even the right one
  EXPECT_EQ(service->run.RemoteState, 1u);
  ticks(1);
  guess();
  EXPECT_EQ(service->host.State(),
            "Wrong service code from 192.0.2.1; the next one is heard after 2 s");
  for (int n = 3; n <= 5; ++n) {
    ticks(n - 1);
    guess();
  }
  EXPECT_EQ(service->host.State(),
            "Too many wrong service codes from 192.0.2.1: connection closed");
  EXPECT_FALSE(raw.Connected());
  EXPECT_TRUE(received.empty());  // no guess was ever answered
  // A new connection from the same address waits as long as the last code.
  for (int n = 6; n <= 10; ++n) {
    if (!raw.Connected()) {
      raw.Connect("127.0.0.1", 5000);
      net.Pump();
    }
    ticks(n - 1);
    guess();
  }
  EXPECT_EQ(service->host.State(),
            "192.0.2.1 gave too many wrong service codes and is refused until listening starts "
            "again");
  raw.Connect("127.0.0.1", 5000);
  net.Pump();
  EXPECT_FALSE(raw.Connected());
  // Another address is still served.
  MemorySocket other{net};
  other.address = "192.0.2.7";
  other.SetEvents(this);
  other.Connect("127.0.0.1", 5000);
  net.Pump();
  other.Send(Text("CODE=1234").data(), 9);
  net.Pump();
  EXPECT_EQ(service->run.RemoteState, 2u);
}

}  // namespace
}  // namespace pel
