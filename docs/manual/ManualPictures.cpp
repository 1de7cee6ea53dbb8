// Takes the manual's pictures of the window at every build, so that none can
// show a window older than the program beside it: the real window on the
// offscreen platform, its pages run against the simulated inverter on a
// pseudo-terminal, clicked and typed into as a user does; the record form,
// the printed record and the self-test certificate drawn as they are printed;
// and the service edition's Read CMD and Net Set pages, a service desk and a
// site joined over loopback.
//
//   pellator-manual-pictures OUTPUT_DIR
//
// The language files are taken from beside this program (the build's bin/).

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>

#include "DialogSurface.h"
#include "FormWindow.h"
#include "MainWindow.h"
#include "PellatorApp.h"
#include "Pty.h"
#include "QtPainterSurface.h"
#include "SimOnPty.h"
#include "TrendChartView.h"
#include "TrendWindow.h"
#include "app/RefreshRecorder.h"
#include "gridform/FormTemplate.h"
#include "gridform/PrintForm.h"
#include "pages/AutoTestCertificate.h"
#include "pages/AutoTestPage.h"
#include "pages/DeviceQuantities.h"
#include "shell/Edition.h"
#include "shell/MainDlg.h"

namespace {

using namespace pel;
using test::Pty;

constexpr int kWaitMs = 30000;
// The pages and forms are drawn at a screen's resolution; the printed pages
// at one that keeps their small print readable in the manual.
constexpr int kPrintDpi = 110;

const char* const kLanguageFiles[] = {"Pel_Language_English.ini", "Pel_Language_German.ini",
                                      "Pel_Language_Italian.ini", "Pel_Language_SimpleChinese.ini"};

class Pictures {
 public:
  explicit Pictures(const QDir& out) : out_(out) {}

  void Save(const QImage& image, const char* name) {
    if (image.isNull() || !image.save(out_.filePath(QString::fromLatin1(name)))) Fail(name);
  }
  void Save(QWidget* widget, const char* name) {
    if (!widget) return Fail(name);
    QApplication::processEvents();
    Save(widget->grab().toImage(), name);
  }
  // The main window once its status bar counts what the run has sent.
  void Save(MainWindow& window, const char* name) {
    auto* counters = window.statusBar()->findChild<QLabel*>(QStringLiteral("runCounters"));
    if (!counters || !Wait([&] { return counters->text() == window.CountersText(); }, name)) return;
    Save(static_cast<QWidget*>(&window), name);
  }
  void Fail(const char* what) {
    std::fprintf(stderr, "pellator-manual-pictures: no picture: %s\n", what);
    failed_ = true;
  }
  bool Wait(const std::function<bool()>& done, const char* what) {
    if (QTest::qWaitFor(done, kWaitMs)) return true;
    Fail(what);
    return false;
  }
  bool failed() const { return failed_; }

 private:
  QDir out_;
  bool failed_ = false;
};

// A program directory of its own, with the language files a user gets.
std::unique_ptr<QTemporaryDir> ProgramDir() {
  auto dir = std::make_unique<QTemporaryDir>();
  const QDir bin(QCoreApplication::applicationDirPath());
  for (const char* name : kLanguageFiles)
    QFile::copy(bin.filePath(QString::fromLatin1(name)),
                QDir(dir->path()).filePath(QString::fromLatin1(name)));
  return dir;
}

class Window {
 public:
  Window(const QString& programDir, const PageTable* pages = nullptr)
      : app(std::make_unique<PellatorApp>(programDir.toStdString(), UiMode::Recording)) {
    if (pages) app->Dlg().pageEnabled = pages;
    app->Start();
    QApplication::processEvents();
  }
  MainDlg& dlg() { return app->Dlg(); }
  MainWindow& window() { return app->Window(); }
  QWidget* widget(int id) { return app->Window().Surface()->Widget(id); }
  template <class W>
  W* as(int id) {
    return qobject_cast<W*>(widget(id));
  }
  QString text(int id) {
    if (auto* l = as<QLabel>(id)) return l->text();
    if (auto* b = as<QAbstractButton>(id)) return b->text();
    return {};
  }
  void Type(QLineEdit* edit, const QString& text) {
    if (!edit) return;
    edit->selectAll();
    QTest::keyClicks(edit, text);
  }
  void Click(int id) {
    if (auto* b = as<QAbstractButton>(id)) QTest::mouseClick(b, Qt::LeftButton);
    QApplication::processEvents();
  }
  void ShowPage(int page) {
    auto* tabs = as<QTabBar>(1025);
    for (int tab = 0; tabs && tab < tabs->count(); ++tab)
      if (dlg().PageOfTab[static_cast<size_t>(tab)] == page)
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(tab).center());
    QApplication::processEvents();
  }
  // The port of the simulated inverter and the shortest period.
  void JoinTo(const Pty& pty) {
    Type(as<QComboBox>(1004)->lineEdit(), QString::fromStdString(pty.path()));
    Type(as<QLineEdit>(1231), QStringLiteral("150"));
  }
  void Command(int command) {
    QMenuBar* bar = app->Window().menuBar();
    for (QAction* top : bar->actions())
      if (top->menu())
        for (QAction* a : top->menu()->actions())
          if (a->data().toInt() == command) a->trigger();
    QApplication::processEvents();
  }
  bool Idle() { return dlg().cycle.PollStep == 0; }

  std::unique_ptr<PellatorApp> app;
};

// A page drawn as a printer draws it, on white paper.
QImage PrintedPage(const std::function<bool(Surface&)>& draw) {
  QImage page(static_cast<int>(210 * kPrintDpi / 25.4), static_cast<int>(297 * kPrintDpi / 25.4),
              QImage::Format_RGB32);
  page.setDotsPerMeterX(static_cast<int>(kPrintDpi / 0.0254));
  page.setDotsPerMeterY(static_cast<int>(kPrintDpi / 0.0254));
  page.fill(Qt::white);
  QPainter painter(&page);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  QtPainterSurface surface(painter);
  if (!draw(surface)) return {};
  painter.end();
  // The paper below the last line is left out, with a margin as at the top.
  int last = page.height() - 1;
  auto blank = [&page](int y) {
    const auto* row = reinterpret_cast<const QRgb*>(page.constScanLine(y));
    return std::all_of(row, row + page.width(), [](QRgb p) { return p == qRgb(255, 255, 255); });
  };
  while (last > 0 && blank(last)) --last;
  const int margin = kPrintDpi / 2;
  return page.copy(0, 0, page.width(), std::min(page.height(), last + margin));
}

// A sunny day of refreshes: the power rises and falls with the sun, PV2
// drops out at noon for ten minutes, the grid voltage rises with the feed-in.
constexpr int64_t kDayStart = 1750456800000;  // 2025-06-21 00:00, two hours ahead of UTC
constexpr int kDayOffsetMinutes = 120;
constexpr int64_t kRefreshMs = 990;  // every second tick of 495 ms
constexpr int64_t kDayMs = 86'400'000;

QuantityValues DayAt(int64_t ms) {
  namespace q = quantity;
  const double hour = static_cast<double>(ms - kDayStart) / 3'600'000.0;
  const double sun = std::max(0.0, std::sin((hour - 6) / 14 * M_PI));
  const bool pv2Out = hour >= 12 && hour < 12 + 1.0 / 6;
  QuantityValues v;
  v.Set(q::kPv1Power, std::floor(2200 * sun));
  v.Set(q::kPv2Power, pv2Out ? 0 : std::floor(1800 * sun));
  v.Set(q::kAcPower, std::floor((v.value[q::kPv1Power] + v.value[q::kPv2Power]) * 0.976));
  v.Set(q::kVoltageR, 229 + std::floor(5 * sun) + static_cast<double>(ms / 1000 % 3));
  v.Set(q::kState, sun > 0 ? 1 : 0);
  return v;
}

// In a window of its own: a store that holds newer refreshes takes no older ones.
void TrendPicture(Pictures& pictures) {
  const auto dir = ProgramDir();
  Window w(dir->path());
  RefreshRecorder& recorder = w.window().Recorder();
  for (int64_t t = kDayStart; t < kDayStart + kDayMs; t += kRefreshMs)
    recorder.Record(DayAt(t), {t, kDayOffsetMinutes});
  w.window().ShowTrend();
  TrendWindow* trend = w.window().Trend();
  if (!trend) return pictures.Fail("trend.png");
  trend->Choose({"AC power", "PV2 power", "Voltage R"});
  TrendView& view = trend->Chart()->View();
  view.ShowAll(kDayStart, kDayStart + kDayMs);
  view.SetCursor(kDayStart + 12 * 3'600'000 + 5 * 60'000);  // PV2 is out
  trend->Chart()->update();
  pictures.Save(static_cast<QWidget*>(trend), "trend.png");
  trend->close();
}

void MainWindowPictures(Pictures& pictures) {
  Pty pty;
  if (!pty.ok()) return pictures.Fail("a pseudo-terminal for the simulated inverter");
  test::SimOnPty inverter(pty);
  inverter.sim.selfTest().options.testingReads = 1;  // a whole self-test in a few seconds
  const auto dir = ProgramDir();
  Window w(dir->path());

  // Device Info while it runs: values and counters as a healthy line shows them.
  w.JoinTo(pty);
  w.Click(id::kStartStop);
  if (pictures.Wait(
          [&] {
            return w.app->Instruments().Counts().Accepted() >= 8 && !w.text(1210).isEmpty() &&
                   !w.text(1017).isEmpty();
          },
          "Device Info running"))
    pictures.Save(w.window(), "en-page1-running.png");
  w.Click(id::kStartStop);
  pictures.Wait([&] { return w.Idle(); }, "Device Info stopped");

  const struct {
    int page;
    const char* file;
  } idle[] = {{page::kGridCmd, "en-page3.png"},
              {page::kParameter, "en-page4.png"},
              {page::kAutoTest, "en-page5.png"},
              {page::kFwUpdate, "en-page6.png"},
              {page::kProductSet, "en-page7.png"}};
  for (const auto& p : idle) {
    w.ShowPage(p.page);
    if (w.dlg().run.CurrentPage != p.page) pictures.Fail(p.file);
    pictures.Save(w.window(), p.file);
  }

  // A self-test run to its end, and its certificate.
  w.ShowPage(page::kAutoTest);
  w.Click(id::kStartStop);
  if (pictures.Wait([&] { return w.Idle() && w.text(1013) == QStringLiteral("Auto Test Passed"); },
                    "Auto Test passed")) {
    pictures.Save(w.window(), "en-page5-passed.png");
    const auto* page = static_cast<const AutoTestPage*>(w.dlg().Page(page::kAutoTest));
    pictures.Save(PrintedPage([&](Surface& s) {
                    return DrawAutoTestCertificate(s, w.dlg().texts, page->LastRun());
                  }),
                  "certificate-en.png");
  }

  w.Command(cmd::kAbout);
  QWidget* about = w.app->Ui().LastDialog();
  pictures.Save(about, "en-about.png");
  if (about) about->close();

  // The record form in both modes, read from the inverter, and the record printed.
  const struct {
    int command;
    const char* window;
    const char* printed;
  } forms[] = {{cmd::kFormVde, "form-vde.png", nullptr},
               {cmd::kFormCei, "form-cei.png", "record-cei-en.png"}};
  for (const auto& f : forms) {
    w.app->Ui().messages.clear();
    w.Command(f.command);
    auto* form = qobject_cast<FormWindow*>(w.app->Ui().LastDialog());
    if (!form) {
      pictures.Fail(f.window);
      continue;
    }
    LayoutDlg& record = form->Form();
    if (auto* read = qobject_cast<QAbstractButton*>(form->Surface()->Widget(formid::kRead)))
      QTest::mouseClick(read, Qt::LeftButton);
    if (pictures.Wait([&] { return !record.Ticking(); }, f.window) &&
        record.Outcome().run == FormRun::Succeeded) {
      QApplication::processEvents();
      pictures.Save(form, f.window);
      if (f.printed) {
        record.ReadForm();
        const PrintSource source{record.data, record.texts(), record.Mode(),
                                 EditionTable[0].Company};
        pictures.Save(PrintedPage([&](Surface& s) { return PrintForm(s, source); }), f.printed);
      }
    } else {
      pictures.Fail(f.window);
    }
    record.OnClose();
    form->close();
    QApplication::processEvents();
  }
}

void ServiceEditionPictures(Pictures& pictures) {
  Pty pty;
  if (!pty.ok()) return pictures.Fail("a pseudo-terminal for the simulated inverter");
  test::SimOnPty inverter(pty);
  const auto deskDir = ProgramDir();
  const auto siteDir = ProgramDir();
  Window desk(deskDir->path(), &ServicePageEnabled);
  Window site(siteDir->path(), &ServicePageEnabled);

  // Read CMD: the grid settings read back in one go.
  site.JoinTo(pty);
  site.ShowPage(page::kReadCmd);
  site.Click(id::kStartStop);
  if (pictures.Wait([&] { return site.Idle() && !site.text(1019).isEmpty(); }, "Read CMD"))
    pictures.Save(site.window(), "service-readcmd.png");

  // Net Set: the desk listens, the site connects and logs in.
  auto connect = [](Window& w, const QString& address, const QString& port) {
    w.ShowPage(page::kNetSet);
    w.Type(w.as<QLineEdit>(id::kSecondText), address);
    w.Type(w.as<QLineEdit>(id::kValueText), port);
    w.Type(w.as<QLineEdit>(id::kNumberField), QStringLiteral("4711"));
    w.Click(id::kPageButton);
  };
  QString port;
  for (int p = 7701; p < 7800 && desk.dlg().run.RemoteMode != 2; ++p) {
    desk.app->Ui().messages.clear();
    port = QString::number(p);
    connect(desk, QStringLiteral("ss"), port);
  }
  if (desk.dlg().run.RemoteMode != 2) return pictures.Fail("a free port for the service desk");
  connect(site, QStringLiteral("127.0.0.1"), port);
  if (pictures.Wait(
          [&] {
            return site.text(1013) == QStringLiteral("Net System Redy") &&
                   desk.text(1013) == QStringLiteral("Net System Redy");
          },
          "Net Set logged in")) {
    pictures.Save(desk.window(), "service-netset-desk.png");
    pictures.Save(site.window(), "service-netset-site.png");
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT_DIR\n", argv[0]);
    return 2;
  }
  const QDir out(QString::fromLocal8Bit(argv[1]));
  if (!out.mkpath(QStringLiteral("."))) {
    std::fprintf(stderr, "cannot make %s\n", argv[1]);
    return 1;
  }
  Pictures pictures(out);
  MainWindowPictures(pictures);
  TrendPicture(pictures);
  ServiceEditionPictures(pictures);
  return pictures.failed() ? 1 : 0;
}
