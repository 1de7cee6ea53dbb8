// A tick that reads the bytes while the event loop has already seen them
// arrive: the port's own read notifier then finds nothing to read, and Qt
// reports that as a read or resource error, whichever errno happened to hold.
// The device is still there, and the line must stay open and go on working.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QObject>
#include <cerrno>

#include "Pty.h"
#include "QtSerialPort.h"

namespace pel::test {
namespace {

TEST(SerialReadRace, ReadAheadOfTheNotifierKeepsTheLineOpen) {
  struct Case {
    const char* name;
    int leftInErrno;  // by whatever ran last on the thread
  };
  const Case cases[] = {{"read error", ENOTTY}, {"resource error", EAGAIN}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pty pty;
    ASSERT_TRUE(pty.ok());
    QtSerialPort port;
    PortFailure failure;
    ASSERT_EQ(port.Open(pty.path(), failure), PortOpenResult::Ok) << failure.reason;
    QObject context;
    for (uint8_t round = 1; round <= 3; ++round) {
      SCOPED_TRACE(round);
      // The tick is posted before the answer comes, as the poll ticker posts
      // it; one turn of the event loop then sees both and runs the tick first.
      size_t got = 0;
      uint8_t buf[16] = {};
      QMetaObject::invokeMethod(
          &context,
          [&] {
            got = port.ReadAvailable(buf, sizeof buf);
            errno = c.leftInErrno;
          },
          Qt::QueuedConnection);
      pty.Send({round, 0x11, 0x4F});
      ASSERT_TRUE(pty.WaitQueued(3));
      QCoreApplication::processEvents();
      QCoreApplication::processEvents();
      EXPECT_EQ(got, 3u);
      EXPECT_EQ(buf[0], round);
      EXPECT_TRUE(port.IsOpen());
    }
    EXPECT_EQ(port.LostCount(), 0);
    // The line still carries what is written to it, and what arrives while
    // only the event loop runs is there for the next read.
    port.Write(reinterpret_cast<const uint8_t*>("W"), 1);
    EXPECT_EQ(pty.Receive(1), std::vector<uint8_t>{'W'});
    pty.Send({0x4F});
    ASSERT_TRUE(pty.WaitQueued(1));
    QCoreApplication::processEvents();
    uint8_t buf[4] = {};
    EXPECT_EQ(port.ReadAvailable(buf, sizeof buf), 1u);
    EXPECT_EQ(buf[0], 0x4F);
  }
}

}  // namespace
}  // namespace pel::test
