/*
 * Supplies the built-in English wording as one array that callers index with the constants of
 * tooltext in the header. Position is the only link between a constant and its text, so the order
 * here and the numbering there must change together. The array is built anew and returned by value
 * on every call, so a caller may change its copy without affecting what a later call returns.
 */
#include "text/ToolTexts.h"

namespace pel {

// One text per line, in index order (see the names in the header).
// clang-format off
ToolTextArray BuiltInToolTexts() {
  // The outer braces are for std::array, the inner ones for the array it holds. A text inserted in
  // the middle moves each later one to the next constant: a new line before "Pause" would make
  // kMonitorPause (27) show the new text and kMonitorClear (28) show "Pause". The compiler refuses
  // more texts than kCount, but it can't notice two texts that have changed places.
  return {{
      "There is no device %s.",
      "Check the cable and the USB adapter, and choose the port from the list of the port field.",
      "%s is not a serial port.",
      "Choose the serial device of the adapter (for example /dev/ttyUSB0) from the list of the port field.",
      "%s is a directory, not a serial port.",
      "Enter the serial device itself (for example /dev/ttyUSB0), not the folder it lies in.",
      "%s is in use by another program.",
      "Close the other program that holds the port, then press Start again.",
      "Permission denied on %s.",
      "Your user must be a member of the group \"%s\" that owns the device: sudo usermod -aG %s $USER, then log out and in again.",
      "%s could not be opened.",
      "Please enter a positive whole number.",
      "The value of \"%s\" is not valid; nothing was started.",
      "The test report cannot be written:",
      "The self-test has not been started.",
      "The self-test goes on in the inverter; its further steps are shown but not recorded.",
      "Unknown error",
      "not read",
      "Report incomplete",
      "A firmware update is running. Stopping now can leave the inverter without working firmware. Stop anyway?",
      "The self-test is running. Stopping now leaves the remaining steps out of the report. Stop anyway?",
      "Unlock code (6 characters):",
      "The configuration file %s could not be read; it was kept as %s and the default settings are used.",
      "The settings could not be saved to %s: %s",
      "User manual not found: %s",
      "In the configuration file %s the value of %s is out of range; the default is used.",
      "Line monitor",
      "Pause",
      "Clear",
      "Save as text...",
      "Save the line monitor",
      "Text (*.txt)",
      "%s could not be written.",
      "... %s frames not shown",
      "Line monitor (Ctrl+L)",
      "Sent",
      "Accepted",
      "No answer",
      "Refused",
      "CRC",
      "length",
      "address",
      "function",
      "exception",
      "late",
      "Save as PDF...",
      "not run",
      "Save as PDF",
      "The site refused the firmware image: it did not arrive whole. Nothing is programmed.",
      "SPI is disabled",
      "the narrow frequency band is disabled",
      "its reactive-power mode is not chosen",
      "this unit takes no reactive-power mode fields",
      "These changes will not be written: %s. Write the other changes?",
      "Not written: %s",
      "Set Fail: the inverter has no register for %s",
  }};
}
// clang-format on

}  // namespace pel
