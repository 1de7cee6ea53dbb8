#pragma once
// The grid-code form: the installation record under VDE-AR-N 4105 or
// CEI 0-21, its reactions, its own read and write sequences with the
// inverter, and its layout files.
//
// The front end shows `dlg`, feeds user input into it and then calls the
// handler (OnButton, OnRadioClicked, OnEditChanged, OnComboChanged). While
// Ticking() it calls OnFormPoll every kFormPollPeriodMs, each tick handled
// whole before the next; OnClose ends the form.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "gridform/FormContext.h"
#include "gridform/FormData.h"
#include "gridform/FormTemplate.h"
#include "gridform/WritePreparation.h"
#include "link/PollCycle.h"
#include "ui/Dialog.h"

namespace pel {

namespace formop {
constexpr uint8_t kNone = 0;
constexpr uint8_t kRead = 1;
constexpr uint8_t kWrite = 2;
}  // namespace formop

enum class FormRun : uint8_t {
  Idle,        // nothing has run since the form opened
  Running,     // a read or write sequence is under way
  Succeeded,   // the read completed, or every write was acknowledged ("Set OK")
  Failed,      // `code` says why: 201 input error, 205 a write unanswered, 207 read fail
  PortFailed,  // the port could not be opened or set up; nothing was sent
  Stopped,     // the user pressed Read or Write again, or closed the form
};

// How the last sequence ended, as data: a translation never changes it.
struct FormOutcome {
  FormRun run = FormRun::Idle;
  uint8_t operation = formop::kNone;
  uint8_t code = 0;    // the final FormStep: 200 for a finished write, 201..208
  std::string status;  // what the status line showed at the end
};

class LayoutDlg {
 public:
  static constexpr uint32_t kFormPollPeriodMs = 800;

  explicit LayoutDlg(const FormContext& context);

  // The form's initialisation. `startPollThread` starts the ticker that calls
  // OnFormPoll; when it cannot, the form says so and keeps the template's
  // caption, and its sequences then never send a request.
  void OnInitDialog(const std::function<bool()>& startPollThread = [] { return true; });

  // Buttons 4001..4007.
  void OnButton(int id);
  void OnRead();
  void OnWrite();
  bool OnLoad();  // false when cancelled or the file could not be read
  bool OnSave();  // false when cancelled or the file could not be written
  bool OnSaveAs();
  void OnFresh() { ReadForm(); }
  // Print (4006): the print dialog, then the record on the printer chosen.
  // False when cancelled or the page could not be printed.
  bool OnPrint();
  // Save as PDF: asks for the file, then writes the record to it.
  bool OnSavePdf();
  // The record as an A4 PDF at `path`, as the Print button would print it.
  bool SavePdf(const std::string& path);
  // Radio 4201..4207 clicked; the model decides what is checked.
  void OnRadioClicked(int id);
  // The text of an edit has changed (the view has put it into the model).
  void OnEditChanged(int id);
  // The selection of a list has changed (the view has put it into the model).
  void OnComboChanged(int id);
  // Close button, Escape or Enter asked to end the form: true when it may.
  // With entries no file holds it asks first whether to save them (the
  // form's own Save, a cancelled file dialog keeps the form), discard them
  // or go back to the form. A sequence that runs goes on while it asks.
  bool MayClose();
  // Close button, Escape or Enter: the sequence ends, the port closes.
  void OnClose();
  // Whether the form holds entries that no file holds: typed, or read from
  // the inverter, since the form opened or was last saved or loaded.
  bool HoldsUnsavedEntries() const { return readSinceKept_ || Shown() != kept_; }

  // One tick of the form's polling.
  void OnFormPoll();
  bool Ticking() const { return FormStep != 0; }

  // Operations on the form data.
  void ResetFormData();
  void SetCurveDefaults();
  void FillForm();
  void ReadForm();
  void ComputeCurvePoints();
  void ApplyModeRadios();

  const FormOutcome& Outcome() const { return outcome_; }
  // Grows whenever the chart must be drawn again.
  uint32_t ChartRevision() const { return chartRevision_; }
  bool PortOpen() const { return cycle_.PortOpen(); }
  // The form's own poll cycle, for the ticker that paces it.
  PollCycle& Cycle() { return cycle_; }
  uint8_t Mode() const { return ctx_.handover.FormMode; }
  const Texts& texts() const { return ctx_.texts; }

  Dialog dlg;
  FormData data;
  uint8_t FormStep = 0;
  uint8_t FormOperation = formop::kNone;
  uint32_t RetryCount = 0;
  std::string LayoutFileName;

 private:
  void StartOrStop(uint8_t operation);
  void Stop();
  bool OpenPort();
  void Retry(uint32_t limit, uint8_t failure);
  bool ReadAnswered() const;
  bool WriteAnswered() const;
  void Request(uint8_t function, uint16_t reg, uint16_t value);
  void FormRead();
  void FormReadStep();
  void FormWrite();
  void FormWriteStep();
  void Prepare();
  void EndRead();
  void EndWrite();
  void Finish(FormRun run, const std::string& status);
  // The port failed mid-sequence (a device server's connection lost): ends
  // the sequence as failed and says why, with the remedy.
  void EndOnPortFailure(PortFailure failure);
  void SetStatus(const std::string& text);
  void OnActivePowerChanged();
  void OnDeratingChanged();
  void OnSpiChanged();
  void OnNarrowChanged();
  void SetEnabled(int first, int last, bool enabled);
  bool Cei() const { return ctx_.handover.FormMode == formmode::kCei; }
  bool WriteLayout();
  bool PrintPage(Surface& page, const std::string& where);
  void RedrawChart() { ++chartRevision_; }

  std::string DroppedList(const std::vector<DroppedField>& dropped) const;

  // What the user can change on the form, as it shows now.
  struct ShownState {
    std::array<std::string, kFieldControls> fields;
    std::array<bool, 8> radios;
    std::array<int, 11> lists;
    bool sixKw;
    friend bool operator==(const ShownState&, const ShownState&) = default;
  };
  ShownState Shown() const;
  // What the form shows now is what a file holds (or what it opened with, or
  // what the user chose to discard).
  void KeepShown() {
    kept_ = Shown();
    readSinceKept_ = false;
  }

  FormContext ctx_;
  PollCycle cycle_;
  FormOutcome outcome_;
  uint32_t chartRevision_ = 0;
  // The write's own account of why it ended short, shown instead of the
  // plain result text; empty for the usual texts.
  std::string writeEndText_;
  int skippedField_ = -1;  // a changed field that the unit had no register for
  // Every register the write had acknowledged, with what it sent and the
  // name the form gives it: read back before the write may say "Set OK".
  struct Written {
    uint16_t reg;
    uint16_t value;
    int field;  // the form's field, or -1 for a list, the mode or "6kW System"
    std::string name;
  };
  std::vector<Written> written_;
  uint8_t readBackBlock_ = 0;  // the next block of 45 registers to read back
  // Changes the user let the write leave behind: no "Set OK" for it either.
  std::string leftBehind_;
  void Acknowledged(int field, const std::string& name);
  bool ReadBackNext();
  bool ReadBackMatches();
  ShownState kept_{};  // as the form opened, or was last loaded or saved
  // The inverter's values filled the form since: entries no file holds even
  // where they look the same.
  bool readSinceKept_ = false;
};

}  // namespace pel
