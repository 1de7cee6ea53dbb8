#pragma once
// Texts of our own, beyond the fifteen arrays: the port failures with their
// remedies, the field warnings, the self-test report's troubles, the questions
// before a running transfer or self-test is stopped, the configuration file's
// troubles and the missing manual. Language files carry them in a section
// "sToolText" after the fifteen, which a reader that knows only those skips.
// A "%s" in a text is filled in with FillIn (text/FillIn.h), never by printf:
// the pattern comes from a language file.

#include <array>
#include <cstddef>
#include <string>

namespace pel {

namespace tooltext {
// Port failures: what happened (%s the device path) and what to do.
constexpr size_t kPortMissing = 0;           // "There is no device %s."
constexpr size_t kPortMissingRemedy = 1;     // check the cable, choose from the list
constexpr size_t kPortNotSerial = 2;         // "%s is not a serial port."
constexpr size_t kPortNotSerialRemedy = 3;   // choose the adapter's device
constexpr size_t kPortDirectory = 4;         // "%s is a directory, not a serial port."
constexpr size_t kPortDirectoryRemedy = 5;   // enter the device itself, not its folder
constexpr size_t kPortInUse = 6;             // "%s is in use by another program."
constexpr size_t kPortInUseRemedy = 7;       // close the other program
constexpr size_t kPortPermission = 8;        // "Permission denied on %s."
constexpr size_t kPortPermissionRemedy = 9;  // %s twice: the group that owns the device
constexpr size_t kPortNotOpened = 10;        // "%s could not be opened."
// Fields that fail validation.
constexpr size_t kNotAWholeNumber = 11;  // "Please enter a positive whole number."
constexpr size_t kFieldInvalid = 12;     // %s: the field's caption; nothing starts
// The self-test report.
constexpr size_t kReportNotWritten = 13;    // "The test report cannot be written:"
constexpr size_t kReportNotStarted = 14;    // "The self-test has not been started."
constexpr size_t kReportNotRecorded = 15;   // steps shown but not recorded
constexpr size_t kUnknownSystemError = 16;  // "Unknown error"
constexpr size_t kReportStepNotRead = 17;   // "not read": a step's result never read
constexpr size_t kReportIncomplete = 18;    // "Report incomplete"
// Questions before a running operation is stopped (Cancel, Escape, Exit, close).
constexpr size_t kStopFirmwareUpdate = 19;  // "A firmware update is running. ... Stop anyway?"
constexpr size_t kStopSelfTest = 20;        // "The self-test is running. ... Stop anyway?"
// Grid CMD: the prompt for the unlock code.
constexpr size_t kUnlockPrompt = 21;  // "Unlock code (6 characters):"
// The configuration file and the manual.
constexpr size_t kConfigRefused = 22;    // %s the file, %s where it was kept (.bad)
constexpr size_t kConfigNotSaved = 23;   // %s the file, %s the system's reason
constexpr size_t kManualMissing = 24;    // "User manual not found: %s"
constexpr size_t kConfigDefaulted = 25;  // %s the file, %s the keys given their default
// The line monitor window and its button on the status bar.
constexpr size_t kMonitorTitle = 26;       // "Line monitor": window and button
constexpr size_t kMonitorPause = 27;       // "Pause"
constexpr size_t kMonitorClear = 28;       // "Clear"
constexpr size_t kMonitorSave = 29;        // "Save as text..."
constexpr size_t kMonitorSaveTitle = 30;   // the save dialog's caption
constexpr size_t kMonitorSaveFilter = 31;  // "Text (*.txt)"
constexpr size_t kMonitorNotWritten = 32;  // "%s could not be written."
constexpr size_t kMonitorNotShown = 33;    // "... %s frames not shown"
constexpr size_t kMonitorButtonTip = 34;   // "Line monitor (Ctrl+L)"
// The run counters on the status bar: the totals, then one word per cause of
// a refused answer, in the order of AnswerVerdict (link/RunCounters.cpp).
constexpr size_t kCountSent = 35;       // "Sent"
constexpr size_t kCountAccepted = 36;   // "Accepted"
constexpr size_t kCountNoAnswer = 37;   // "No answer"
constexpr size_t kCountRefused = 38;    // "Refused"
constexpr size_t kCountCrc = 39;        // "CRC"
constexpr size_t kCountLength = 40;     // "length"
constexpr size_t kCountAddress = 41;    // "address"
constexpr size_t kCountFunction = 42;   // "function"
constexpr size_t kCountException = 43;  // "exception"
constexpr size_t kCountLate = 44;       // "late"
// The grid-code form's context menu.
constexpr size_t kSavePdf = 45;  // "Save as PDF..."

// The self-test certificate.
constexpr size_t kStepNotRun = 46;  // "not run": a step the test ended before
constexpr size_t kSaveAsPdf = 47;   // "Save as PDF": the Auto Test page's button after a run
constexpr size_t kImageRefused =
    48;  // "The site refused the firmware image: it did not arrive whole. Nothing is programmed."
constexpr size_t kNotWrittenSpi = 49;           // "SPI is disabled"
constexpr size_t kNotWrittenNarrowBand = 50;    // "the narrow frequency band is disabled"
constexpr size_t kNotWrittenOtherMode = 51;     // "its reactive-power mode is not chosen"
constexpr size_t kNotWrittenNoModeFields = 52;  // "this unit takes no reactive-power mode fields"
constexpr size_t kNotWrittenAsk =
    53;  // "These changes will not be written: %s. Write the other changes?"
constexpr size_t kNotWrittenStatus = 54;  // "Not written: %s"
constexpr size_t kSkippedStatus = 55;     // "Set Fail: the inverter has no register for %s"

// Fields and choices refused before a run starts.
constexpr size_t kFieldOutOfRange = 56;       // %s the caption, %s lowest, %s highest value
constexpr size_t kPortFieldEmpty = 57;        // %s the port field's caption
constexpr size_t kLanguageWaitsForRun = 58;   // no language change during a guarded run
constexpr size_t kPortHeldByMainWindow = 59;  // %s the port: the main window's run holds it

constexpr size_t kServiceCodeTooLong = 60;  // %s the code field's caption

// The trend window, the CSV log and the names of the Device Info quantities.
constexpr size_t kViewMenu = 61;         // the menu that holds the trend and the log
constexpr size_t kTrendMenu = 62;        // opens the trend window (Ctrl+T)
constexpr size_t kCsvLogMenu = 63;       // starts a CSV log of every refresh
constexpr size_t kCsvLogStopMenu = 64;   // ends the running log
constexpr size_t kCsvLogSaveTitle = 65;  // the save dialog's caption
constexpr size_t kCsvFilter = 66;        // the file dialogs' filter
constexpr size_t kCsvLogRefused = 67;    // %s the file, %s why
constexpr size_t kCsvLogFailed = 68;     // %s the file, %s the system's reason
constexpr size_t kCsvNotRegular = 69;    // why a log is refused
constexpr size_t kCsvOtherColumns = 70;  // why a log is refused
constexpr size_t kTrendTitle = 71;       // the trend window's caption
constexpr size_t kTrendPause = 72;       // stops the view from moving
constexpr size_t kTrendFollow = 73;      // the view follows the newest values
constexpr size_t kTrendOpenLog = 74;     // shows a CSV log
constexpr size_t kTrendLive = 75;        // back to the page's values
constexpr size_t kTrendSavePng = 76;     // saves the view as a picture
constexpr size_t kTrendPngFilter = 77;   // the save dialog's filter
constexpr size_t kTrendPdfFilter = 78;   // the save dialog's filter
constexpr size_t kTrendLogNotRead = 79;  // %s the file, %s why
constexpr size_t kCsvNotALog = 80;       // why a file is not shown
constexpr size_t kCsvBadRow = 81;        // %s the row's line number
constexpr size_t kTrendNoData = 82;      // the chart before the first refresh
constexpr size_t kQuantityAcPower = 83;  // the names of the quantities, in table order
constexpr size_t kQuantityApparentPower = 84;
constexpr size_t kQuantityVoltageR = 85;
constexpr size_t kQuantityVoltageS = 86;
constexpr size_t kQuantityVoltageT = 87;
constexpr size_t kQuantityCurrentR = 88;
constexpr size_t kQuantityCurrentS = 89;
constexpr size_t kQuantityCurrentT = 90;
constexpr size_t kQuantityPv1Voltage = 91;
constexpr size_t kQuantityPv2Voltage = 92;
constexpr size_t kQuantityPv1Power = 93;
constexpr size_t kQuantityPv2Power = 94;
constexpr size_t kQuantityAcEnergyToday = 95;
constexpr size_t kQuantityAcEnergyTotal = 96;
constexpr size_t kQuantityPv1EnergyToday = 97;
constexpr size_t kQuantityPv2EnergyToday = 98;
constexpr size_t kQuantityPv1EnergyTotal = 99;
constexpr size_t kQuantityPv2EnergyTotal = 100;
constexpr size_t kQuantityState = 101;

constexpr size_t kWrongCodeFrom =
    102;  // "Wrong service code from %s; the next one is heard after %d s"
constexpr size_t kWrongCodeClosed =
    103;  // "Too many wrong service codes from %s: connection closed"
constexpr size_t kWrongCodeRefused =
    104;  // "%s gave too many wrong service codes and is refused until listening starts again"

// Help -> User Manual when the manual is there but nothing can show it.
constexpr size_t kNoPdfViewer = 105;  // "No PDF viewer was found. Open the manual by hand: %s"

// The About box's first note for an installed copy, whose self-test reports
// are not in the program's directory: %s the folder they go to.
constexpr size_t kAboutReportsIn = 106;

constexpr size_t kMonitorRunStart = 107;  // "new run": the line monitor's mark

// The record form's chart, its Load question and its read-back after a write.
constexpr size_t kCurveNotDrawn = 108;         // the points left out, and why
constexpr size_t kCurveNoPercent = 109;        // a point's name
constexpr size_t kCurvePercentRange = 110;     // a point's name
constexpr size_t kCurveNotRising = 111;        // the point, the one before it
constexpr size_t kCurveNoPf = 112;             // a point's name
constexpr size_t kCurvePfRange = 113;          // a point's name
constexpr size_t kLoadDiscardsAsk = 114;       // asked before Load
constexpr size_t kReadBackDiffers = 115;       // field, value read back, value written
constexpr size_t kNotWrittenRecordOnly = 116;  // "it is kept in the record only"

// Ports that are serial device servers (tcp://HOST:PORT), the search for an
// inverter's address and the adapter that echoes.
constexpr size_t kTcpRefused = 117;  // %s the server's HOST:PORT
constexpr size_t kTcpRefusedRemedy = 118;
constexpr size_t kTcpUnknownHost = 119;  // %s the host name
constexpr size_t kTcpUnknownHostRemedy = 120;
constexpr size_t kTcpUnreachable = 121;  // %s HOST:PORT
constexpr size_t kTcpUnreachableRemedy = 122;
constexpr size_t kTcpTimedOut = 123;  // %s HOST:PORT, %s the seconds waited
constexpr size_t kTcpLost = 124;      // %s HOST:PORT
constexpr size_t kTcpLostRemedy = 125;
constexpr size_t kTcpBadName = 126;         // %s the name as entered
constexpr size_t kTcpNotConnected = 127;    // %s HOST:PORT
constexpr size_t kFwConnectionLost = 128;   // the firmware transfer lost its connection
constexpr size_t kMenuFindInverter = 129;   // File menu
constexpr size_t kMenuAdapterEchoes = 130;  // File menu, checkable
constexpr size_t kFindTitle = 131;          // the search window's caption
constexpr size_t kFindProgress = 132;       // %s the address tried, %s the last address
constexpr size_t kFindUnit = 133;    // %s address, %s serial number, %s model code, %s firmware
constexpr size_t kFindNone = 134;    // %s first, %s last address
constexpr size_t kFindChoose = 135;  // %s the caption of the address field
// Why the configuration file was refused in whole or in part (shell/ConfigNotesMessage).
constexpr size_t kConfigNotReadNotKept = 136;  // %s the file
constexpr size_t kConfigNoValue = 137;         // why: a setting written without a value
constexpr size_t kConfigNoSettings = 138;      // why: no entry of its section
constexpr size_t kConfigTooFew = 139;          // why: fewer entries than a whole file has
constexpr size_t kConfigFolder = 140;          // why: a folder of that name
constexpr size_t kConfigNotRegular = 141;      // why: a device, pipe or socket
constexpr size_t kConfigTooLarge = 142;        // why: %s the most such a file holds
constexpr size_t kConfigUnreadable = 143;      // why: %s the system's reason
constexpr size_t kConfigNotNumber = 144;       // %s the file, %s the keys written without a number

// A unit the address scan found that refused its identity read.
constexpr size_t kFindRefused = 145;  // %s address, %s the exception code

// Asked when the record form closes with entries no file holds, and the
// question's three answers.
constexpr size_t kCloseFormUnsavedAsk = 146;
constexpr size_t kAnswerSave = 147;
constexpr size_t kAnswerDiscard = 148;
constexpr size_t kAnswerCancel = 149;

constexpr size_t kCount = 150;
}  // namespace tooltext

using ToolTextArray = std::array<std::string, tooltext::kCount>;

// The built-in English texts of our own section.
ToolTextArray BuiltInToolTexts();

}  // namespace pel
