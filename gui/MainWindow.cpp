#include "MainWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolButton>

#include "Artwork.h"
#include "CountersLine.h"
#include "DialogSurface.h"
#include "FormWindow.h"
#include "LineMonitorWindow.h"
#include "SuggestedFile.h"
#include "TrendWindow.h"
#include "app/RefreshRecorder.h"
#include "link/LineInstruments.h"
#include "pages/DeviceInfoPage.h"
#include "shell/MainDlg.h"
#include "text/FillIn.h"
#include "ui/MainWindowTemplate.h"

namespace pel {

namespace {
QString Q(const std::string& s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// Static texts and check boxes are drawn in dark blue over the pattern.
const QColor kStaticText(0, 0, 38);
}  // namespace

MainWindow::MainWindow(MainDlg& dlg, QWidget* parent) : QMainWindow(parent), dlg_(dlg) {
  // A fixed dialog with a caption, a system menu and a minimise box.
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
  surface_ = new DialogSurface(dlg_.dlg, this);
  setCentralWidget(surface_);
  layout()->setSizeConstraint(QLayout::SetFixedSize);

  connect(surface_, &DialogSurface::clicked, this, &MainWindow::OnClicked);
  connect(surface_, &DialogSurface::selectionChanged, this, &MainWindow::OnSelectionChanged);
  connect(surface_, &DialogSurface::titleChanged, this, &MainWindow::UpdateTitle);
  connect(surface_, &DialogSurface::menuChanged, this, &MainWindow::RebuildMenu);
  // A language change gives the window a new menu; the instruments follow it.
  connect(surface_, &DialogSurface::menuChanged, this, &MainWindow::RetranslateInstruments);
  connect(surface_, &DialogSurface::menuChanged, this, [this] {
    if (trend_) trend_->Retranslate();
  });
  qApp->installEventFilter(this);
  // Every refresh of the Device Info page is kept for the trend and the log,
  // whether or not the trend window is open.
  recorder_ = std::make_unique<RefreshRecorder>();
  if (auto* info = dynamic_cast<DeviceInfoPage*>(dlg_.Page(page::kDeviceInfo)))
    info->onRefresh = [this](const QuantityValues& values) { OnRefresh(values); };
  RebuildMenu();
  UpdateTitle();
}

MainWindow::~MainWindow() {
  qApp->removeEventFilter(this);
}

void MainWindow::Decorate() {
  surface_->SetBackground(BackgroundTile(), kStaticText);
  fullIcon_ = true;
  if (iconSet_) ApplyIcon();
}

void MainWindow::ApplyIcon() {
  iconSet_ = true;
  if (fullIcon_) {
    setWindowIcon(WindowIcon());
    return;
  }
  QIcon icon;
  icon.addFile(QStringLiteral(":/pellator/icon128.png"));
  setWindowIcon(icon);
}

void MainWindow::paintEvent(QPaintEvent* event) {
  QMainWindow::paintEvent(event);
  // Reading the icon's pictures takes longer than anything else in showing
  // the window, and only the caption shows them: they come once the window
  // has been painted.
  if (!iconSet_ && !iconQueued_) {
    iconQueued_ = true;
    QMetaObject::invokeMethod(this, &MainWindow::ApplyIcon, Qt::QueuedConnection);
  }
}

void MainWindow::AttachInstruments(LineInstruments& instruments) {
  instruments_ = &instruments;
  counters_ = new CountersLine(this);
  counters_->setObjectName(QStringLiteral("runCounters"));
  monitorButton_ = new QToolButton(this);
  monitorButton_->setObjectName(QStringLiteral("lineMonitorButton"));
  connect(monitorButton_, &QToolButton::clicked, this, &MainWindow::ShowMonitor);
  statusBar()->addWidget(counters_, 1);
  statusBar()->addPermanentWidget(monitorButton_);
  statusBar()->setSizeGripEnabled(false);
  auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_L), this);
  connect(shortcut, &QShortcut::activated, this, &MainWindow::ShowMonitor);
  // The counters change with every tick; a look about once a second is
  // plenty for a person. While the poll ticks, the look follows a tick
  // (AfterPollTick); the timer looks only when no tick has done so for two
  // seconds, and the label is set only when its text changed.
  countersTimer_ = new QTimer(this);
  countersTimer_->setInterval(2000);
  connect(countersTimer_, &QTimer::timeout, this, &MainWindow::RefreshCounters);
  countersTimer_->start();
  countersShown_.start();
  RetranslateInstruments();
}

void MainWindow::AfterPollTick() {
  // A tick a little short of a second after the last look still looks: the
  // ticks of a 495 ms period come at 990 ms.
  if (instruments_ && countersShown_.elapsed() >= 900) RefreshCounters();
  if (monitor_) monitor_->AfterPollTick();
}

void MainWindow::RefreshCounters() {
  countersShown_.restart();
  countersTimer_->start();
  FitCounters();
  counters_->SetLine(CountersText());
}

void MainWindow::FitCounters() {
  // The page's width, less the button and the status bar's margins and
  // spacing: known before the window is first shown, whatever box came first.
  const int spacing = 2 * style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing) + 12;
  counters_->SetRoom(surface_->width() - monitorButton_->sizeHint().width() - spacing);
}

LineMonitorWindow* MainWindow::Monitor() {
  if (!monitor_ && instruments_) {
    monitor_ = new LineMonitorWindow(*instruments_, dlg_.texts.sToolText, this);
    monitor_->SetDocumentsDir(Q(dlg_.Locations().documentsDir));
  }
  return monitor_;
}

void MainWindow::RetranslateInstruments() {
  if (!instruments_) return;
  const ToolTextArray& words = dlg_.texts.sToolText;
  monitorButton_->setText(Q(words[tooltext::kMonitorTitle]));
  monitorButton_->setToolTip(Q(words[tooltext::kMonitorButtonTip]));
  FitCounters();
  counters_->SetLine(CountersText());
  if (monitor_) monitor_->Retranslate();
}

QString MainWindow::CountersText() const {
  if (!instruments_) return {};
  return Q(FormatRunCounts(instruments_->Counts(), dlg_.texts.sToolText));
}

void MainWindow::ShowMonitor() {
  LineMonitorWindow* monitor = Monitor();
  if (!monitor) return;
  monitor->show();
  monitor->raise();
  monitor->activateWindow();
}

void MainWindow::OnRefresh(const QuantityValues& values) {
  if (!recorder_->Record(values, WallTimeNow())) {
    // Told once the tick is over: a message box inside the tick would hold
    // the poll up for as long as it is open.
    const QString text = Q(FillIn(dlg_.texts.sToolText[tooltext::kCsvLogFailed],
                                  {recorder_->Log().Path(), recorder_->Log().Error()}));
    QMetaObject::invokeMethod(
        this,
        [this, text] {
          RebuildMenu();
          Warn(text.toStdString());
        },
        Qt::QueuedConnection);
  }
  if (trend_) trend_->OnRefresh();
}

void MainWindow::Warn(const std::string& text) {
  dlg_.ui().ShowMessage(
      {text, dlg_.texts.sToolText[tooltext::kTrendTitle], MessageIcon::Warning, ""});
}

TrendWindow* MainWindow::Trend() {
  if (!trend_) {
    trend_ = new TrendWindow(recorder_->Store(), dlg_.texts.sToolText, this);
    trend_->onWarning = [this](const std::string& text) { Warn(text); };
    trend_->SetDocumentsDir(Q(dlg_.Locations().documentsDir));
  }
  return trend_;
}

void MainWindow::ShowTrend() {
  TrendWindow* trend = Trend();
  trend->show();
  trend->raise();
  trend->activateWindow();
}

bool MainWindow::StartCsvLog(const QString& path) {
  const ToolTextArray& words = dlg_.texts.sToolText;
  CsvLogWriter& log = recorder_->Log();
  std::string why;
  switch (log.Open(path.toStdString(), DeviceLogColumns())) {
    case CsvLogWriter::Opened::Created:
    case CsvLogWriter::Opened::Appended:
      break;
    case CsvLogWriter::Opened::NotRegular:
      why = words[tooltext::kCsvNotRegular];
      break;
    case CsvLogWriter::Opened::OtherColumns:
      why = words[tooltext::kCsvOtherColumns];
      break;
    case CsvLogWriter::Opened::Failed:
      why = log.Error();
      break;
  }
  RebuildMenu();
  if (why.empty()) return true;
  Warn(FillIn(words[tooltext::kCsvLogRefused], {path.toStdString(), why}));
  return false;
}

void MainWindow::StopCsvLog() {
  recorder_->Log().Close();
  RebuildMenu();
}

QString MainWindow::CsvLogSuggestion() const {
  return SuggestedFile(Q(dlg_.Locations().documentsDir), QStringLiteral("pellator"),
                       QStringLiteral("csv"));
}

void MainWindow::ChooseCsvLog() {
  if (recorder_->Log().IsOpen()) {
    StopCsvLog();
    return;
  }
  const ToolTextArray& words = dlg_.texts.sToolText;
  // A log that exists is appended to, not replaced: no question about overwriting.
  const QString path = QFileDialog::getSaveFileName(
      this, Q(words[tooltext::kCsvLogSaveTitle]), CsvLogSuggestion(),
      Q(words[tooltext::kCsvFilter]), nullptr, QFileDialog::DontConfirmOverwrite);
  if (!path.isEmpty()) StartCsvLog(WithSuffix(path, QStringLiteral("csv")));
}

void MainWindow::RebuildMenu() {
  QMenuBar* bar = menuBar();
  // The old menus may be the ones whose command is being handled right now
  // (a language change rebuilds the menu), so they go once it is over.
  for (QAction* action : bar->actions()) {
    bar->removeAction(action);
    if (QMenu* menu = action->menu()) menu->deleteLater();
  }
  for (const MenuPopup& popup : dlg_.dlg.Menu()) {
    QMenu* menu = bar->addMenu(Q(popup.caption));
    for (const MenuItem& item : popup.items) {
      const int command = item.command;
      QAction* action = menu->addAction(Q(item.text));
      action->setData(command);
      if (item.checked || item.checkable) {
        action->setCheckable(true);
        action->setChecked(item.checked);
      }
      // The trend and the log are windows and files of this window's own.
      if (command == cmd::kTrend) {
        action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
        action->setShortcutContext(Qt::ApplicationShortcut);
        connect(action, &QAction::triggered, this, &MainWindow::ShowTrend);
        continue;
      }
      if (command == cmd::kCsvLog) {
        if (recorder_ && recorder_->Log().IsOpen())
          action->setText(Q(dlg_.texts.sToolText[tooltext::kCsvLogStopMenu]));
        connect(action, &QAction::triggered, this, &MainWindow::ChooseCsvLog);
        continue;
      }
      connect(action, &QAction::triggered, this, [this, command] { dlg_.OnMenuCommand(command); });
    }
  }
}

void MainWindow::UpdateTitle() {
  setWindowTitle(Q(dlg_.dlg.Title()));
}

void MainWindow::OnClicked(int id) {
  if (id == id::kStartStop) dlg_.OnStartStop();
  if (id == id::kPageButton) dlg_.OnPageButton();
}

void MainWindow::OnSelectionChanged(int id) {
  if (id == id::kTabs) dlg_.OnTabChange();
  if (id == id::kParamList || id == id::kGridCmdList) dlg_.OnListSelection(id);
}

void MainWindow::EndRun() {
  ending_ = true;
  // Closed from the event loop, as the handler that asked for it may still be
  // running inside one of this window's widgets.
  QMetaObject::invokeMethod(
      this, [this] { close(); }, Qt::QueuedConnection);
}

bool MainWindow::FormsLetGo() {
  for (FormWindow* form : findChildren<FormWindow*>(Qt::FindDirectChildrenOnly))
    if (form->isVisible() && !form->close()) return false;
  return true;
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // An open record form asks about its unsaved entries before anything else
  // ends; going back to it keeps this window and its run as they are.
  if (!FormsLetGo()) {
    ending_ = false;
    event->ignore();
    return;
  }
  if (!ending_) {
    // The caption button: the core writes the configuration and ends the run.
    event->ignore();
    dlg_.OnClose();
    return;
  }
  event->accept();
  emit ended();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return false;
  auto* widget = qobject_cast<QWidget*>(watched);
  if (!widget || widget->window() != this) return false;
  // An open drop-down list or menu, or a dialog over the window, keeps its keys.
  if (QApplication::activePopupWidget() || QApplication::activeModalWidget()) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // Enter anywhere in the window is the Start/Stop button.
      if (!key->isAutoRepeat()) dlg_.OnStartStop();
      return true;
    case Qt::Key_Escape:
      dlg_.OnEscape();
      return true;
    default:
      return false;
  }
}

}  // namespace pel
