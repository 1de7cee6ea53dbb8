#pragma once
// What the core asks of the desktop: message boxes, file dialogs, opening a
// document with its viewer, and the small modal dialogs.

#include <memory>
#include <optional>
#include <string>

#include "shell/FormHandover.h"
#include "ui/Surface.h"

namespace pel {

enum class MessageIcon : uint8_t { None, Information, Warning, Error };

struct Message {
  std::string text;
  std::string caption;  // empty: the program's name
  MessageIcon icon = MessageIcon::None;
  std::string detail;  // extra lines below the text (a system reason, a remedy)
};

// The answers to a question about entries a close would lose.
enum class SaveChoice : uint8_t { Save, Discard, Cancel };

// Such a question, with its answers' labels in the window's language.
struct SaveQuestion {
  Message message;
  std::string save;
  std::string discard;
  std::string cancel;
};

class UserInterface {
 public:
  virtual ~UserInterface() = default;

  virtual void ShowMessage(const Message& message) = 0;
  // Asks for an existing file; `filter` is "Name (*.a *.b)". False when cancelled.
  virtual bool AskOpenFile(const std::string& filter, const std::string& start,
                           std::string& path) = 0;
  // Asks for a secret (the Grid CMD page's unlock code) in a masked entry
  // that shows no characters. False when cancelled. The desktop neither keeps
  // nor echoes the answer. A desktop without such an entry answers false.
  virtual bool AskSecret(const std::string& prompt, std::string& secret) {
    (void)prompt;
    (void)secret;
    return false;
  }
  // Asks a question that is answered yes or no (Stop anyway?). A desktop that
  // cannot ask answers no: nothing is stopped without a yes.
  virtual bool AskYesNo(const Message& question) {
    (void)question;
    return false;
  }
  // Asks whether to save what would be lost, throw it away, or go back. A
  // desktop that cannot ask answers Cancel: nothing is thrown away unasked.
  virtual SaveChoice AskSaveOrDiscard(const SaveQuestion& question) {
    (void)question;
    return SaveChoice::Cancel;
  }
  // The print dialog: a page surface on the printer chosen, or null when the
  // user cancels or the desktop cannot print.
  virtual std::unique_ptr<Surface> AskPrinter() { return nullptr; }
  // Asks where to save a file; `filter` is "Name (*.ext)", `path` comes back
  // as the full path chosen. False when cancelled or the desktop has no dialog.
  virtual bool AskSaveFile(const std::string& filter, std::string& path) {
    (void)filter;
    (void)path;
    return false;
  }
  // An A4 page that is written as a PDF file at `path` when its job ends;
  // null, with the reason, when the desktop cannot make one.
  virtual std::unique_ptr<Surface> PdfPage(const std::string& path, std::string& reason) {
    (void)path;
    reason = "no PDF output on this desktop";
    return nullptr;
  }
  // Opens a document with the desktop's default viewer; false when the
  // document or a viewer for it cannot be found.
  virtual bool OpenDocument(const std::string& path) = 0;
  // Runs the About box, whose title and texts the core hands over.
  virtual void RunAbout(const std::string& title, const std::string& group,
                        const std::string (&lines)[4]) = 0;
  virtual void RunPlaceholderDialog() = 0;
  // Runs the grid-code form modally over the main window. A desktop without
  // the form (the CLI runs it headless by itself) shows nothing.
  virtual void RunForm(const FormHandover& handover) { (void)handover; }
  // Runs the search for the inverter's address on the port `portName`
  // (File > Find inverter...): the address the user chose, or nothing.
  virtual std::optional<uint8_t> FindInverter(const std::string& portName) {
    (void)portName;
    return std::nullopt;
  }
  // Ends the main window's run (Exit, Escape, the close request).
  virtual void EndMainWindow() = 0;
};

}  // namespace pel
