/*
 * Fills the unlock code from the environment if the variable is set, and otherwise from a hidden
 * terminal prompt. Both sources go through the code's own Set, which decides whether the text is
 * accepted. Buffers that held typed characters are wiped after use.
 */
#include "SecretPrompt.h"

#include <cstdlib>
#include <cstring>

#ifdef _WIN32
#include <conio.h>
#include <io.h>
#else
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>
#endif

namespace pel::cli {
namespace {

// Reads one line from the terminal with echo off. False when there is no
// terminal to ask.
#ifdef _WIN32
bool AskMasked(const char* prompt, std::string& answer) {
  if (!_isatty(_fileno(stdin))) return false;
  _cputs(prompt);
  char buffer[128];
  size_t length = 0;
  for (int ch = _getch(); ch != '\r' && ch != '\n' && ch != EOF; ch = _getch()) {
    if (length < sizeof buffer) buffer[length++] = static_cast<char>(ch);
  }
  _cputs("\r\n");
  answer.assign(buffer, length);
  WipeSecret(buffer, sizeof buffer);
  return true;
}
#else
bool AskMasked(const char* prompt, std::string& answer) {
  if (!isatty(STDIN_FILENO)) return false;
  const int tty = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (tty < 0) return false;
  termios saved{};
  const bool restore = tcgetattr(tty, &saved) == 0;
  if (restore) {
    termios quiet = saved;
    // ECHONL is cleared too, since in canonical mode it would echo the newline even with ECHO off;
    // the line break is written by hand after reading.
    quiet.c_lflag &= static_cast<tcflag_t>(~(ECHO | ECHONL));
    quiet.c_lflag |= ICANON;
    tcsetattr(tty, TCSAFLUSH, &quiet);
  }
  (void)!write(tty, prompt, std::strlen(prompt));
  char buffer[128];
  size_t length = 0;
  char ch = 0;
  while (read(tty, &ch, 1) == 1 && ch != '\n' && ch != '\r') {
    // Characters past 128 are read but dropped, so the loop still runs to the end of the line.
    if (length < sizeof buffer) buffer[length++] = ch;
  }
  if (restore) tcsetattr(tty, TCSAFLUSH, &saved);
  (void)!write(tty, "\n", 1);
  close(tty);
  answer.assign(buffer, length);
  WipeSecret(buffer, sizeof buffer);
  return true;
}
#endif

}  // namespace

bool ObtainUnlockCode(UnlockCode& code, std::string& error) {
  // A variable that is set decides alone: a bad value is an error and does not lead to the prompt.
  if (const char* given = std::getenv(kUnlockCodeVariable)) {
    if (code.Set(given)) return true;
    error = std::string(kUnlockCodeVariable) + " must hold six printable ASCII characters";
    return false;
  }
  std::string answer;
  if (!AskMasked("Unlock code (Enter for the built-in code): ", answer) || answer.empty())
    return true;  // the built-in code stays
  const bool taken = code.Set(answer);
  // Wiped before the result is looked at, so an accepted and a refused answer are both cleared.
  WipeSecret(answer.data(), answer.size());
  if (!taken) error = "the unlock code must be six printable ASCII characters";
  return taken;
}

}  // namespace pel::cli
