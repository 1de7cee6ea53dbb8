#pragma once
// The desktop's part for a terminal: messages go to the error stream and are
// kept, so that a command can tell a port error from an inverter's silence.

#include <string>
#include <utility>
#include <vector>

#include "shell/UserInterface.h"

namespace pel::cli {

class ConsoleUi : public UserInterface {
 public:
  void ShowMessage(const Message& message) override;
  bool AskOpenFile(const std::string&, const std::string&, std::string&) override { return false; }
  bool OpenDocument(const std::string&) override { return false; }
  void RunAbout(const std::string&, const std::string&, const std::string (&)[4]) override {}
  void RunPlaceholderDialog() override {}
  void EndMainWindow() override {}

  // Remedies that speak of the window's fields, and what a terminal user
  // does instead (the options of the command line).
  std::vector<std::pair<std::string, std::string>> remedies;
  bool quiet = false;
  std::vector<Message> messages;
};

}  // namespace pel::cli
