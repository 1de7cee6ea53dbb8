// Figures for the window (a program that prints them, not a test), each
// against a bare Qt Widgets window measured the same way in the same run:
//
//  window_bench poll pellator|monitor|monitor-full|bare PORT SECONDS [PERIOD_MS]
//    One process polls the Device Info page on PORT (pellator; monitor: with
//    the line monitor open and following every new line, its ring filling
//    from empty; monitor-full: the same with the ring full from the start, so
//    that each new frame pushes the oldest out) or shows a bare
//    window that does nothing (bare) for SECONDS after a warm-up, and prints
//    the UI thread's own CPU time and wake-ups from the scheduler's figures
//    for the thread, per poll period.
//  window_bench poll trend PORT SECONDS [PERIOD_MS]
//    As pellator, with the trend window open on three quantities and a CSV
//    log of every refresh running.
//  window_bench poll trend-day PORT SECONDS [PERIOD_MS]
//    As trend, with a day of refreshes already kept and the whole last day
//    in view while it follows: every refresh paints a day.
//  window_bench redraw [REPEATS]
//    Paints the trend chart of a day of three quantities at a refresh every
//    495 ms, whole day in view, REPEATS times into a picture of the window's
//    chart size, and the main window as often, and prints the time of each.
//  window_bench startup [REPEATS]
//    Starts itself REPEATS times as the program's window and as the bare
//    window, alternately, and prints the time from the start of the process
//    to the first painted window: each run, min and median, and the ratio.
//    The program runs in a directory of its own made before the first run,
//    holding its language file and, after that run, its configuration.
//
// Run it on the offscreen platform (QT_QPA_PLATFORM=offscreen) so that it
// needs no display; bench/run.sh runs both and prints the table.

#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "Artwork.h"
#include "MainWindow.h"
#include "PellatorApp.h"
#include "TrendChartView.h"
#include "TrendWindow.h"
#include "app/RefreshRecorder.h"
#include "shell/MainDlg.h"
#include "trend/WallTime.h"
#include "ui/MainWindowTemplate.h"

extern char** environ;

namespace {

uint64_t MonotonicNs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<uint64_t>(t.tv_sec) * 1000000000u + static_cast<uint64_t>(t.tv_nsec);
}

// The calling thread's time on a processor and its number of runs (each one
// a wake-up), as the scheduler counts them for this thread alone.
struct ThreadCpu {
  uint64_t runNs = 0;
  uint64_t runs = 0;
};

ThreadCpu ReadThreadCpu() {
  const long tid = ::syscall(SYS_gettid);
  std::ifstream in("/proc/self/task/" + std::to_string(tid) + "/schedstat");
  ThreadCpu cpu;
  uint64_t waitNs = 0;
  in >> cpu.runNs >> waitNs >> cpu.runs;
  return cpu;
}

// The bare peer: a window with a caption and a few labels, nothing more.
class BareWindow : public QWidget {
 public:
  BareWindow() {
    auto* layout = new QVBoxLayout(this);
    for (const char* text : {"Serial number:", "AC power:", "Energy today:"})
      layout->addWidget(new QLabel(QString::fromLatin1(text), this));
    setWindowTitle(QStringLiteral("bare"));
  }
};

// A program directory with the English language file, so that start-up
// shows no message about a missing one. `binDir` holds the built programs.
bool PrepareProgramDir(const QString& binDir, const QTemporaryDir& dir) {
  const QString from = QDir(binDir).filePath(QStringLiteral("Pel_Language_English.ini"));
  return QFile::copy(from, QDir(dir.path()).filePath(QStringLiteral("Pel_Language_English.ini")));
}

void InitLikeTheProgram() {
  QApplication::setApplicationName(QStringLiteral("Pellator"));
  std::setlocale(LC_NUMERIC, "C");
  pel::InitArtwork();
}

// A day of three quantities at a refresh every `stepMs`, ending at `endMs`.
void FillDay(pel::RefreshRecorder& recorder, int64_t endMs, int64_t stepMs) {
  const int64_t start = endMs - 86'400'000;
  for (int64_t t = start; t < endMs; t += stepMs) {
    pel::QuantityValues v;
    const double sun = std::max(0.0, std::sin((t - start) / 86'400'000.0 * 2 * M_PI - M_PI / 2));
    v.Set(pel::quantity::kAcPower, std::floor(4000 * sun + (t / stepMs) % 17));
    v.Set(pel::quantity::kVoltageR, 229 + (t / stepMs) % 5);
    v.Set(pel::quantity::kPv1Power, std::floor(2100 * sun));
    recorder.Record(v, {t, 120});
  }
}

int Poll(int argc, char** argv) {
  if (argc < 5) return 2;
  const std::string kind = argv[2];
  const std::string port = argv[3];
  const int seconds = std::atoi(argv[4]);
  const int period = argc > 5 ? std::atoi(argv[5]) : 495;
  QApplication app(argc, argv);
  InitLikeTheProgram();
  QTemporaryDir dir;
  std::unique_ptr<pel::PellatorApp> pellator;
  BareWindow bare;
  const bool trend = kind == "trend" || kind == "trend-day";
  if (kind == "pellator" || kind == "monitor" || kind == "monitor-full" || trend) {
    PrepareProgramDir(QCoreApplication::applicationDirPath(), dir);
    pellator = std::make_unique<pel::PellatorApp>(dir.path().toStdString(), pel::UiMode::Recording);
    pellator->Start();
    pel::MainDlg& dlg = pellator->Dlg();
    dlg.dlg.SetText(pel::id::kComName, port);
    dlg.dlg.SetText(pel::id::kSciTime, std::to_string(period));
    if (kind == "monitor-full") {
      // Frames of a Device Info run, as many as the ring holds.
      const std::vector<uint8_t> request = {0x01, 0x04, 0x00, 0x00, 0x00, 0x2D, 0x31, 0xD7};
      std::vector<uint8_t> answer(95, 0x00);
      answer[0] = 0x01;
      answer[1] = 0x04;
      answer[2] = 90;
      pel::LineInstruments& instruments = pellator->Instruments();
      const size_t capacity = instruments.Ring().Capacity();
      for (size_t k = 0; k < capacity; ++k) {
        const auto& frame = k % 2 == 0 ? request : answer;
        instruments.OnFrame(k % 2 == 0 ? pel::FrameDirection::Sent : pel::FrameDirection::Received,
                            frame.data(), frame.size(), pel::FrameObserver::Clock::now());
      }
      if (instruments.Ring().Size() != capacity) {
        std::fprintf(stderr, "window_bench: the ring took %zu of %zu frames\n",
                     instruments.Ring().Size(), capacity);
        return 1;
      }
    }
    dlg.OnStartStop();
    if (kind == "monitor" || kind == "monitor-full") pellator->Window().ShowMonitor();
    if (trend) {
      // The refresh of the page comes every second tick.
      if (kind == "trend-day")
        FillDay(pellator->Window().Recorder(), pel::WallTimeNow().unixMs - 2 * period, 2 * period);
      pellator->Window().ShowTrend();
      if (kind == "trend-day")
        pellator->Window().Trend()->Chart()->View().Zoom(
            86'400'000.0 / pel::TrendView::kDefaultSpanMs, 0);
      pellator->Window().Trend()->Choose({"AC power", "Voltage R", "PV1 power"});
      if (!pellator->Window().StartCsvLog(QDir(dir.path()).filePath(QStringLiteral("log.csv")))) {
        std::fprintf(stderr, "window_bench: the log did not start\n");
        return 1;
      }
    }
    if (!pellator->Port().IsOpen()) {
      std::fprintf(stderr, "window_bench: cannot open %s\n", port.c_str());
      return 1;
    }
  } else {
    bare.show();
  }
  ThreadCpu start;
  uint64_t startNs = 0;
  // A few seconds to get past start-up and the identity blocks.
  QTimer::singleShot(3000, [&] {
    start = ReadThreadCpu();
    startNs = MonotonicNs();
  });
  QTimer::singleShot(3000 + seconds * 1000, [&] { QApplication::quit(); });
  QApplication::exec();
  const ThreadCpu end = ReadThreadCpu();
  const double elapsedMs = static_cast<double>(MonotonicNs() - startNs) / 1e6;
  const double ticks = elapsedMs / period;
  const double cpuMs = static_cast<double>(end.runNs - start.runNs) / 1e6;
  // The run must have shown values: a serial number arrives with the first blocks.
  const std::string serial = pellator ? pellator->Dlg().dlg.Text(1210) : "-";
  std::printf(
      "%s ticks %.1f cpu_ms_per_tick %.4f wakeups_per_tick %.2f core_percent %.4f serial %s\n",
      kind.c_str(), ticks, cpuMs / ticks, static_cast<double>(end.runs - start.runs) / ticks,
      cpuMs / elapsedMs * 100, serial.empty() ? "<none>" : serial.c_str());
  if (pellator) pellator->Dlg().OnStartStop();
  if (trend && pellator->Window().Recorder().Log().RowsWritten() == 0) {
    std::fprintf(stderr, "window_bench: the log took no row\n");
    return 1;
  }
  return serial.empty() ? 1 : 0;
}

// A day of three quantities drawn whole, against painting the main window.
int Redraw(int argc, char** argv) {
  const int repeats = argc > 2 ? std::atoi(argv[2]) : 20;
  QApplication app(argc, argv);
  InitLikeTheProgram();
  QTemporaryDir dir;
  PrepareProgramDir(QCoreApplication::applicationDirPath(), dir);
  pel::PellatorApp pellator(dir.path().toStdString(), pel::UiMode::Recording);
  pellator.Start();
  pel::RefreshRecorder& recorder = pellator.Window().Recorder();
  const int64_t start = 1750456800000;
  FillDay(recorder, start + 86'400'000, 495);
  pel::TrendWindow* trend = pellator.Window().Trend();
  trend->Choose({"AC power", "Voltage R", "PV1 power"});
  trend->show();
  QApplication::processEvents();
  pel::TrendChartView* chart = trend->Chart();
  chart->View().ShowAll(start, start + 86'400'000);
  QImage image(chart->size(), QImage::Format_RGB32);
  std::vector<double> chartMs, windowMs;
  for (int r = 0; r < repeats; ++r) {
    uint64_t t0 = MonotonicNs();
    {
      QPainter painter(&image);
      chart->Render(painter, image.size());
    }
    chartMs.push_back((MonotonicNs() - t0) / 1e6);
    t0 = MonotonicNs();
    const QPixmap shot = pellator.Window().grab();
    windowMs.push_back((MonotonicNs() - t0) / 1e6);
  }
  std::sort(chartMs.begin(), chartMs.end());
  std::sort(windowMs.begin(), windowMs.end());
  std::printf(
      "redraw refreshes %zu size %dx%d chart_min_ms %.2f chart_median_ms %.2f "
      "window_min_ms %.2f window_median_ms %.2f\n",
      recorder.Store().Size(), image.width(), image.height(), chartMs.front(),
      chartMs[chartMs.size() / 2], windowMs.front(), windowMs[windowMs.size() / 2]);
  // A drawing without the lines measured nothing.
  int coloured = 0;
  const pel::Rgb first = pel::TrendColour(0);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      coloured += image.pixel(x, y) == qRgb(first.r, first.g, first.b);
  if (recorder.Store().Size() < 170'000 || coloured < 100) {
    std::fprintf(stderr, "window_bench: the chart drew no day\n");
    return 1;
  }
  return 0;
}

// Prints the moment the first paint of the window is over, then ends at once.
class FirstPaint : public QObject {
 public:
  explicit FirstPaint(QWidget* window) : window_(window) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && !seen_ && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == window_) {
      seen_ = true;
      // The paint of the whole window runs in this turn of the event loop;
      // the next turn comes after it.
      QTimer::singleShot(0, [] {
        std::printf("%llu\n", static_cast<unsigned long long>(MonotonicNs()));
        std::fflush(stdout);
        std::_Exit(0);
      });
    }
    return false;
  }

 private:
  QWidget* window_;
  bool seen_ = false;
};

// argv: startup-child pellator PROGRAM_DIR, or startup-child bare.
int StartupChild(int argc, char** argv) {
  const std::string kind = argv[2];
  if (kind == "pellator" && argc < 4) return 2;
  QApplication app(argc, argv);
  if (kind == "pellator") {
    InitLikeTheProgram();
    pel::PellatorApp pellator(argv[3], pel::UiMode::Recording);
    FirstPaint watch(&pellator.Window());
    app.installEventFilter(&watch);
    pellator.Start();
    return QApplication::exec();
  }
  BareWindow bare;
  FirstPaint watch(&bare);
  app.installEventFilter(&watch);
  bare.show();
  return QApplication::exec();
}

double StartOnce(const char* self, const char* kind, const std::string& programDir) {
  int out[2];
  if (::pipe(out) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  char* args[] = {const_cast<char*>(self), const_cast<char*>("startup-child"),
                  const_cast<char*>(kind), const_cast<char*>(programDir.c_str()), nullptr};
  pid_t pid = 0;
  const uint64_t started = MonotonicNs();
  const int rc = posix_spawn(&pid, self, &actions, nullptr, args, environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  if (rc != 0) {
    ::close(out[0]);
    return -1;
  }
  std::string text;
  char buf[64];
  ssize_t n = 0;
  while ((n = ::read(out[0], buf, sizeof buf)) > 0) text.append(buf, static_cast<size_t>(n));
  ::close(out[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  const uint64_t painted = std::strtoull(text.c_str(), nullptr, 10);
  if (painted <= started) return -1;
  return static_cast<double>(painted - started) / 1e6;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

int Startup(int argc, char** argv) {
  const int repeats = argc > 2 ? std::max(1, std::atoi(argv[2])) : 15;
  const char* self = "/proc/self/exe";
  char path[4096];
  const ssize_t len = ::readlink(self, path, sizeof path - 1);
  if (len > 0) {
    path[len] = 0;
    self = path;
  }
  // The program's own directory, made before anything is timed. The first,
  // unmeasured run writes its configuration there, so the timed runs start
  // as the tool usually does: with its settings saved by an earlier run.
  QTemporaryDir programDir;
  if (!programDir.isValid() ||
      !PrepareProgramDir(QFileInfo(QString::fromLocal8Bit(self)).absolutePath(), programDir)) {
    std::fprintf(stderr, "window_bench: cannot prepare a program directory\n");
    return 1;
  }
  const std::string dir = programDir.path().toStdString();
  // One run of each first, unmeasured: the files are then in the page cache.
  StartOnce(self, "pellator", dir);
  StartOnce(self, "bare", dir);
  std::vector<double> tool, bare;
  for (int i = 0; i < repeats; ++i) {
    const double t = StartOnce(self, "pellator", dir);
    const double b = StartOnce(self, "bare", dir);
    if (t < 0 || b < 0) {
      std::fprintf(stderr, "window_bench: a start failed\n");
      return 1;
    }
    tool.push_back(t);
    bare.push_back(b);
    std::printf("startup run %d pellator_ms %.2f bare_ms %.2f ratio %.3f\n", i + 1, t, b, t / b);
  }
  // The ratios of the minimums and of the medians: a ratio per pair would
  // mostly show what else the machine was doing at that moment.
  const double toolMin = *std::min_element(tool.begin(), tool.end());
  const double bareMin = *std::min_element(bare.begin(), bare.end());
  std::printf(
      "startup pellator_ms min %.2f median %.2f bare_ms min %.2f median %.2f "
      "ratio min %.3f median %.3f\n",
      toolMin, Median(tool), bareMin, Median(bare), toolMin / bareMin, Median(tool) / Median(bare));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "poll") return Poll(argc, argv);
  if (mode == "startup") return Startup(argc, argv);
  if (mode == "redraw") return Redraw(argc, argv);
  if (mode == "startup-child" && argc > 2) return StartupChild(argc, argv);
  std::fprintf(
      stderr,
      "usage: window_bench poll pellator|monitor|monitor-full|trend|trend-day|bare PORT SECONDS "
      "[PERIOD_MS]\n"
      "       window_bench redraw [REPEATS]\n"
      "       window_bench startup [REPEATS]\n");
  return 2;
}
