#pragma once
// What the main window hands the grid-code form when its Print menu opens it.
// The CLI makes one of its own for a headless form.

#include <cstdint>
#include <string>

namespace pel {

class PollCycle;

namespace formmode {
constexpr uint8_t kVde = 1;  // VDE-AR-N 4105
constexpr uint8_t kCei = 2;  // CEI 0-21
}  // namespace formmode

struct FormHandover {
  uint8_t FormMode = formmode::kVde;
  std::string FormPortName = "COM1";
  uint8_t FormInvAddr = 1;  // the slave address: the low byte of InvAddr
  // The main window's run held the port when the form was opened.
  bool MainWindowHoldsPort = false;
  // The main window's cycle on the same line: the form takes over the
  // requests its runs left waiting for an answer (a late one must not pass
  // for the form's), and hands its own back when it closes. Null for a form
  // of its own (the CLI's).
  PollCycle* MainCycle = nullptr;
};

}  // namespace pel
