#include "PellatorApp.h"

#include <QCoreApplication>

#include "CurveChartPainter.h"
#include "DialogSurface.h"
#include "FindInverterDialog.h"
#include "FormWindow.h"
#include "MainWindow.h"
#include "PollTicker.h"
#include "ToolSettings.h"
#include "app/AttachLink.h"
#include "app/InstallPages.h"
#include "shell/FileLocations.h"
#include "shell/MainDlg.h"

namespace pel {

PellatorApp::PellatorApp(std::string programDir, UiMode mode) : texts_(BuiltInTexts()), ui_(mode) {
  line_.UseTexts(&texts_);  // its failures speak the window's language
  line_.SetFrameObserver(&instruments_);
  // The port field's list offers the ports used last first.
  line_.onOpened = [](const std::string& name) {
    toolsettings::RememberPort(QString::fromStdString(name));
  };
  const bool echoes = toolsettings::AdapterEchoes();
  port_.SetEchoExpected(echoes);
  MainDlg::Host host{port_, ui_, clock_, [this] { return ticker_ != nullptr; }};
  host.adapterEchoes = [this](bool on) {
    port_.SetEchoExpected(on);
    toolsettings::SetAdapterEchoes(on);
  };
  // Beside the program, or for an installed program the user's folders; the
  // pages write their documents (the self-test reports) into the core's folder.
  FileLocations locations = LocateFiles(programDir);
  if (!locations.besideProgram) MakeFolder(locations.documentsDir);
  ui_.SetDocumentsDir(locations.documentsDir);
  dlg_ = std::make_unique<MainDlg>(texts_, fwImage_.get(), locations.documentsDir, host);
  dlg_->UseLocations(std::move(locations));
  dlg_->adapterEchoes = echoes;
  dlg_->SetPollWatch(&instruments_);
  InstallPages(*dlg_);
  // Timer 1 runs while the link needs it, from the moment it listens or
  // reaches its peer until it is closed.
  AttachLink(*dlg_, link_).onEvent = [this](LinkEvent) { FollowTimer1(); };
  ticker_ = std::make_unique<PollTicker>(dlg_->cycle, [this] {
    dlg_->OnPollMessage();
    window_->AfterPollTick();
    // A site run started by the peer's packet shortens timer 1 from here on.
    FollowTimer1();
  });
  QObject::connect(&timer1_, &QTimer::timeout, [this] {
    dlg_->OnTimer1();
    FollowTimer1();
  });
  window_ = std::make_unique<MainWindow>(*dlg_);
  // A language change rebuilds the menu: Qt's own dialogs follow it there.
  QObject::connect(window_->Surface(), &DialogSurface::menuChanged,
                   [this] { qtTranslations_.Follow(dlg_->settings.LanguageId); });
  window_->AttachInstruments(instruments_);
  ui_.SetMainWindow(window_.get(), [this] { window_->EndRun(); });
  ui_.SetFormMaker([this](const FormHandover& handover, QWidget* parent) -> QDialog* {
    auto* form =
        new FormWindow({texts_, clock_, ui_, ui_, formKeep_, line_.Observer()}, handover, parent);
    form->SetChartPainter([](QPainter& painter, const QRect& anchor, const LayoutDlg& dlg) {
      PaintCurveChart(painter, anchor, dlg.data, dlg.texts());
    });
    return form;
  });
  ui_.SetFinder([this](const std::string& portName, QWidget* parent) {
    FindInverterDialog finder(port_, line_, instruments_, texts_, portName, texts_.sTitleString[80],
                              parent);
    return finder.Run();
  });
  // Nothing ticks once the window has gone.
  QObject::connect(window_.get(), &MainWindow::ended, [this] {
    ticker_->Halt();
    timer1_.stop();
  });
}

PellatorApp::~PellatorApp() {
  timer1_.stop();
  ticker_->Halt();
  ui_.SetFormMaker({});
  ui_.SetFinder({});
  ui_.SetMainWindow(nullptr, {});
}

void PellatorApp::Start() {
  dlg_->OnInitDialog();
  qtTranslations_.Follow(dlg_->settings.LanguageId);
  if (dlg_->pollThreadRunning) window_->Decorate();
  FollowTimer1();
  window_->show();
}

void PellatorApp::FollowTimer1() {
  // Timer 1 carries only the link's duties, and each of them only while the
  // link listens or is up: without a link it would wake the window every
  // second for nothing.
  if (dlg_->run.RemoteMode == 0) {
    timer1_.stop();
    return;
  }
  const int period = static_cast<int>(dlg_->run.Timer1PeriodMs);
  if (!timer1_.isActive() || timer1_.interval() != period) timer1_.start(period);
}

std::string ProgramDirectory() {
  return QCoreApplication::applicationDirPath().toStdString();
}

}  // namespace pel
