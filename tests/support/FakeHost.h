#pragma once
// A desktop and a clock for tests: messages are recorded, time is virtual.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shell/Clock.h"
#include "shell/UserInterface.h"
#include "support/RecordingSurface.h"

namespace pel::test {

class FakeUi : public UserInterface {
 public:
  void ShowMessage(const Message& m) override {
    messages.push_back(m);
    if (onMessage) onMessage(m);
  }
  // Looks at the window as it stands while a box is up.
  std::function<void(const Message&)> onMessage;
  bool AskOpenFile(const std::string& filter, const std::string& start,
                   std::string& path) override {
    openFileFilters.push_back(filter);
    openFileStarts.push_back(start);
    if (openFileAnswer.empty()) return false;
    path = openFileAnswer;
    return true;
  }
  bool AskSaveFile(const std::string& filter, std::string& path) override {
    saveFileFilters.push_back(filter);
    if (saveFileAnswer.empty()) return false;
    path = saveFileAnswer;
    return true;
  }
  bool AskSecret(const std::string& prompt, std::string& secret) override {
    secretPrompts.push_back(prompt);
    if (!secretAnswer) return false;
    secret = *secretAnswer;
    return true;
  }
  bool OpenDocument(const std::string& path) override {
    documents.push_back(path);
    return documentViewer;
  }
  bool documentViewer = true;  // false: the system has nothing that shows the file
  bool AskYesNo(const Message& question) override {
    questions.push_back(question);
    return yesNoAnswer;
  }
  std::vector<Message> questions;
  bool yesNoAnswer = false;
  SaveChoice AskSaveOrDiscard(const SaveQuestion& question) override {
    saveQuestions.push_back(question);
    return saveChoice;
  }
  std::vector<SaveQuestion> saveQuestions;
  SaveChoice saveChoice = SaveChoice::Cancel;
  void RunAbout(const std::string& title, const std::string& group,
                const std::string (&lines)[4]) override {
    aboutTitle = title;
    aboutGroup = group;
    aboutLines.assign(lines, lines + 4);
  }
  void RunPlaceholderDialog() override { ++placeholderRuns; }
  void EndMainWindow() override { ++endRuns; }
  void RunForm(const FormHandover& handover) override { forms.push_back(handover); }
  std::unique_ptr<Surface> AskPrinter() override {
    ++printDialogs;
    if (!printer) return nullptr;
    return std::make_unique<BorrowedSurface>(*printer);
  }
  std::unique_ptr<Surface> PdfPage(const std::string& path, std::string& reason) override {
    pdfPaths.push_back(path);
    if (!pdf) {
      reason = pdfRefusal;
      return nullptr;
    }
    return std::make_unique<BorrowedSurface>(*pdf);
  }

  std::vector<Message> messages;
  std::vector<std::string> documents;
  std::string openFileAnswer;
  std::optional<std::string> secretAnswer;  // nullopt: the prompt is cancelled
  std::vector<std::string> secretPrompts;
  std::vector<std::string> openFileFilters;  // one per dialog shown
  std::vector<std::string> openFileStarts;   // the folder each opened in
  std::string saveFileAnswer;                // empty: the save dialog is cancelled
  std::vector<std::string> saveFileFilters;  // one per save dialog shown
  std::vector<FormHandover> forms;           // one per grid-code form run
  std::string aboutTitle, aboutGroup;
  std::vector<std::string> aboutLines;
  int placeholderRuns = 0;
  int endRuns = 0;
  Surface* printer = nullptr;  // null: the print dialog is cancelled
  int printDialogs = 0;
  Surface* pdf = nullptr;  // null: no PDF can be made, for `pdfRefusal`
  std::string pdfRefusal = "Permission denied";
  std::vector<std::string> pdfPaths;
};

class FakeClock : public Clock {
 public:
  LocalTime Now() const override { return now; }
  void WaitMs(uint32_t ms) override { waitedMs += ms; }
  LocalTime now{2026, 12, 18, 9, 30, 15};
  uint64_t waitedMs = 0;
};

}  // namespace pel::test
