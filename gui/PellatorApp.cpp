#include "PellatorApp.h"

#include <QCoreApplication>

#include "FormWindow.h"
#include "MainWindow.h"
#include "PollThread.h"
#include "app/InstallPages.h"
#include "shell/FileLocations.h"
#include "shell/MainDlg.h"

namespace pel {

PellatorApp::PellatorApp(std::string programDir, UiMode mode) : texts_(BuiltInTexts()), ui_(mode) {
  port_.UseTexts(&texts_);  // its failures speak the window's language
  port_.SetFrameObserver(&instruments_);
  MainDlg::Host host{port_, ui_, clock_, [this] { return ticker_->Start(); }};
  // Beside the program, or for an installed program the user's folders; the
  // pages write their documents (the self-test reports) into the core's folder.
  FileLocations locations = LocateFiles(programDir);
  if (!locations.besideProgram) MakeFolder(locations.documentsDir);
  dlg_ = std::make_unique<MainDlg>(texts_, frame_, fwImage_.get(), locations.documentsDir, host);
  dlg_->UseLocations(std::move(locations));
  dlg_->SetPollWatch(&instruments_);
  InstallPages(*dlg_);
  ticker_ = std::make_unique<PollThread>(dlg_->run, [this] { dlg_->OnPollMessage(); });
  window_ = std::make_unique<MainWindow>(*dlg_);
  window_->AttachInstruments(instruments_);
  ui_.SetMainWindow(window_.get(), [this] { window_->EndRun(); });
  ui_.SetFormMaker([this](const FormHandover& handover, QWidget* parent) -> QDialog* {
    return new FormWindow({frame_, texts_, clock_, ui_, ui_, formKeep_, port_.Observer()},
                          handover, parent);
  });
  // Nothing ticks once the window has gone.
  QObject::connect(window_.get(), &MainWindow::ended, [this] { ticker_->Stop(); });
}

PellatorApp::~PellatorApp() {
  ticker_->Stop();
  ui_.SetFormMaker({});
  ui_.SetMainWindow(nullptr, {});
}

void PellatorApp::Start() {
  dlg_->OnInitDialog();
  if (dlg_->pollThreadRunning) window_->Decorate();
  window_->show();
}

std::string ProgramDirectory() {
  return QCoreApplication::applicationDirPath().toStdString();
}

}  // namespace pel
