#pragma once
// The running program: texts, frame buffer, serial port, ticker, MainDlg with
// its pages, and the window, put together in the order start-up needs. The
// program and the window tests build it the same way.

#include <QTimer>
#include <memory>
#include <string>

#include "LinePort.h"
#include "QtLinkSocket.h"
#include "QtTranslations.h"
#include "QtUserInterface.h"
#include "firmware/FwImage.h"
#include "gridform/FormData.h"
#include "link/EchoTakingPort.h"
#include "link/FrameBuf.h"
#include "link/LineInstruments.h"
#include "shell/Clock.h"
#include "text/Texts.h"

namespace pel {

class MainDlg;
class MainWindow;
class PollTicker;

class PellatorApp {
 public:
  PellatorApp(std::string programDir, UiMode mode);
  ~PellatorApp();

  // Start-up of the main window, then shows it.
  void Start();

  MainDlg& Dlg() { return *dlg_; }
  MainWindow& Window() { return *window_; }
  QtUserInterface& Ui() { return ui_; }
  // The adapter that opens by name (a serial device or a device server),
  // and the port the window's cycle uses in front of it.
  LinePort& Port() { return line_; }
  EchoTakingPort& CyclePort() { return port_; }
  const PollTicker& Ticker() const { return *ticker_; }
  LineInstruments& Instruments() { return instruments_; }
  QtLinkSocket& Link() { return link_; }
  // Window timer 1: the remote link's login repetitions, pending packet and
  // value copying, at the period the run state asks for, while the link
  // listens or is up.
  QTimer& Timer1() { return timer1_; }

 private:
  Texts texts_;
  std::unique_ptr<FwImage> fwImage_ = std::make_unique<FwImage>();
  LineInstruments instruments_;
  LinePort line_;
  EchoTakingPort port_{line_};
  QtLinkSocket link_;  // outlives the window's core, which holds the link on it
  QtUserInterface ui_;
  SystemClock clock_;
  FormKeep formKeep_;
  std::unique_ptr<MainDlg> dlg_;
  std::unique_ptr<PollTicker> ticker_;
  std::unique_ptr<MainWindow> window_;
  QTimer timer1_;
  QtTranslations qtTranslations_;

  void FollowTimer1();
};

// The directory of the program file: where its configuration and language files lie.
std::string ProgramDirectory();

}  // namespace pel
