#pragma once
// A window for the remote link in tests: controls by id, messages recorded,
// and Start/Stop and the page layout as the main window runs them.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "firmware/FwImage.h"
#include "remote/RemoteHost.h"
#include "shell/RunState.h"

namespace pel::test {

class FakeRemoteHost : public RemoteHost {
 public:
  explicit FakeRemoteHost(RunState& run) : run_(run) {}

  void SelectPage(uint8_t page) override {
    pagesSelected.push_back(page);
    // The layout stops a run there and takes a remote operation back to ready.
    run_.CurrentPage = page;
    PollStep = 0;
    if (run_.RemoteState > 2) run_.RemoteState = 2;
  }
  void StartStop() override {
    ++startStops;
    if (PollStep != 0) {
      PollStep = 0;
      if (run_.RemoteMode == 1) run_.Timer1PeriodMs = 1000;
    } else {
      PollStep = 1;
      if (run_.RemoteMode == 1) run_.Timer1PeriodMs = 200;
    }
  }
  bool Running() const override { return PollStep != 0; }
  void DropRunStep() override { PollStep = 0; }
  std::string ControlText(int id) const override {
    auto it = texts.find(id);
    return it == texts.end() ? std::string() : it->second;
  }
  void ShowControlText(int id, std::string_view text) override {
    texts[id] = std::string(text);
    shown.emplace_back(id, std::string(text));
  }
  void EnableControl(int id, bool enabled) override { this->enabled[id] = enabled; }
  void ShowMessage(const Message& message) override { messages.push_back(message); }
  FwImage& Image() override { return *image; }
  void OnLinkEvent(LinkEvent event) override { events.push_back(event); }

  bool Enabled(int id) const {
    auto it = enabled.find(id);
    return it == enabled.end() || it->second;
  }
  std::string State() const { return ControlText(1013); }

  std::map<int, std::string> texts;
  std::vector<std::pair<int, std::string>> shown;
  std::map<int, bool> enabled;
  std::vector<Message> messages;
  std::vector<LinkEvent> events;
  std::vector<uint8_t> pagesSelected;
  int startStops = 0;
  uint8_t PollStep = 0;  // the window's polling run
  std::unique_ptr<FwImage> image = std::make_unique<FwImage>();

 private:
  RunState& run_;
};

}  // namespace pel::test
