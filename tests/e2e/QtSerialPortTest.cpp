// The serial adapter on pseudo-terminals: reads that never wait and take at
// most 256 bytes, writes that go out without an event loop, a tick that
// reaches the driver without Qt's buffers, the failure
// details, the line settings, and a line whose other end goes away.

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTest>
#include <numeric>

#include "PortFailureText.h"
#include "Pty.h"
#include "QtSerialPort.h"
#include "SerialLineSettings.h"

namespace pel::test {
namespace {

// The kinds of the port's notifiers that are on: each one that is wakes the
// event loop whenever its condition holds.
std::vector<QSocketNotifier::Type> NotifiersOn(const QtSerialPort& port) {
  std::vector<QSocketNotifier::Type> on;
  for (const QSocketNotifier* n : port.findChildren<QSocketNotifier*>())
    if (n->isEnabled()) on.push_back(n->type());
  return on;
}
const std::vector<QSocketNotifier::Type> kOnlyHangUpWatch = {QSocketNotifier::Exception};

std::vector<uint8_t> Pattern(size_t n) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(i * 7 + 3);
  return v;
}

TEST(QtSerialPort, ReadTakesAtMost256AndLeavesTheRestQueuedWithoutEventLoop) {
  Pty pty;
  ASSERT_TRUE(pty.ok());
  QtSerialPort port;
  PortFailure failure;
  ASSERT_EQ(port.Open(pty.path(), failure), PortOpenResult::Ok) << failure.reason;
  uint8_t buf[SerialPort::kMaxRead + 64];
  EXPECT_EQ(port.ReadAvailable(buf, sizeof buf), 0u);  // nothing received

  // Control characters and line ends must pass untouched.
  std::vector<uint8_t> sent = Pattern(300);
  sent[0] = 0x03;
  sent[1] = '\r';
  sent[2] = '\n';
  pty.Send(sent);
  ASSERT_TRUE(pty.WaitQueued(300));
  QElapsedTimer timer;
  timer.start();
  const size_t first = port.ReadAvailable(buf, sizeof buf);
  ASSERT_EQ(first, 256u);
  std::vector<uint8_t> got(buf, buf + first);
  const size_t second = port.ReadAvailable(buf, sizeof buf);
  got.insert(got.end(), buf, buf + second);
  EXPECT_EQ(second, 44u);
  EXPECT_EQ(got, sent);
  EXPECT_EQ(port.ReadAvailable(buf, sizeof buf), 0u);
  // A smaller capacity is honoured as well.
  pty.Send({1, 2, 3, 4, 5});
  ASSERT_TRUE(pty.WaitQueued(5));
  EXPECT_EQ(port.ReadAvailable(buf, 2), 2u);
  EXPECT_EQ(port.ReadAvailable(buf, 8), 3u);
  EXPECT_EQ(buf[0], 3);
  EXPECT_LT(timer.elapsed(), 1000) << "a read must not wait";
}

TEST(QtSerialPort, WriteGoesOutWithoutEventLoopAndByteByByteReadsAddUp) {
  Pty pty;
  ASSERT_TRUE(pty.ok());
  QtSerialPort port;
  PortFailure failure;
  ASSERT_EQ(port.Open(pty.path(), failure), PortOpenResult::Ok);
  const std::vector<uint8_t> request = {0x01, 0x03, 0x00, 0x00, 0x00, 0x0A, 0xC5, 0xCD};
  port.Write(request.data(), request.size());
  EXPECT_EQ(pty.Receive(8), request);

  // The answer trickles in a byte at a time; each read returns what is there.
  const std::vector<uint8_t> answer = Pattern(25);
  std::vector<uint8_t> got;
  uint8_t buf[SerialPort::kMaxRead];
  for (uint8_t b : answer) {
    pty.Send({b});
    ASSERT_TRUE(pty.WaitQueued(1));
    const size_t n = port.ReadAvailable(buf, sizeof buf);
    got.insert(got.end(), buf, buf + n);
  }
  EXPECT_EQ(got, answer);
}

// The tick reads the driver itself; bytes arriving between ticks must not
// wake the event loop (at 9600 baud that was once per byte).
TEST(QtSerialPort, ArrivalsBetweenReadsWakeNothing) {
  Pty pty;
  ASSERT_TRUE(pty.ok());
  QtSerialPort port;
  PortFailure failure;
  ASSERT_EQ(port.Open(pty.path(), failure), PortOpenResult::Ok);
  const std::vector<uint8_t> answer = Pattern(95);
  uint8_t buf[SerialPort::kMaxRead];
  // Right after the open, and after each read.
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    pty.Send(answer);
    ASSERT_TRUE(pty.WaitQueued(answer.size()));
    EXPECT_EQ(NotifiersOn(port), kOnlyHangUpWatch) << "arrivals would wake the event loop";
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    ASSERT_EQ(port.ReadAvailable(buf, sizeof buf), answer.size());
    EXPECT_EQ(std::vector<uint8_t>(buf, buf + answer.size()), answer);
    EXPECT_TRUE(port.IsOpen());
  }
}

// A tick's write and reads go straight to the driver and turn no notifier
// on: through QSerialPort, each read and write turned one on and off, and
// every such change woke the event loop again.
TEST(QtSerialPort, ATickGoesStraightToTheDriver) {
  Pty pty;
  ASSERT_TRUE(pty.ok());
  QtSerialPort port;
  PortFailure failure;
  ASSERT_EQ(port.Open(pty.path(), failure), PortOpenResult::Ok);
  const std::vector<uint8_t> request = {0x01, 0x04, 0x00, 0x00, 0x00, 0x2D, 0x30, 0x17};
  const std::vector<uint8_t> answer = Pattern(95);
  uint8_t buf[SerialPort::kMaxRead];
  for (int tick = 0; tick < 3; ++tick) {
    SCOPED_TRACE(tick);
    port.Write(request.data(), request.size());
    EXPECT_EQ(pty.Receive(request.size()), request);
    pty.Send(answer);
    ASSERT_TRUE(pty.WaitQueued(answer.size()));
    ASSERT_EQ(port.ReadAvailable(buf, sizeof buf), answer.size());
    EXPECT_EQ(port.ReadAvailable(buf, sizeof buf), 0u);
    EXPECT_EQ(NotifiersOn(port), kOnlyHangUpWatch);
    QCoreApplication::processEvents();
  }
  EXPECT_TRUE(port.IsOpen());
}

// More than the driver takes at once: the rest goes out from the event loop,
// and a frame written meanwhile follows it instead of jumping the queue.
TEST(QtSerialPort, AWriteTheDriverCannotTakeWholeArrivesWholeAndInOrder) {
  Pty pty;
  ASSERT_TRUE(pty.ok());
  QtSerialPort port;
  PortFailure failure;
  ASSERT_EQ(port.Open(pty.path(), failure), PortOpenResult::Ok);
  const std::vector<uint8_t> image = Pattern(512 * 1024);
  const std::vector<uint8_t> next = {0xA5, 0x5A, 0x01};
  port.Write(image.data(), image.size());
  ASSERT_GT(port.BytesToWrite(), 0u) << "the driver took it all; make the write larger";
  port.Write(next.data(), next.size());
  std::vector<uint8_t> expected = image;
  expected.insert(expected.end(), next.begin(), next.end());
  EXPECT_EQ(pty.Receive(expected.size(), 20000, true), expected);
  // Sent, the write notifier goes quiet again.
  EXPECT_EQ(port.BytesToWrite(), 0u);
  EXPECT_EQ(NotifiersOn(port), kOnlyHangUpWatch);
}

TEST(QtSerialPort, EveryFrameSentAndReceivedPassesTheObserver) {
  struct Seen {
    FrameDirection direction;
    std::vector<uint8_t> bytes;
    FrameObserver::Clock::time_point at;
  };
  struct Recorder : FrameObserver {
    void OnFrame(FrameDirection d, const uint8_t* b, size_t n, Clock::time_point at) override {
      seen.push_back({d, std::vector<uint8_t>(b, b + n), at});
    }
    std::vector<Seen> seen;
  } recorder;
  Pty pty;
  ASSERT_TRUE(pty.ok());
  QtSerialPort port;
  port.SetFrameObserver(&recorder);
  PortFailure failure;
  ASSERT_EQ(port.Open(pty.path(), failure), PortOpenResult::Ok);
  const auto start = FrameObserver::Clock::now();
  const std::vector<uint8_t> request = {0x01, 0x03, 0x00, 0x00, 0x00, 0x0A, 0xC5, 0xCD};
  port.Write(request.data(), request.size());
  EXPECT_EQ(pty.Receive(8), request);
  uint8_t buf[SerialPort::kMaxRead];
  EXPECT_EQ(port.ReadAvailable(buf, sizeof buf), 0u);  // an empty read is no frame
  const std::vector<uint8_t> answer = Pattern(25);
  pty.Send(answer);
  ASSERT_TRUE(pty.WaitQueued(answer.size()));
  EXPECT_EQ(port.ReadAvailable(buf, sizeof buf), answer.size());

  ASSERT_EQ(recorder.seen.size(), 2u);
  EXPECT_EQ(recorder.seen[0].direction, FrameDirection::Sent);
  EXPECT_EQ(recorder.seen[0].bytes, request);
  EXPECT_EQ(recorder.seen[1].direction, FrameDirection::Received);
  EXPECT_EQ(recorder.seen[1].bytes, answer);
  EXPECT_GE(recorder.seen[0].at, start);
  EXPECT_GE(recorder.seen[1].at, recorder.seen[0].at);
  // Nothing goes out on a closed port, so nothing is shown.
  port.Close();
  port.Write(request.data(), request.size());
  EXPECT_EQ(recorder.seen.size(), 2u);
}

TEST(QtSerialPort, LineSettingsAre9600EightNoneOne) {
  const SerialLineSettings s = InverterLineSettings();
  EXPECT_EQ(s.baudRate, 9600);
  EXPECT_EQ(s.dataBits, QSerialPort::Data8);
  EXPECT_EQ(s.parity, QSerialPort::NoParity);
  EXPECT_EQ(s.stopBits, QSerialPort::OneStop);

  // Applied over other settings, every one of them changes.
  QSerialPort qport;
  qport.setBaudRate(19200);
  qport.setDataBits(QSerialPort::Data7);
  qport.setParity(QSerialPort::EvenParity);
  qport.setStopBits(QSerialPort::TwoStop);
  EXPECT_TRUE(ApplyLineSettings(qport, s));
  EXPECT_EQ(qport.baudRate(), 9600);
  EXPECT_EQ(qport.dataBits(), QSerialPort::Data8);
  EXPECT_EQ(qport.parity(), QSerialPort::NoParity);
  EXPECT_EQ(qport.stopBits(), QSerialPort::OneStop);

  // The same for a terminal descriptor, made from cooked settings at 19200
  // 7E2 with hardware flow control: all but the flow control change.
  termios cooked{};
  cooked.c_iflag = ICRNL | INPCK | ISTRIP | IXON;
  cooked.c_oflag = OPOST | ONLCR;
  cooked.c_cflag = CS7 | PARENB | CSTOPB | CRTSCTS;
  cooked.c_lflag = ICANON | ECHO | ISIG | IEXTEN;
  cfsetispeed(&cooked, B19200);
  cfsetospeed(&cooked, B19200);
  const termios t = InverterTermios(cooked);
  EXPECT_EQ(cfgetispeed(&t), static_cast<speed_t>(B9600));
  EXPECT_EQ(cfgetospeed(&t), static_cast<speed_t>(B9600));
  EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  EXPECT_EQ(t.c_cflag & (PARENB | CSTOPB), 0u);
  EXPECT_EQ(t.c_cflag & (CREAD | CLOCAL), static_cast<tcflag_t>(CREAD | CLOCAL));
  EXPECT_EQ(t.c_cflag & CRTSCTS, static_cast<tcflag_t>(CRTSCTS)) << "flow control is the driver's";
  EXPECT_EQ(t.c_iflag & (ICRNL | INPCK | ISTRIP), 0u);
  EXPECT_EQ(t.c_iflag & IXON, static_cast<tcflag_t>(IXON)) << "flow control is the driver's";
  EXPECT_EQ(t.c_oflag & OPOST, 0u);
  EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
  EXPECT_EQ(t.c_cc[VMIN], 1);
  EXPECT_EQ(t.c_cc[VTIME], 0);

  // And an open port carries them (a pty forces 8N1 whatever is asked, so
  // the rate and the raw mode are what this can show), and gives the old
  // ones back when it closes.
  Pty pty;
  ASSERT_TRUE(pty.ok());
  termios before{};
  ASSERT_EQ(tcgetattr(pty.slave(), &before), 0);
  before.c_lflag |= ICANON | ECHO;
  cfsetospeed(&before, B19200);
  ASSERT_EQ(tcsetattr(pty.slave(), TCSANOW, &before), 0);
  QtSerialPort port;
  PortFailure failure;
  ASSERT_EQ(port.Open(pty.path(), failure), PortOpenResult::Ok);
  termios open{};
  ASSERT_EQ(tcgetattr(pty.slave(), &open), 0);
  EXPECT_EQ(cfgetospeed(&open), static_cast<speed_t>(B9600));
  EXPECT_EQ(open.c_lflag & (ICANON | ECHO), 0u);
  port.Close();
  termios after{};
  ASSERT_EQ(tcgetattr(pty.slave(), &after), 0);
  EXPECT_EQ(cfgetospeed(&after), static_cast<speed_t>(B19200));
  EXPECT_EQ(after.c_lflag & (ICANON | ECHO), static_cast<tcflag_t>(ICANON | ECHO));
}

TEST(QtSerialPort, OpenFailuresSayWhyAndWhatToDo) {
  QtSerialPort port;
  PortFailure failure;
  EXPECT_EQ(port.Open("/dev/pellator-no-such-port", failure), PortOpenResult::OpenFailed);
  EXPECT_FALSE(port.IsOpen());
  EXPECT_NE(failure.reason.find("There is no device /dev/pellator-no-such-port"), std::string::npos)
      << failure.reason;
  EXPECT_FALSE(failure.remedy.empty());

  // A bare name is a device under /dev.
  EXPECT_EQ(port.Open("pellator-no-such-port", failure), PortOpenResult::OpenFailed);
  EXPECT_NE(failure.reason.find("/dev/pellator-no-such-port"), std::string::npos);

  // Held by another user of the same name: root ignores the exclusive flag of
  // the terminal, so the busy path is shown through the same name.
  Pty pty;
  ASSERT_TRUE(pty.ok());
  QtSerialPort holder;
  ASSERT_EQ(holder.Open(pty.path(), failure), PortOpenResult::Ok);
  EXPECT_EQ(port.Open(pty.path(), failure), PortOpenResult::OpenFailed);
  EXPECT_NE(failure.reason.find("is in use by another program"), std::string::npos)
      << failure.reason;
  EXPECT_FALSE(port.IsOpen());
  EXPECT_TRUE(holder.IsOpen());
  holder.Close();
  EXPECT_EQ(port.Open(pty.path(), failure), PortOpenResult::Ok) << failure.reason;
}

TEST(QtSerialPort, PermissionDeniedNamesTheGroupThatOwnsTheDevice) {
  QTemporaryDir dir;
  const QString device = dir.filePath(QStringLiteral("ttyFAKE0"));
  {
    QFile f(device);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  const QByteArray path = QFile::encodeName(device);
  ::chmod(path.constData(), 0660);
  std::string group;
  if (::geteuid() == 0) {
    // As on Debian: the serial devices belong to the group dialout.
    const struct group* dialout = ::getgrnam("dialout");
    if (!dialout) GTEST_SKIP() << "this system has no group dialout";
    ASSERT_EQ(::chown(path.constData(), static_cast<uid_t>(-1), dialout->gr_gid), 0);
    group = "dialout";
  } else {
    ::chmod(path.constData(), 0);
    group = ::getgrgid(::getegid())->gr_name;
    // What the path is comes before who may open it: a file is no port.
    EXPECT_EQ(ClassifyOpenFailure(device, QSerialPort::PermissionError),
              OpenFailureKind::NotSerialPort);
  }
  const PortFailure f =
      DescribeOpenFailure(BuiltInTexts(), device, OpenFailureKind::PermissionDenied,
                          QStringLiteral("Permission denied"));
  EXPECT_NE(f.reason.find("Permission denied on " + path.toStdString()), std::string::npos);
  EXPECT_NE(f.remedy.find("member of the group \"" + group + "\""), std::string::npos) << f.remedy;
}

TEST(QtSerialPort, LineWhoseOtherEndGoesAwayIsClosedAtOnceInTheEventLoop) {
  Pty pty;
  ASSERT_TRUE(pty.ok());
  QtSerialPort port;
  PortFailure failure;
  ASSERT_EQ(port.Open(pty.path(), failure), PortOpenResult::Ok);
  pty.CloseSlave();  // only the adapter holds the line now
  pty.CloseMaster();
  EXPECT_TRUE(QTest::qWaitFor([&] { return !port.DeviceOpen(); }, 2000));
  EXPECT_FALSE(port.IsOpen());
  EXPECT_EQ(port.LostCount(), 1);
  // Left alone for a while, nothing goes on reporting.
  QTest::qWait(200);
  EXPECT_LT(port.ErrorReports(), 10);
  uint8_t buf[16];
  EXPECT_EQ(port.ReadAvailable(buf, sizeof buf), 0u);
}

TEST(QtSerialPort, LineWhoseOtherEndGoesAwayIsClosedByTheNextRead) {
  Pty pty;
  ASSERT_TRUE(pty.ok());
  QtSerialPort port;
  PortFailure failure;
  ASSERT_EQ(port.Open(pty.path(), failure), PortOpenResult::Ok);
  pty.CloseSlave();
  pty.CloseMaster();
  uint8_t buf[16];
  EXPECT_EQ(port.ReadAvailable(buf, sizeof buf), 0u);
  EXPECT_FALSE(port.IsOpen());
  EXPECT_FALSE(port.DeviceOpen());
  EXPECT_EQ(port.LostCount(), 1);
}

}  // namespace
}  // namespace pel::test
