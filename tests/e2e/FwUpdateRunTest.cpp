// A firmware update through the real window against the simulated inverter on
// a pseudo-terminal: an S-record file written by srec_cat from random data is
// chosen with Browse and sent with Update. While the blocks go out the page
// cannot be left and the progress bar fills block by block; at the end the
// inverter holds what srec_cat itself reads from the file. A picture of the
// page in the middle of the transfer is saved for a person to look at.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <algorithm>
#include <filesystem>
#include <random>
#include <vector>

#include "SimOnPty.h"
#include "WindowFixture.h"
#include "support/FirmwareFiles.h"

namespace pel::test {
namespace {

// The file: 1 KiB at 0 and 2 KiB at 0x8000. The S-record loader takes the
// blocks below 0x400 and those from 0x8000 on: 8 + 16 of 128 bytes.
constexpr uint32_t kLowBytes = 0x400;
constexpr uint32_t kHighStart = 0x8000;
constexpr uint32_t kHighBytes = 0x800;
constexpr int kBlocksSent = (kLowBytes + kHighBytes) / 128;
constexpr int kImageBlocks = (kHighStart + kHighBytes) / 128;

sim::SimulatorOptions ShortErase() {
  sim::SimulatorOptions options;
  options.loaders.eraseMs = 300;
  return options;
}

// Share of the bar's width drawn in the highlight colour along its middle row:
// what a person sees of the progress, whatever value the widget holds.
double FilledShare(QProgressBar* bar) {
  const QImage image = bar->grab().toImage();
  const QColor mark = bar->palette().color(QPalette::Highlight);
  const int y = image.height() / 2;
  int filled = 0;
  for (int x = 0; x < image.width(); ++x) {
    const QColor c = image.pixelColor(x, y);
    const int distance = std::abs(c.red() - mark.red()) + std::abs(c.green() - mark.green()) +
                         std::abs(c.blue() - mark.blue());
    if (distance < 90) ++filled;
  }
  return image.width() > 0 ? static_cast<double>(filled) / image.width() : 0.0;
}

class FwUpdateRun : public ::testing::Test {
 protected:
  FwUpdateRun() : inverter(pty, ShortErase()), w(dir.path()) {}

  void SetUp() override {
    if (!HaveSrecCat()) GTEST_SKIP() << "srec_cat is not installed";
    ASSERT_TRUE(pty.ok());
  }

  std::filesystem::path File(const char* name) const {
    return std::filesystem::path(dir.path().toStdString()) / name;
  }

  // Writes the S-record file and, read back by srec_cat, the image the loader
  // must end up with: the range it never receives stays erased.
  void MakeFirmware() {
    std::mt19937 random(6);
    auto chunk = [&](const char* name, uint32_t size) {
      std::vector<uint8_t> data(size);
      for (auto& b : data) b = static_cast<uint8_t>(random());
      WriteBytes(File(name), data);
      return File(name).string();
    };
    const std::string low = chunk("low.bin", kLowBytes), high = chunk("high.bin", kHighBytes);
    mot = File("fw.mot").string();
    ASSERT_TRUE(SrecCat(low + " -binary " + high + " -binary -offset " +
                        std::to_string(kHighStart) + " -o " + mot +
                        " -Motorola -address-length=3 -crlf"));
    const std::string expectedFile = File("expected.bin").string();
    ASSERT_TRUE(SrecCat(mot + " -Motorola -fill 0xFF " + std::to_string(kLowBytes) + " " +
                        std::to_string(kHighStart) + " -o " + expectedFile + " -binary"));
    expected = ReadBytes(std::filesystem::path(expectedFile));
    ASSERT_EQ(expected.size(), kHighStart + kHighBytes);
  }

  void ShowPage(int page) {
    w.clickTabOf(page);
    ASSERT_EQ(w.dlg().run.CurrentPage, page);
  }

  void Picture(const char* name) {
    const QDir out(QStringLiteral(PELLATOR_SCREENSHOT_DIR));
    ASSERT_TRUE(out.mkpath(QStringLiteral(".")));
    EXPECT_TRUE(w.window().grab().save(out.filePath(QString::fromLatin1(name))));
  }

  Pty pty;
  SimOnPty inverter;
  QTemporaryDir dir;
  Window w;
  std::string mot;
  std::vector<uint8_t> expected;
};

TEST_F(FwUpdateRun, BarFillsBlockByBlockAndTheInverterHoldsTheFile) {
  ASSERT_NO_FATAL_FAILURE(MakeFirmware());
  ShowPage(page::kFwUpdate);
  const int fwTab = w.tabs()->currentIndex();
  auto* port = w.as<QComboBox>(1004)->lineEdit();
  port->selectAll();
  QTest::keyClicks(port, QString::fromStdString(pty.path()));

  w.ui().openFileAnswer = mot;
  QTest::mouseClick(w.as<QPushButton>(1002), Qt::LeftButton);
  EXPECT_EQ(w.as<QLineEdit>(1003)->text().toStdString(), mot);
  EXPECT_EQ(w.text(1007), "fw.mot");

  auto* bar = w.as<QProgressBar>(1300);
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(bar->isVisible());
  std::vector<int> changes;  // every value the widget took
  std::vector<int> seen;     // the values found between turns of the event loop
  QObject watch;             // ends the connection before the lists go
  QObject::connect(bar, &QProgressBar::valueChanged, &watch, [&](int v) { changes.push_back(v); });
  auto look = [&] {
    if (seen.empty() || seen.back() != bar->value()) seen.push_back(bar->value());
  };

  auto* update = w.as<QPushButton>(1001);
  QTest::mouseClick(update, Qt::LeftButton);
  ASSERT_TRUE(w.app->Port().IsOpen())
      << (w.ui().messages.empty() ? "" : w.ui().messages.back().detail);
  EXPECT_EQ(update->text(), "Cancel");

  // Loading, the loader's wake-up and the erase come first (seconds); then
  // the bar counts the blocks the loader receives.
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return bar->maximum() > 1 || w.dlg().cycle.PollStep == 0; }, 20000));
  ASSERT_NE(w.dlg().cycle.PollStep, 0) << w.text(1011).toStdString();
  EXPECT_EQ(bar->maximum(), kBlocksSent);
  EXPECT_EQ(w.text(1011), "Programming");

  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        look();
        return bar->value() >= kBlocksSent / 2 || w.dlg().cycle.PollStep == 0;
      },
      20000));
  ASSERT_NE(w.dlg().cycle.PollStep, 0) << w.text(1011).toStdString();
  EXPECT_TRUE(bar->isVisible());
  const double share = static_cast<double>(bar->value()) / kBlocksSent;
  EXPECT_NEAR(FilledShare(bar), share, 0.1) << "value " << bar->value();
  // The text counts the blocks the bar counts.
  EXPECT_EQ(w.text(1013).section(QLatin1Char('/'), 0, 0).toInt(), bar->value())
      << w.text(1013).toStdString();
  Picture("en-page6-flashing.png");

  // The page cannot be left while the image goes out.
  w.clickTab(0);
  EXPECT_EQ(w.tabs()->currentIndex(), fwTab);
  EXPECT_EQ(w.dlg().run.CurrentPage, page::kFwUpdate);
  EXPECT_NE(w.dlg().cycle.PollStep, 0);
  EXPECT_TRUE(bar->isVisible());

  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        look();
        return w.dlg().cycle.PollStep == 0;
      },
      20000));
  EXPECT_EQ(w.text(1010), "Op State:");
  EXPECT_EQ(w.text(1011), "Update OK");
  EXPECT_EQ(w.text(1013), QString("%1/%1--100%").arg(kBlocksSent)) << "as the bar counts";
  EXPECT_EQ(update->text(), "Update");
  EXPECT_FALSE(w.app->Port().IsOpen());

  // One step per block, none skipped, none taken back; and the event loop
  // turned often enough between them for a person to watch it fill.
  std::vector<int> everyBlock(kBlocksSent);
  for (int i = 0; i < kBlocksSent; ++i) everyBlock[static_cast<size_t>(i)] = i + 1;
  EXPECT_EQ(changes, everyBlock);
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  const auto between =
      std::count_if(seen.begin(), seen.end(), [](int v) { return v > 0 && v < kBlocksSent; });
  EXPECT_GE(between, kBlocksSent / 3);
  EXPECT_EQ(bar->value(), kBlocksSent);
  EXPECT_NEAR(FilledShare(bar), 1.0, 0.1);

  const sim::ProgrammedImage& image = inverter.sim.loaders().image;
  EXPECT_TRUE(image.complete);
  EXPECT_EQ(image.kind, sim::LoaderKind::SRecord);
  ASSERT_EQ(image.size, expected.size());
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), image.bytes.begin()))
      << "the programmed image differs from the file";

  // Once the run is over the page can be left again, and the bar goes with it.
  w.clickTab(0);
  EXPECT_NE(w.dlg().run.CurrentPage, page::kFwUpdate);
  EXPECT_FALSE(bar->isVisible());
}

}  // namespace
}  // namespace pel::test
