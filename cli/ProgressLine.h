#pragma once
// Progress of a long operation on a stream: a bar redrawn in place on a
// terminal, plain lines (each phase, every tenth of the way) otherwise, so a
// log shows how far it got and a terminal never looks frozen.

#include <cstdint>
#include <cstdio>
#include <string>

namespace pel::cli {

class ProgressLine {
 public:
  explicit ProgressLine(std::FILE* out);
  ~ProgressLine() { Finish(); }

  // `phase` names what is happening; `done` of `total` steps (total 0: no
  // count yet); `seconds` since the phase began.
  void Show(const std::string& phase, uint32_t done, uint32_t total, double seconds);
  // Ends the bar's line on a terminal.
  void Finish();

  bool Terminal() const { return terminal_; }

 private:
  std::FILE* out_;
  bool terminal_;
  bool drawn_ = false;
  std::string lastPhase_;
  int steps_;  // plain lines per whole run
  int lastTenth_ = -1;
  std::string lastDrawn_;
};

}  // namespace pel::cli
