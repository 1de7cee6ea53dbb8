/*
 * Turns progress reports into output in one of two forms, chosen once at construction by whether
 * the stream is a terminal. On a terminal, Show redraws a single line in place; elsewhere it
 * prints a line when the phase or the step reached changes. Both forms remember what they last
 * wrote so that repeats are dropped, and Finish ends a drawn line.
 */
#include "ProgressLine.h"

#include <unistd.h>

#include <cstdlib>

namespace pel::cli {
namespace {

constexpr int kBarWidth = 30;

}  // namespace

ProgressLine::ProgressLine(std::FILE* out)
    : out_(out),
      terminal_(isatty(fileno(out)) == 1),
      // A batch of several ports draws its own bar from each unit's lines,
      // and asks for one at every step.
      steps_(std::getenv("PELLATOR_PROGRESS_STEP") ? 100 : 10) {}

void ProgressLine::Show(const std::string& phase, uint32_t done, uint32_t total, double seconds) {
  const int percent = total == 0 ? 0 : static_cast<int>(uint64_t{done} * 100 / total);
  if (!terminal_) {
    if (phase != lastPhase_) {
      std::fprintf(out_, "%s\n", phase.c_str());
      lastPhase_ = phase;
    }
    // Widened to 64 bits so the product cannot overflow. With 10 steps, 37 of 120 gives 370 / 120
    // = 3, and the next line waits until 48 of 120 gives 4.
    const int tenth = total == 0 ? -1 : static_cast<int>(uint64_t{done} * steps_ / total);
    if (tenth != lastTenth_ && total != 0) {
      std::fprintf(out_, "%s %u/%u %d%%\n", phase.c_str(), done, total, percent);
      lastTenth_ = tenth;
    }
    std::fflush(out_);
    return;
  }
  std::string line;
  if (total == 0) {
    char t[32];
    std::snprintf(t, sizeof t, " %.0f s", seconds);
    line = phase + t;
  } else {
    const int filled = static_cast<int>(uint64_t{done} * kBarWidth / total);
    char counts[48];
    std::snprintf(counts, sizeof counts, "] %3d%% %u/%u", percent, done, total);
    line = phase + " [" + std::string(static_cast<size_t>(filled), '#') +
           std::string(static_cast<size_t>(kBarWidth - filled), '.') + counts;
  }
  if (line == lastDrawn_) return;
  std::fprintf(out_, "\r\033[K%s", line.c_str());
  std::fflush(out_);
  lastDrawn_ = line;
  drawn_ = true;
}

void ProgressLine::Finish() {
  if (!terminal_ || !drawn_) return;
  std::fprintf(out_, "\n");
  std::fflush(out_);
  drawn_ = false;
  // Without this, Show would take the same text after a finished bar for a repeat and skip it.
  lastDrawn_.clear();
}

}  // namespace pel::cli
