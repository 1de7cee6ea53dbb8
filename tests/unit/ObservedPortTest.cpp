// The line watch in front of a port: every write and every read that found
// bytes reaches the observer in the order they happened, with the bytes as
// they passed and timestamps that never go back; what passes is unchanged.

#include <gtest/gtest.h>

#include <vector>

#include "link/ObservedPort.h"
#include "support/ScriptedPort.h"

namespace pel::test {
namespace {

using Bytes = std::vector<uint8_t>;

struct Seen {
  FrameDirection direction;
  Bytes bytes;
  FrameObserver::Clock::time_point at;
};

class RecordingObserver : public FrameObserver {
 public:
  void OnFrame(FrameDirection direction, const uint8_t* bytes, size_t length,
               Clock::time_point at) override {
    seen.push_back({direction, Bytes(bytes, bytes + length), at});
  }
  std::vector<Seen> seen;
};

TEST(ObservedPort, ReportsEveryWriteAndEveryNonEmptyReadInOrder) {
  ScriptedPort inner;
  RecordingObserver observer;
  ObservedPort port(inner, &observer);
  PortFailure failure;
  ASSERT_EQ(port.Open("/dev/ttyS0", failure), PortOpenResult::Ok);
  EXPECT_EQ(inner.openedNames, std::vector<std::string>{"/dev/ttyS0"});

  const auto before = FrameObserver::Clock::now();
  const Bytes request = {0x01, 0x03, 0x00, 0x00, 0x00, 0x2D, 0x85, 0xD7};
  uint8_t buf[SerialPort::kMaxRead];
  port.Write(request.data(), request.size());
  EXPECT_EQ(port.ReadAvailable(buf, sizeof buf), 0u);  // nothing yet: not a frame
  inner.Queue({0x01, 0x03, 0x5A});
  EXPECT_EQ(port.ReadAvailable(buf, sizeof buf), 3u);
  EXPECT_EQ(buf[2], 0x5A);
  // A read is shown as it was taken, also when the inner port cuts it short.
  inner.Queue({0x10, 0x20, 0x30, 0x40});
  EXPECT_EQ(port.ReadAvailable(buf, 2), 2u);
  EXPECT_EQ(port.ReadAvailable(buf, sizeof buf), 2u);
  port.Write(request.data(), 0);  // an empty write sends nothing
  port.Write(request.data(), 3);
  const auto after = FrameObserver::Clock::now();

  struct Expected {
    FrameDirection direction;
    Bytes bytes;
  };
  const Expected expected[] = {
      {FrameDirection::Sent, request},
      {FrameDirection::Received, {0x01, 0x03, 0x5A}},
      {FrameDirection::Received, {0x10, 0x20}},
      {FrameDirection::Received, {0x30, 0x40}},
      {FrameDirection::Sent, {0x01, 0x03, 0x00}},
  };
  ASSERT_EQ(observer.seen.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(observer.seen[i].direction, expected[i].direction);
    EXPECT_EQ(observer.seen[i].bytes, expected[i].bytes);
    EXPECT_GE(observer.seen[i].at, i == 0 ? before : observer.seen[i - 1].at);
    EXPECT_LE(observer.seen[i].at, after);
  }
  // The inner port got exactly what was written.
  EXPECT_EQ(inner.written, (std::vector<Bytes>{request, {}, {0x01, 0x03, 0x00}}));
}

TEST(ObservedPort, ShowsNothingWhileClosedOrWithoutObserverAndStillPassesEverything) {
  ScriptedPort inner;
  RecordingObserver observer;
  ObservedPort port(inner, &observer);
  const uint8_t frame[] = {0x01, 0x06, 0x00, 0x10, 0x00, 0x01};
  port.Write(frame, sizeof frame);  // the port is closed: nothing goes out
  EXPECT_TRUE(observer.seen.empty());

  PortFailure failure;
  ASSERT_EQ(port.Open("/dev/ttyS0", failure), PortOpenResult::Ok);
  EXPECT_TRUE(port.IsOpen());
  port.SetObserver(nullptr);
  port.Write(frame, sizeof frame);
  inner.Queue({0x01});
  uint8_t buf[4];
  EXPECT_EQ(port.ReadAvailable(buf, sizeof buf), 1u);
  EXPECT_TRUE(observer.seen.empty());
  EXPECT_EQ(inner.written.size(), 2u);

  port.SetObserver(&observer);
  port.Close();
  EXPECT_FALSE(inner.open);
  port.Write(frame, sizeof frame);
  EXPECT_TRUE(observer.seen.empty());
}

}  // namespace
}  // namespace pel::test
