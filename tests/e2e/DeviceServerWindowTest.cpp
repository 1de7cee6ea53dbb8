// The window on a serial device server: "tcp://HOST:PORT" typed into the port
// field reaches the simulated inverter through a TCP socket that carries the
// line's bytes unchanged; the server closing its end ends the run with its
// own words; the port list offers the address again; File > Find inverter…
// puts the address of the unit that answered (or refused the identity read)
// into "Inv Add:".

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <chrono>
#include <memory>

#include "FindInverterDialog.h"
#include "Simulator.h"
#include "ToolSettings.h"
#include "WindowFixture.h"
#include "link/RunCounters.h"
#include "shell/MainDlg.h"
#include "ui/MainWindowTemplate.h"

namespace pel::test {
namespace {

// A device server of the test's own: one client at a time, its bytes carried
// to and from the simulator by a 1 ms timer on the wall clock.
class SimOnTcp {
 public:
  explicit SimOnTcp(const sim::SimulatorOptions& options = {}) : sim(options) {
    server_.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&server_, &QTcpServer::newConnection, [this] {
      while (QTcpSocket* next = server_.nextPendingConnection()) client_ = next;
    });
    QObject::connect(&timer_, &QTimer::timeout, [this] { Pump(); });
    timer_.start(1);
  }
  QString Name() const { return QStringLiteral("tcp://127.0.0.1:%1").arg(server_.serverPort()); }
  bool Connected() const { return client_ && client_->state() == QAbstractSocket::ConnectedState; }
  void CloseClient() {
    if (client_) client_->close();
  }
  sim::Simulator sim;

 private:
  void Pump() {
    if (!Connected()) return;
    const auto now = static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                               std::chrono::steady_clock::now().time_since_epoch())
                                               .count());
    const QByteArray in = client_->readAll();
    if (!in.isEmpty())
      sim.line().FromTool(reinterpret_cast<const uint8_t*>(in.constData()),
                          static_cast<size_t>(in.size()), now);
    uint8_t buf[512];
    const size_t out = sim.line().ToTool(buf, sizeof buf, now);
    if (out > 0) client_->write(reinterpret_cast<const char*>(buf), static_cast<qint64>(out));
  }
  QTcpServer server_;
  QPointer<QTcpSocket> client_;
  QTimer timer_;
};

void TypeInto(QLineEdit* edit, const QString& text) {
  edit->selectAll();
  QTest::keyClicks(edit, text);
}

TEST(DeviceServerWindow, RunsThroughTheSocketAndEndsWithItsWordsWhenTheServerGoes) {
  SimOnTcp server;
  QTemporaryDir dir;
  Window w(dir.path());
  w.ui().messages.clear();  // no language file in the fresh directory
  TypeInto(w.as<QComboBox>(1004)->lineEdit(), server.Name());
  TypeInto(w.as<QLineEdit>(1231), QStringLiteral("150"));
  auto* start = w.as<QPushButton>(1001);
  QTest::mouseClick(start, Qt::LeftButton);
  ASSERT_EQ(start->text(), "Stop") << (w.ui().messages.empty() ? "" : w.ui().messages[0].text);

  // The serial number (holding registers) and the AC power (input registers).
  for (int value : {1210, 1021})
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w.text(value).isEmpty(); }, 8000)) << value;
  EXPECT_TRUE(w.ui().messages.empty());

  server.CloseClient();
  EXPECT_TRUE(QTest::qWaitFor([&] { return start->text() == "Start"; }, 5000));
  EXPECT_FALSE(w.app->Port().IsOpen());
  ASSERT_EQ(w.ui().messages.size(), 1u);
  const QString where = server.Name().mid(6);  // HOST:PORT
  // Our words, then what the system said in brackets.
  EXPECT_TRUE(w.ui().messages[0].text.starts_with("The connection to " + where.toStdString() +
                                                  " was lost."))
      << w.ui().messages[0].text;
  EXPECT_FALSE(w.ui().messages[0].detail.empty()) << "the remedy";
  EXPECT_EQ(w.dlg().Page(page::kDeviceInfo)->Outcome().state, PageOutcome::State::Failed);

  // The port list offers the device server first.
  EXPECT_EQ(toolsettings::RecentPorts().value(0), server.Name());
}

TEST(DeviceServerWindow, ARefusedConnectionIsToldWithoutBlockingTheWindow) {
  QTcpServer closed;
  ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
  const quint16 port = closed.serverPort();
  closed.close();  // nothing listens there now
  QTemporaryDir dir;
  Window w(dir.path());
  w.ui().messages.clear();  // no language file in the fresh directory
  TypeInto(w.as<QComboBox>(1004)->lineEdit(), QStringLiteral("tcp://127.0.0.1:%1").arg(port));
  TypeInto(w.as<QLineEdit>(1231), QStringLiteral("150"));
  auto* start = w.as<QPushButton>(1001);
  QTest::mouseClick(start, Qt::LeftButton);
  EXPECT_EQ(start->text(), "Stop") << "Start returns while the connect goes on";
  EXPECT_TRUE(QTest::qWaitFor([&] { return start->text() == "Start"; }, 5000));
  ASSERT_EQ(w.ui().messages.size(), 1u);
  EXPECT_EQ(w.ui().messages[0].text,
            QStringLiteral("127.0.0.1:%1 refused the connection: nothing listens on that port.")
                .arg(port)
                .toStdString());
}

// The unit listed first is chosen: one that tells its identity, and one
// with another register map that refuses the identity read but answers.
TEST(DeviceServerWindow, FindInverterPutsTheAddressThatAnsweredIntoInvAdd) {
  struct Case {
    uint8_t address;
    bool refuses;
    const char* listedAs;
  };
  for (const Case c : {Case{3, false, "Address 3: serial number "},
                       Case{9, true,
                            "Address 9 answers, but refused the identity read with "
                            "exception 2."}}) {
    SCOPED_TRACE(c.listedAs);
    sim::SimulatorOptions options;
    options.address = c.address;
    if (c.refuses) options.refusedReads.push_back({3, 0});
    SimOnTcp server(options);
    QTemporaryDir dir;
    Window w(dir.path());
    w.ui().messages.clear();  // no language file in the fresh directory
    TypeInto(w.as<QComboBox>(1004)->lineEdit(), server.Name());
    bool listed = false;
    QTimer chooser;
    QObject::connect(&chooser, &QTimer::timeout, [&] {
      FindInverterDialog* finder = nullptr;
      for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* f = qobject_cast<FindInverterDialog*>(top); f && f->isVisible()) finder = f;
      if (!finder) return;
      auto* found = finder->findChild<QListWidget*>(QStringLiteral("found"));
      if (!found || found->count() == 0) return;
      listed = found->item(0)->text().startsWith(QString::fromUtf8(c.listedAs));
      found->setCurrentRow(0);
      finder->accept();
    });
    chooser.start(20);
    w.command(cmd::kFindInverter);
    chooser.stop();
    EXPECT_TRUE(listed);
    EXPECT_EQ(w.as<QLineEdit>(id::kInvAddr)->text().toStdString(), std::to_string(c.address));
    EXPECT_FALSE(w.app->Port().IsOpen()) << "the search gives the port back";
    // The search's requests are counted as the window's runs are: one for
    // each address up to the unit's (and perhaps the next before the choice),
    // the silent ones and the unit's answer judged.
    const RunCounts& counts = w.app->Instruments().Counts();
    EXPECT_GE(counts.requestsSent, c.address);
    EXPECT_GE(counts.NoAnswer(), c.address - 1u);
    EXPECT_EQ(c.refuses ? counts.Of(AnswerVerdict::Exception) : counts.Accepted(), 1u);
  }
}

}  // namespace
}  // namespace pel::test
