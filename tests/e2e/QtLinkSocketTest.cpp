// The remote link over loopback TCP through the Qt adapter: two copies in
// this process, each with a window of its own, and a raw peer. Waits are for
// bytes on the wire only; the timer ticks are called here.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "QtLinkSocket.h"
#include "firmware/FwChecksum.h"
#include "remote/MirrorLabels.h"
#include "remote/RelayPacket.h"
#include "remote/RemoteLink.h"
#include "support/FakeRemoteHost.h"
#include "text/Texts.h"

namespace pel {
namespace {

using test::FakeRemoteHost;

// An upper bound, not a pause: qWaitFor runs the event loop, which serves the sockets of both
// copies, and returns as soon as its condition holds.
constexpr int kWaitMs = 5000;

// The order of the members matters: link is built from run, socket and host, so it is declared
// last, constructed after them and destroyed before them.
struct Copy {
  explicit Copy(const Texts& texts, int connectTimeoutMs = 10000)
      : socket(connectTimeoutMs), link(run, texts, socket, host) {}
  RunState run;
  FakeRemoteHost host{run};
  QtLinkSocket socket;
  RemoteLink link;
};

class QtLinkSocketTest : public ::testing::Test {
 protected:
  // Listens on the first free port of a small range (the link takes 1..9998).
  std::string Listen(Copy& c, uint32_t code) {
    // Success is read from RemoteMode becoming 2; a port that is taken leaves it otherwise and the
    // next is tried, 7301 up to 7399. Clearing the messages before each try leaves none from a
    // failed one in the list.
    for (int port = 7301; port < 7400; ++port) {
      c.host.messages.clear();
      c.link.OnConnectButton({"ss", std::to_string(port), code});
      if (c.run.RemoteMode == 2) return std::to_string(port);
    }
    // A fatal ASSERT cannot be used in a function that returns a value, so the failure is recorded
    // here and the test runs on with port "0".
    ADD_FAILURE() << "no free port";
    return "0";
  }

  Texts texts = BuiltInTexts();
  // Held by pointer so that a test can destroy one copy midway, as if its program had ended. texts
  // is declared first and so outlives both.
  std::unique_ptr<Copy> service = std::make_unique<Copy>(texts);
  std::unique_ptr<Copy> site = std::make_unique<Copy>(texts);
};

TEST_F(QtLinkSocketTest, TwoCopiesRelayPageRunTextsAndImageOverTcp) {
  const std::string port = Listen(*service, 4711);
  site->link.OnConnectButton({"127.0.0.1", port, 4711});
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return site->run.RemoteState == 2 && service->run.RemoteState == 2; }, kWaitMs));
  EXPECT_EQ(site->host.State(), "Net System Redy");
  EXPECT_FALSE(site->host.Enabled(1001));

  // The site's page is checked straight after the service's RemotePending reaches 2, so the site
  // must have taken the change by then.
  service->run.CurrentPage = 5;
  service->link.AfterTabChange();
  ASSERT_TRUE(QTest::qWaitFor([&] { return service->run.RemotePending == 2; }, kWaitMs));
  EXPECT_EQ(site->run.CurrentPage, 5);

  service->host.PollStep = 2;  // Update, and the firmware page waits in step 2
  service->link.AfterStartStop();
  ASSERT_TRUE(QTest::qWaitFor([&] { return service->run.RemotePending == 2; }, kWaitMs));
  EXPECT_NE(site->host.PollStep, 0);

  FwImage& image = *service->host.image;
  // The fixed seed gives the same 8192 bytes (64 * 128) on every run. The checksum is computed
  // last, once bytes and size are both set.
  std::mt19937 random(11);
  for (size_t i = 0; i < 64 * 128; ++i) image.bytes[i] = static_cast<uint8_t>(random());
  image.FwImageSize = 64 * 128;
  ComputeFwChecksum(image);
  // One push per round, each waiting until the previous one is settled. The last push may end in
  // state 3 instead of pending 2, so the wait accepts either; the limit of 200 stops a transfer
  // that never finishes.
  for (int tick = 0; tick < 200 && service->run.RemoteState != 3; ++tick) {
    service->link.PushImage();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return service->run.RemotePending == 2 || service->run.RemoteState == 3; }, kWaitMs));
  }
  ASSERT_EQ(service->run.RemoteState, 3u);
  EXPECT_TRUE(std::equal(image.bytes.begin(), image.bytes.begin() + 64 * 128,
                         site->host.image->bytes.begin()));
  EXPECT_EQ(site->run.RemoteState, 3u);
  EXPECT_EQ(site->host.PollStep, 0);
  // rfind with position 0 matches only at the start, so whatever follows the prefix is left open.
  EXPECT_EQ(site->host.State().rfind("End--64--", 0), 0u) << site->host.State();

  // Each label gets a text of its own, so one delivered under the wrong id would show. Every label
  // must arrive after its own tick, in the order of the list.
  for (const int id : kMirroredLabels) site->host.texts[id] = "site " + std::to_string(id);
  for (const int id : kMirroredLabels) {
    site->link.OnTimer1();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return service->host.ControlText(id) == site->host.texts[id]; }, kWaitMs))
        << id;
  }

  site.reset();  // the site's program ends
  ASSERT_TRUE(QTest::qWaitFor([&] { return service->host.State() == "Connection Lost"; }, kWaitMs));
  EXPECT_EQ(service->run.RemoteState, 2u);
  // The service stays in mode 2, the value Listen waits for, whereas a site that loses its service
  // falls back to mode 0.
  EXPECT_EQ(service->run.RemoteMode, 2);
}

TEST_F(QtLinkSocketTest, ServiceSideClosingTakesTheSiteBack) {
  const std::string port = Listen(*service, 1);
  site->link.OnConnectButton({"localhost", port, 1});
  ASSERT_TRUE(QTest::qWaitFor([&] { return site->run.RemoteState == 2; }, kWaitMs));
  service.reset();
  ASSERT_TRUE(QTest::qWaitFor([&] { return site->host.State() == "Connection Lost"; }, kWaitMs));
  EXPECT_EQ(site->run.RemoteMode, 0);
  EXPECT_TRUE(site->host.Enabled(1001));
  EXPECT_TRUE(site->host.Enabled(1002));
}

// The first connection must survive the refusal of the second, so both ends of it are checked
// afterwards.
TEST_F(QtLinkSocketTest, FurtherConnectionIsClosedAtOnce) {
  const std::string port = Listen(*service, 99);
  site->link.OnConnectButton({"127.0.0.1", port, 99});
  ASSERT_TRUE(QTest::qWaitFor([&] { return site->run.RemoteState == 2; }, kWaitMs));
  QTcpSocket other;
  other.connectToHost(QStringLiteral("127.0.0.1"), static_cast<quint16>(std::stoi(port)));
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return other.state() == QAbstractSocket::UnconnectedState; }, kWaitMs));
  EXPECT_EQ(service->run.RemoteState, 2u);
  EXPECT_TRUE(site->socket.Connected());
}

TEST_F(QtLinkSocketTest, UnreachableServiceGivesConnectFail) {
  // A port that was free a moment ago refuses the connection.
  QTcpServer probe;
  ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 7299) ||
              probe.listen(QHostAddress::LocalHost, 7298));
  // The port is read before the close, because a server that is not listening reports port 0.
  const std::string port = std::to_string(probe.serverPort());
  probe.close();
  site->link.OnConnectButton({"127.0.0.1", port, 1});
  ASSERT_TRUE(QTest::qWaitFor([&] { return !site->host.messages.empty(); }, kWaitMs));
  EXPECT_EQ(site->host.messages[0].text, "Connect To Server Fail");
  EXPECT_EQ(site->host.messages[0].caption, "Connect Error");
  EXPECT_EQ(site->run.RemoteMode, 0);
}

TEST_F(QtLinkSocketTest, ConnectThatHangsGivesUpAfterItsTime) {
  // A listener that never accepts and whose queue is full drops further
  // connection requests: the connect neither holds the caller nor waits
  // longer than the adapter's bound.
  const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int port = 7280;
  // Tries 7280 to 7299; port reaches 7300 only when every bind failed, which the assertion below
  // checks.
  for (; port < 7300; ++port) {
    address.sin_port = htons(static_cast<uint16_t>(port));
    if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) break;
  }
  ASSERT_LT(port, 7300);
  ASSERT_EQ(::listen(listener, 0), 0);
  // The sockets stay in this vector until the test ends, since closing them could make room in the
  // queue.
  std::vector<std::unique_ptr<QTcpSocket>> filling;
  for (int i = 0; i < 4; ++i) {
    filling.push_back(std::make_unique<QTcpSocket>());
    filling.back()->connectToHost(QStringLiteral("127.0.0.1"), static_cast<quint16>(port));
  }
  // The first one fills the queue; the others and ours are held back.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return filling[0]->state() == QAbstractSocket::ConnectedState; }, kWaitMs));

  // 300 ms replaces the default of 10000. The wait of 3000 below is shorter than that default, so
  // the test passes only if the given bound is used.
  Copy slow(texts, 300);
  slow.link.OnConnectButton({"127.0.0.1", std::to_string(port), 1});
  // No message yet right after the click: the failure is reported later, from the event loop.
  EXPECT_TRUE(slow.host.messages.empty());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !slow.host.messages.empty(); }, 3000));
  EXPECT_EQ(slow.host.messages[0].text, "Connect To Server Fail");
  EXPECT_EQ(slow.run.RemoteMode, 0);
  ::close(listener);
}

TEST_F(QtLinkSocketTest, BytesBeyondOneReadAreHandedOverAgain) {
  const std::string port = Listen(*service, 1234);
  QTcpSocket raw;
  raw.connectToHost(QStringLiteral("127.0.0.1"), static_cast<quint16>(std::stoi(port)));
  ASSERT_TRUE(raw.waitForConnected(kWaitMs));
  // The raw peer logs in by hand, with the same code that Listen was given.
  raw.write("CODE=1234");
  ASSERT_TRUE(QTest::qWaitFor([&] { return service->run.RemoteState == 2; }, kWaitMs));
  // Two full-size control texts in one write: two reads of 150 bytes.
  const relay::Packet a = relay::ControlText(0, 1007, std::string(145, 'a'));
  const relay::Packet b = relay::ControlText(0, 1009, std::string(145, 'b'));
  // Both packets are joined first so that they go out in a single write.
  QByteArray both(reinterpret_cast<const char*>(a.data()), static_cast<int>(a.length));
  both.append(reinterpret_cast<const char*>(b.data()), static_cast<int>(b.length));
  raw.write(both);
  raw.flush();
  // Nothing more is sent after this write, so the second text can arrive only if the bytes left
  // over from the first read are offered again without new data.
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return service->host.ControlText(1009) == std::string(145, 'b'); }, kWaitMs));
  EXPECT_EQ(service->host.ControlText(1007), std::string(145, 'a'));
}

}  // namespace
}  // namespace pel
