// The trend window in the real main window: a day of refreshes drawn and
// pictured in three languages, the view moved by keys and mouse, the picture
// and the PDF saved, a CSV log opened; and the window's CSV log of every
// refresh started and stopped from the View menu.

#include <gtest/gtest.h>

#include <QImage>
#include <QListWidget>
#include <QPushButton>
#include <QWheelEvent>
#include <cmath>
#include <fstream>

#include "SuggestedFile.h"
#include "TrendChartView.h"
#include "TrendWindow.h"
#include "WindowFixture.h"
#include "app/RefreshRecorder.h"
#include "pages/DeviceInfoPage.h"
#include "support/DiskFull.h"
#include "trend/CsvLogReader.h"
#include "trend/CsvLogWriter.h"

namespace pel::test {
namespace {

// 2025-06-21 00:00 local time, two hours ahead of UTC.
constexpr int64_t kMidnight = 1750456800000;
constexpr int kOffset = 120;
constexpr int64_t kPeriod = 990;  // a refresh every second poll tick of 495 ms

// A sunny day: the power rises and falls with the sun, PV2 drops out at noon
// for ten minutes, the grid voltage rises with the feed-in.
QuantityValues DayAt(int64_t ms) {
  namespace q = quantity;
  const double hour = (ms - kMidnight) / 3'600'000.0;
  const double sun = std::max(0.0, std::sin((hour - 6) / 14 * M_PI));
  QuantityValues v;
  const bool pv2Out = hour >= 12 && hour < 12 + 1.0 / 6;
  v.Set(q::kPv1Power, std::floor(2200 * sun));
  v.Set(q::kPv2Power, pv2Out ? 0 : std::floor(1800 * sun));
  v.Set(q::kAcPower, std::floor((v.value[q::kPv1Power] + v.value[q::kPv2Power]) * 0.976));
  v.Set(q::kVoltageR, 229 + std::floor(5 * sun) + (ms / 1000 % 3));
  v.Set(q::kState, sun > 0 ? 1 : 0);
  return v;
}

void FillDay(RefreshRecorder& recorder) {
  for (int64_t t = kMidnight; t < kMidnight + 86'400'000; t += kPeriod)
    recorder.Record(DayAt(t), {t, kOffset});
}

// How many pixels of the picture have this colour.
int Pixels(const QImage& image, Rgb colour) {
  const QRgb wanted = qRgb(colour.r, colour.g, colour.b);
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) n += image.pixel(x, y) == wanted;
  return n;
}

TEST(TrendWindow, ADayOfRefreshesInEnglishGermanAndChinese) {
  QTemporaryDir dir;
  const QStringList missing = CopyShippedLanguageFiles(dir.path());
  const QDir out(QStringLiteral(PELLATOR_SCREENSHOT_DIR));
  ASSERT_TRUE(out.mkpath(QStringLiteral(".")));
  Window w(dir.path());
  FillDay(w.window().Recorder());
  ASSERT_GT(w.window().Recorder().Store().Size(), 87'000u);

  QTest::keyClick(&w.window(), Qt::Key_T, Qt::ControlModifier);
  TrendWindow* trend = w.window().Trend();
  ASSERT_TRUE(trend->isVisible()) << "Ctrl+T opens the trend";
  trend->Choose({"AC power", "PV2 power", "Voltage R"});
  TrendView& view = trend->Chart()->View();
  EXPECT_EQ(view.Span(), TrendView::kDefaultSpanMs) << "the last ten minutes at first";
  EXPECT_EQ(view.To(), w.window().Recorder().Store().Newest());
  view.ShowAll(kMidnight, kMidnight + 86'400'000);
  view.SetCursor(kMidnight + 12 * 3'600'000 + 5 * 60'000);  // PV2 is out

  const struct {
    int command;
    const char* name;
    const char* file;
    const char* title;
  } languages[] = {{cmd::kEnglish, "en", "Pel_Language_English.ini", "Trend"},
                   {cmd::kGerman, "de", "Pel_Language_German.ini", "Verlauf"},
                   {cmd::kChinese, "zh", "Pel_Language_SimpleChinese.ini", "趋势图"}};
  for (const auto& language : languages) {
    if (language.command != cmd::kEnglish && missing.contains(QString::fromLatin1(language.file)))
      continue;
    w.command(language.command);
    EXPECT_EQ(trend->windowTitle(), QString::fromUtf8(language.title));
    QApplication::processEvents();
    const QImage shot = trend->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_TRUE(shot.save(out.filePath(QStringLiteral("%1-trend.png").arg(language.name))));
    // Each of the three lines is drawn, in its own colour.
    const QImage chart = trend->Chart()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    for (size_t n = 0; n < 3; ++n) EXPECT_GT(Pixels(chart, TrendColour(n)), 200) << n;
  }
  w.command(cmd::kEnglish);
  if (!missing.isEmpty())
    GTEST_SKIP() << "some pictures not taken for want of " << missing.join(u' ').toStdString();
}

TEST(TrendWindow, KeysAndTheMouseZoomPanPauseAndFollow) {
  QTemporaryDir dir;
  Window w(dir.path());
  RefreshRecorder& recorder = w.window().Recorder();
  for (int64_t t = kMidnight; t < kMidnight + 3'600'000; t += kPeriod)
    recorder.Record(DayAt(t + 12 * 3'600'000), {t, kOffset});
  w.window().ShowTrend();
  TrendWindow* trend = w.window().Trend();
  TrendChartView* chart = trend->Chart();
  TrendView& view = chart->View();
  chart->setFocus();
  ASSERT_TRUE(view.Following());

  QTest::keyClick(chart, Qt::Key_Left);
  EXPECT_FALSE(view.Following());
  EXPECT_TRUE(trend->PauseButton()->isChecked()) << "panning pauses";
  EXPECT_EQ(view.To(), recorder.Store().Newest() - TrendView::kDefaultSpanMs / 5);
  // A new refresh does not move a paused view.
  const int64_t to = view.To();
  recorder.Record(DayAt(kMidnight), {recorder.Store().Newest() + kPeriod, kOffset});
  trend->OnRefresh();
  EXPECT_EQ(view.To(), to);
  QTest::keyClick(chart, Qt::Key_Home);
  EXPECT_EQ(view.From(), recorder.Store().Oldest()) << "Home shows the oldest refresh kept";
  EXPECT_TRUE(trend->PauseButton()->isChecked());
  QTest::keyClick(chart, Qt::Key_End);
  EXPECT_TRUE(view.Following());
  EXPECT_FALSE(trend->PauseButton()->isChecked());
  EXPECT_EQ(view.To(), recorder.Store().Newest());

  QTest::keyClick(chart, Qt::Key_Plus);
  EXPECT_EQ(view.Span(), TrendView::kDefaultSpanMs / 2);
  const QPoint middle = chart->rect().center();
  QWheelEvent wheel(middle, chart->mapToGlobal(middle), {}, {0, -240}, Qt::NoButton, {},
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(chart, &wheel);
  EXPECT_NEAR(static_cast<double>(view.Span()), TrendView::kDefaultSpanMs / 2 / 0.64, 1000);

  // The cursor follows the mouse over the lines; a drag pans.
  QTest::mouseMove(chart, middle);
  ASSERT_TRUE(view.Cursor());
  const ChartBox box =
      TrendPlotBox(chart->width(), chart->height(), chart->logicalDpiY(),
                   TrendUnits(*chart->Store(), chart->Series()).size(), chart->Series().size());
  const double share = double(middle.x() - box.left) / (box.right - box.left);
  EXPECT_NEAR(static_cast<double>(*view.Cursor()), view.From() + share * view.Span(),
              view.Span() / 100.0);
  const int64_t before = view.To();
  QTest::mousePress(chart, Qt::LeftButton, {}, middle);
  QMouseEvent drag(QEvent::MouseMove, QPointF(middle + QPoint(100, 0)),
                   chart->mapToGlobal(QPointF(middle + QPoint(100, 0))), Qt::NoButton,
                   Qt::LeftButton, {});
  QApplication::sendEvent(chart, &drag);
  QTest::mouseRelease(chart, Qt::LeftButton, {}, middle + QPoint(100, 0));
  EXPECT_LT(view.To(), before) << "dragging to the right shows earlier times";
  EXPECT_TRUE(trend->PauseButton()->isChecked());
  QTest::mouseClick(trend->PauseButton(), Qt::LeftButton);
  EXPECT_TRUE(view.Following());
}

// Counts the paints a widget gets.
struct PaintCount : QObject {
  int paints = 0;
  bool eventFilter(QObject*, QEvent* event) override {
    paints += event->type() == QEvent::Paint;
    return false;
  }
};

TEST(TrendWindow, AFollowingViewIsPaintedAsOftenAsItsPixelsMove) {
  QTemporaryDir dir;
  Window w(dir.path());
  RefreshRecorder& recorder = w.window().Recorder();
  FillDay(recorder);
  w.window().ShowTrend();
  TrendWindow* trend = w.window().Trend();
  TrendView& view = trend->Chart()->View();
  PaintCount count;
  trend->Chart()->installEventFilter(&count);
  auto paintsAfter = [&](int64_t laterMs) {
    recorder.Record(DayAt(kMidnight), {recorder.Store().Newest() + laterMs, kOffset});
    QApplication::processEvents();
    count.paints = 0;
    trend->OnRefresh();
    QApplication::processEvents();
    return count.paints;
  };
  ASSERT_TRUE(view.Following());
  // The last ten minutes move by more than a pixel at each refresh.
  EXPECT_EQ(paintsAfter(kPeriod), 1);
  EXPECT_EQ(paintsAfter(kPeriod), 1);
  // A day moves by a pixel in minutes: painted again after five seconds.
  view.Zoom(144, 0);
  ASSERT_EQ(view.Span(), 86'400'000);
  paintsAfter(kPeriod);
  int paints = 0;
  for (int i = 0; i < 10; ++i) paints += paintsAfter(kPeriod);
  EXPECT_GE(paints, 1);
  EXPECT_LE(paints, 2);
  // A paused view is not painted for refreshes at all.
  view.Pause();
  EXPECT_EQ(paintsAfter(60'000), 0);
}

TEST(TrendWindow, SavesThePictureAndThePdfAndShowsACsvLog) {
  QTemporaryDir dir;
  Window w(dir.path());
  FillDay(w.window().Recorder());
  w.window().ShowTrend();
  TrendWindow* trend = w.window().Trend();

  const QString png = dir.filePath(QStringLiteral("trend.png"));
  ASSERT_TRUE(trend->SavePng(png));
  const QImage picture(png);
  EXPECT_EQ(picture.size(), trend->Chart()->size());
  EXPECT_GT(Pixels(picture.convertToFormat(QImage::Format_RGB32), TrendColour(0)), 50);
  const QString pdf = dir.filePath(QStringLiteral("trend.pdf"));
  ASSERT_TRUE(trend->SavePdf(pdf));
  std::ifstream in(pdf.toStdString(), std::ios::binary);
  std::string head(5, '\0');
  in.read(head.data(), 5);
  EXPECT_EQ(head, "%PDF-");
  EXPECT_FALSE(trend->SavePng(dir.filePath(QStringLiteral("no/such/folder.png"))));

  // A log a site box wrote overnight, two quantities of it chosen.
  const std::string log = dir.filePath(QStringLiteral("night.csv")).toStdString();
  {
    CsvLogWriter writer;
    ASSERT_EQ(writer.Open(log, DeviceLogColumns()), CsvLogWriter::Opened::Created);
    for (int64_t t = kMidnight; t < kMidnight + 6 * 3'600'000; t += 5000)
      ASSERT_TRUE(writer.Write({t, kOffset}, LogRow(DayAt(t + 8 * 3'600'000))));
  }
  ASSERT_TRUE(trend->OpenLog(QString::fromStdString(log)));
  EXPECT_TRUE(trend->ShowsLog());
  EXPECT_EQ(trend->Chart()->Store()->Size(), 6u * 720);
  EXPECT_EQ(trend->Chart()->View().From(), kMidnight) << "the whole log is shown";
  EXPECT_TRUE(trend->windowTitle().endsWith(QStringLiteral("night.csv")));
  EXPECT_EQ(trend->List()->count(), static_cast<int>(quantity::kCount));
  trend->ShowLive();
  EXPECT_FALSE(trend->ShowsLog());
  EXPECT_EQ(trend->Chart()->Store(), &w.window().Recorder().Store());

  // A file that is not a log is refused with a word, and the view stays.
  std::ofstream(dir.filePath(QStringLiteral("notes.csv")).toStdString()) << "Name,Value\n";
  EXPECT_FALSE(trend->OpenLog(dir.filePath(QStringLiteral("notes.csv"))));
  ASSERT_FALSE(w.ui().messages.empty());
  EXPECT_NE(w.ui().messages.back().text.find("notes.csv"), std::string::npos);
  EXPECT_FALSE(trend->ShowsLog());
}

TEST(TrendWindow, TheWindowsLogTakesEveryRefreshUntilStopped) {
  QTemporaryDir dir;
  Window w(dir.path());
  auto& page = static_cast<DeviceInfoPage&>(*w.dlg().Page(page::kDeviceInfo));
  ASSERT_TRUE(page.onRefresh) << "the window hears the page's refreshes";
  QAction* item = w.menuAction(cmd::kCsvLog);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->text(), QStringLiteral("Log to CSV..."));

  const QString path = dir.filePath(QStringLiteral("log.csv"));
  ASSERT_TRUE(w.window().StartCsvLog(path));
  EXPECT_EQ(w.menuAction(cmd::kCsvLog)->text(), QStringLiteral("Stop the CSV log"));
  QuantityValues values = DayAt(kMidnight + 12 * 3'600'000);
  values.Clear(QuantityBlock::PvEnergies);
  page.onRefresh(values);
  page.onRefresh(values);
  EXPECT_EQ(w.window().Recorder().Store().Size(), 2u);
  w.command(cmd::kCsvLog);  // stops it
  EXPECT_EQ(w.menuAction(cmd::kCsvLog)->text(), QStringLiteral("Log to CSV..."));
  page.onRefresh(values);
  const auto content = ReadCsvLog(path.toStdString());
  ASSERT_EQ(content.result, CsvLogContent::Result::Ok);
  EXPECT_EQ(content.store->Size(), 2u);
  EXPECT_EQ(w.window().Recorder().Store().Size(), 3u) << "the trend keeps every refresh";

  // A log of other columns is refused with a word and nothing is written.
  std::ofstream(dir.filePath(QStringLiteral("other.csv")).toStdString()) << "Time,Other (V)\r\n";
  EXPECT_FALSE(w.window().StartCsvLog(dir.filePath(QStringLiteral("other.csv"))));
  ASSERT_FALSE(w.ui().messages.empty());
  EXPECT_NE(w.ui().messages.back().text.find("other columns"), std::string::npos);
  EXPECT_FALSE(w.window().Recorder().Log().IsOpen());
}

// A log as the command line writes it (pellator-cli info --follow --csv), by
// hand: CR LF, the offset with each time, empty fields where the energy block
// was not read, and the clock changed to winter time in the night.
constexpr const char* kCommandLineLog =
    "Time,AC power (W),AC apparent power (VA),Voltage R (V),Voltage S (V),Voltage T (V),"
    "Current R (A),Current S (A),Current T (A),PV1 voltage (V),PV2 voltage (V),PV1 power (W),"
    "PV2 power (W),AC energy today (kWh),AC energy total (kWh),PV1 energy today (kWh),"
    "PV2 energy today (kWh),PV1 energy total (kWh),PV2 energy total (kWh),State\r\n"
    "2025-10-26T02:59:59.010+02:00,3904,3990,230,229,231,15.7,1.4,100.0,350,341,3000,1000,"
    "42.1,18733.4,32.3,10.8,10000.0,10000.1,1\r\n"
    "2025-10-26T02:00:00.000+01:00,3910,3990,231,229,231,15.7,1.4,100.0,350,341,3000,1000,"
    ",,,,,,1\r\n"
    "2025-10-26T02:00:00.990+01:00,0,0,232,229,231,0.0,0.0,0.0,0,0,0,0,"
    "42.2,18733.5,32.3,10.9,10000.0,10000.2,3\r\n";

TEST(TrendWindow, ShowsALogTheCommandLineWrote) {
  QTemporaryDir dir;
  Window w(dir.path());
  w.window().ShowTrend();
  TrendWindow* trend = w.window().Trend();
  const QString path = dir.filePath(QStringLiteral("site box.csv"));
  std::ofstream(path.toStdString(), std::ios::binary) << kCommandLineLog;
  ASSERT_TRUE(trend->OpenLog(path)) << (w.ui().messages.empty() ? "" : w.ui().messages.back().text);
  const TrendStore& store = *trend->Chart()->Store();
  ASSERT_EQ(store.Size(), 3u);
  // 00:59:59.010 UTC, then 990 ms later in winter time, an hour earlier on the clock.
  EXPECT_EQ(store.TimeAt(0), 1761440399010);
  EXPECT_EQ(store.TimeAt(1) - store.TimeAt(0), 990);
  EXPECT_EQ(store.ValueAt(quantity::kAcPower, 1), 3910);
  EXPECT_EQ(store.ValueAt(quantity::kCurrentR, 0), 15.7);
  EXPECT_TRUE(std::isnan(store.ValueAt(quantity::kAcEnergyTotal, 1))) << "not read then";
  EXPECT_EQ(store.ValueAt(quantity::kAcEnergyTotal, 2), 18733.5);
  // Shown the same way as the page's values: the quantities by their names,
  // the chosen ones drawn, the cursor reading with the page's decimals.
  EXPECT_EQ(trend->List()->item(quantity::kCurrentR)->text(), QStringLiteral("Current R (A)"));
  trend->Choose({"AC power", "Current R"});
  trend->Chart()->View().SetCursor(store.TimeAt(0) + 500);
  QApplication::processEvents();
  const QImage chart = trend->Chart()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  EXPECT_GT(Pixels(chart, TrendColour(0)), 20);
  EXPECT_GT(Pixels(chart, TrendColour(1)), 20);
}

TEST(TrendWindow, TheLogIsOfferedInTheDocumentsFolder) {
  QTemporaryDir dir;
  Window w(dir.path());
  const std::string documents = w.dlg().Locations().documentsDir;
  ASSERT_FALSE(documents.empty());
  const QFileInfo suggested(w.window().CsvLogSuggestion());
  EXPECT_EQ(suggested.absolutePath(),
            QFileInfo(QString::fromStdString(documents)).absoluteFilePath());
  EXPECT_EQ(suggested.suffix(), QStringLiteral("csv"));
  EXPECT_EQ(SuggestedFile(QStringLiteral("/data"), QStringLiteral("trend"), QStringLiteral("png"),
                          QDateTime(QDate(2025, 6, 21), QTime(14, 5, 9))),
            QStringLiteral("/data/trend-20250621-140509.png"));
  EXPECT_EQ(WithSuffix(QStringLiteral("/data/site"), QStringLiteral("csv")),
            QStringLiteral("/data/site.csv"));
  EXPECT_EQ(WithSuffix(QStringLiteral("/data/site.log"), QStringLiteral("csv")),
            QStringLiteral("/data/site.log"));
}

TEST(TrendWindow, AFailedWriteIsToldAndStopsTheLog) {
#ifdef _WIN32
  GTEST_SKIP() << test::kDiskFullNeedsPosix;
#else
  QTemporaryDir dir;
  Window w(dir.path());
  auto& page = static_cast<DeviceInfoPage&>(*w.dlg().Page(page::kDeviceInfo));
  const QString path = dir.filePath(QStringLiteral("log.csv"));
  ASSERT_TRUE(w.window().StartCsvLog(path));
  const QuantityValues values = DayAt(kMidnight + 12 * 3'600'000);
  page.onRefresh(values);
  const auto whole = QFileInfo(path).size();
  const size_t told = w.ui().messages.size();
  {
    test::DiskFull full(static_cast<size_t>(whole) + 20);  // a part of the next row fits
    page.onRefresh(values);
  }
  EXPECT_FALSE(w.window().Recorder().Log().IsOpen()) << "the log stops at once";
  QApplication::processEvents();  // the word comes once the tick is over
  ASSERT_EQ(w.ui().messages.size(), told + 1);
  EXPECT_NE(w.ui().messages.back().text.find("log.csv"), std::string::npos);
  EXPECT_EQ(w.menuAction(cmd::kCsvLog)->text(), QStringLiteral("Log to CSV..."));
  page.onRefresh(values);
  EXPECT_EQ(w.ui().messages.size(), told + 1) << "told once";
  EXPECT_EQ(QFileInfo(path).size(), whole) << "the cut row is taken back";
  const auto content = ReadCsvLog(path.toStdString());
  ASSERT_EQ(content.result, CsvLogContent::Result::Ok);
  EXPECT_EQ(content.store->Size(), 1u);
  EXPECT_EQ(w.window().Recorder().Store().Size(), 3u) << "the trend goes on";
#endif
}

}  // namespace
}  // namespace pel::test
