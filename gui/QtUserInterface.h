#pragma once
// The desktop side of the core's requests: message boxes, the file dialog,
// the document viewer and the small dialogs. In recording mode (tests) nothing
// blocks: messages, documents and end requests are recorded, dialogs are shown
// without a modal loop.

#include <QDialog>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "gridform/FormContext.h"
#include "shell/UserInterface.h"

namespace pel {

enum class UiMode { Modal, Recording };

class QtUserInterface : public UserInterface, public LayoutSaveDialog {
 public:
  explicit QtUserInterface(UiMode mode) : mode_(mode) {}

  // Where layout files and PDFs are offered to be kept, and looked for.
  void SetDocumentsDir(std::string dir) { documentsDir_ = std::move(dir); }

  // The window the boxes belong to, and how to end its run.
  void SetMainWindow(QWidget* window, std::function<void()> endRun);
  // Makes the grid-code form's window for a handover, with the window as its
  // parent; RunForm runs it.
  using FormMaker = std::function<QDialog*(const FormHandover& handover, QWidget* parent)>;
  void SetFormMaker(FormMaker maker) { formMaker_ = std::move(maker); }
  // Runs File > Find inverter... over the window: the address chosen, or nothing.
  using Finder =
      std::function<std::optional<uint8_t>(const std::string& portName, QWidget* parent)>;
  void SetFinder(Finder finder) { finder_ = std::move(finder); }

  void ShowMessage(const Message& message) override;
  bool AskOpenFile(const std::string& filter, const std::string& start, std::string& path) override;
  bool OpenDocument(const std::string& path) override;
  bool AskYesNo(const Message& question) override;
  SaveChoice AskSaveOrDiscard(const SaveQuestion& question) override;
  void RunAbout(const std::string& title, const std::string& group,
                const std::string (&lines)[4]) override;
  void RunPlaceholderDialog() override;
  void RunForm(const FormHandover& handover) override;
  std::optional<uint8_t> FindInverter(const std::string& portName) override {
    return finder_ ? finder_(portName, window_) : std::nullopt;
  }
  bool AskSaveFile(const std::string& filter, std::string& path) override;
  void EndMainWindow() override;
  bool AskSecret(const std::string& prompt, std::string& secret) override;
  // The print dialog on an A4 printer; choosing its PDF file writes the same
  // A4 page at the PDF's fixed resolution instead. Null when cancelled.
  std::unique_ptr<Surface> AskPrinter() override;
  std::unique_ptr<Surface> PdfPage(const std::string& path, std::string& reason) override;

  // Recording mode.
  std::vector<Message> messages;
  std::vector<std::string> documents;
  std::string openFileAnswer;            // empty: the file dialog is cancelled
  std::string saveFileAnswer;            // empty: the save dialog is cancelled
  std::vector<std::string> saveFilters;  // the filters the save dialog was asked with
  // The folder each file or print dialog opened in, in order.
  std::vector<std::string> offeredFolders;
  std::string secretAnswer;  // empty: the masked entry is cancelled
  int endRequests = 0;
  std::vector<Message> questions;
  bool yesNoAnswer = false;
  std::vector<SaveQuestion> saveQuestions;
  SaveChoice saveChoice = SaveChoice::Cancel;
  int printDialogs = 0;  // the print dialog is never shown: a test gets null
  QWidget* LastDialog() const { return lastDialog_; }

 private:
  void RunDialog(QDialog* dialog);
  // The window a box or file dialog belongs to: the form while it runs over
  // the main window, else the main window.
  QWidget* Owner() const;

  UiMode mode_;
  std::string documentsDir_;
  QPointer<QWidget> window_;
  std::function<void()> endRun_;
  FormMaker formMaker_;
  Finder finder_;
  QPointer<QWidget> lastDialog_;
};

}  // namespace pel
