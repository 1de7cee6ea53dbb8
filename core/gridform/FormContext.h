#pragma once
// What the grid-code form sees of the program: its own serial port handle
// (the form runs its own poll cycle on it), the texts, the clock, the desktop, and what the
// main window handed it when it opened it. Nothing of the main window itself.

#include <string>

#include "gridform/FormData.h"
#include "link/SerialPort.h"
#include "shell/Clock.h"
#include "shell/UserInterface.h"
#include "text/Texts.h"

namespace pel {

// The desktop's file-save dialog. False when cancelled.
class LayoutSaveDialog {
 public:
  virtual ~LayoutSaveDialog() = default;
  // `filter` is "Name (*.ext)"; `path` comes back as the full path chosen.
  virtual bool AskSaveFile(const std::string& filter, std::string& path) = 0;
};

struct FormContext {
  SerialPort& port;  // the form's own handle, opened by its Read and Write on its own cycle
  const Texts& texts;
  Clock& clock;
  UserInterface& ui;
  LayoutSaveDialog& saveDialog;
  FormKeep& keep;  // outlives the opening
  FormHandover handover;
};

}  // namespace pel
