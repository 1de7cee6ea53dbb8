#pragma once
// File > Find inverter...: the address scan on the window's port, shown as it
// goes, the units that answered in a list; choosing one gives its address.
// The window keeps running: the scan is ticked by a timer of the event loop
// at the moments it names.

#include <QDialog>
#include <QTimer>
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "LinePort.h"
#include "link/PollWatch.h"
#include "link/SerialPort.h"
#include "pages/AddressScan.h"
#include "text/Texts.h"

class QLabel;
class QListWidget;
class QPushButton;

namespace pel {

class FindInverterDialog : public QDialog {
  Q_OBJECT

 public:
  // `port` is what the scan reads and writes (in front of `line`, the
  // adapter that opens by name); `watch` hears its requests and verdicts
  // (the window's counters and line monitor); `addressCaption` names the
  // field the chosen address goes into.
  FindInverterDialog(SerialPort& port, LinePort& line, PollWatch& watch, const Texts& texts,
                     std::string portName, const std::string& addressCaption,
                     QWidget* parent = nullptr);
  ~FindInverterDialog() override;

  // Runs the dialog: the address chosen, or nothing.
  std::optional<uint8_t> Run();

  const AddressScan* Scan() const { return scan_.get(); }

 private:
  void Tick();
  void Stop(const QString& why);

  SerialPort& port_;
  LinePort& line_;
  PollWatch& watch_;
  const Texts& texts_;
  std::string portName_;
  std::unique_ptr<AddressScan> scan_;
  QTimer timer_;
  std::chrono::steady_clock::time_point start_;
  QLabel* status_;
  QListWidget* list_;
  QPushButton* use_;
  size_t shown_ = 0;
};

}  // namespace pel
