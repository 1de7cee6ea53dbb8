#include "PellatorApp.h"

#include <QCoreApplication>

#include "MainWindow.h"
#include "PollThread.h"
#include "app/InstallPages.h"
#include "shell/MainDlg.h"

namespace pel {

PellatorApp::PellatorApp(std::string programDir, UiMode mode) : texts_(BuiltInTexts()), ui_(mode) {
  port_.UseTexts(&texts_);  // its failures speak the window's language
  port_.SetFrameObserver(&instruments_);
  MainDlg::Host host{port_, ui_, clock_, [this] { return ticker_->Start(); }};
  dlg_ = std::make_unique<MainDlg>(texts_, frame_, fwImage_.get(), std::move(programDir), host);
  dlg_->SetPollWatch(&instruments_);
  InstallPages(*dlg_);
  ticker_ = std::make_unique<PollThread>(dlg_->run, [this] { dlg_->OnPollMessage(); });
  window_ = std::make_unique<MainWindow>(*dlg_);
  window_->AttachInstruments(instruments_);
  ui_.SetMainWindow(window_.get(), [this] { window_->EndRun(); });
  // Nothing ticks once the window has gone.
  QObject::connect(window_.get(), &MainWindow::ended, [this] { ticker_->Stop(); });
}

PellatorApp::~PellatorApp() {
  ticker_->Stop();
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
