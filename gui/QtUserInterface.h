#pragma once
// The desktop side of the core's requests: message boxes, the file dialog,
// the document viewer and the small dialogs. In recording mode (tests) nothing
// blocks: messages, documents and end requests are recorded, dialogs are shown
// without a modal loop.

#include <QDialog>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "shell/UserInterface.h"

namespace pel {

enum class UiMode { Modal, Recording };

class QtUserInterface : public UserInterface {
 public:
  explicit QtUserInterface(UiMode mode) : mode_(mode) {}

  // The window the boxes belong to, and how to end its run.
  void SetMainWindow(QWidget* window, std::function<void()> endRun);

  void ShowMessage(const Message& message) override;
  bool AskOpenFile(const std::string& filter, const std::string& start, std::string& path) override;
  void OpenDocument(const std::string& path) override;
  void RunAbout(const std::string& title, const std::string& group,
                const std::string (&lines)[4]) override;
  void RunPlaceholderDialog() override;
  void EndMainWindow() override;
  bool AskSecret(const std::string& prompt, std::string& secret) override;
  // The print dialog on an A4 printer; choosing its PDF file writes the same
  // A4 page at the PDF's fixed resolution instead. Null when cancelled.
  std::unique_ptr<Surface> AskPrinter() override;
  std::unique_ptr<Surface> PdfPage(const std::string& path, std::string& reason) override;

  // Recording mode.
  std::vector<Message> messages;
  std::vector<std::string> documents;
  std::string openFileAnswer;  // empty: the file dialog is cancelled
  std::string secretAnswer;    // empty: the masked entry is cancelled
  int endRequests = 0;
  int printDialogs = 0;  // the print dialog is never shown: a test gets null
  QWidget* LastDialog() const { return lastDialog_; }

 private:
  void RunDialog(QDialog* dialog);

  UiMode mode_;
  QPointer<QWidget> window_;
  std::function<void()> endRun_;
  QPointer<QWidget> lastDialog_;
};

}  // namespace pel
