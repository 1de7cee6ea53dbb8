/*
 * Prints the help text by walking three tables: the options and the environment variables held
 * here, and the commands from Commands(). Each entry becomes a head, its name and any placeholder
 * for the value, followed by its text, which PrintWrapped breaks between words. Options have the
 * text beside the head from column 18; commands and variables have it on the lines below, indented
 * by 6.
 */
#include "Usage.h"

#include <string>

#include "Commands.h"

namespace pel::cli {

std::span<const GlobalOption> GlobalOptions() {
  // Static because the returned span only points at the rows and must stay valid after the call.
  static const GlobalOption kOptions[] = {
      {"--port", "NAME",
       "the serial port (default: the configuration file's); given several times, or as a "
       "pattern (/dev/ttyUSB*), flash, autotest, productset, snapshot and info run on every "
       "port at once, each unit on its own; tcp://HOST:PORT reaches a serial device server "
       "that carries the line's bytes over TCP"},
      {"--addr", "N", "the inverter's address, 1 to 255 (default: the configuration file's)"},
      {"--period", "MS", "the poll period, 150 to 60000 ms (default: the configuration file's)"},
      {"--timeout", "S",
       "give up on an operation after S seconds, a whole number from 1 to 604800 (default 20)"},
      {"--json", "", "print the outcome and values as JSON, with the run's counters"},
      {"--trace", "FILE",
       "write every frame on the line, one decoded line each (- for standard "
       "error)"},
      {"--stats", "", "print the run's counters at the end, on standard error"},
      {"--echo", "",
       "the adapter repeats what it sends (a two-wire adapter that hears itself): "
       "take that back before each answer"},
      {"--log", "FILE",
       "the log of a batch of several ports (default: Batch log.csv in the documents folder)"},
      {"--help", "", "this text"},
      {"--version", "", "the version and the folders this copy reads and writes"},
  };
  return kOptions;
}

std::span<const EnvironmentVariable> EnvironmentVariables() {
  static const EnvironmentVariable kVariables[] = {
      {"PELLATOR_UNLOCK_CODE",
       "the six-character unlock code of the grid commands; without it gridcmd asks for it "
       "(masked). Never given on the command line"},
      {"PELLATOR_LINK_CODE",
       "the four-digit code of the remote link for site, in place of --code, which other users "
       "can read in the process list"},
  };
  return kVariables;
}

namespace {

// Prints `text` from column `indent`, broken between words before column 80.
void PrintWrapped(FILE* out, std::string_view text, size_t indent, size_t firstColumn) {
  size_t column = firstColumn;
  while (!text.empty()) {
    const size_t space = text.find(' ');
    const std::string_view word = text.substr(0, space);
    // Columns count bytes from 0, and a line is filled up to 79: at column 70 a word of 8 still
    // fits behind its space (70 + 1 + 8 = 79), one of 9 goes to the next line. Without the first
    // test, a word too long for any line would break again at a line's start and leave that line
    // empty.
    if (column > indent && column + 1 + word.size() > 79) {
      std::fprintf(out, "\n%*s", static_cast<int>(indent), "");
      column = indent;
    } else if (column > indent) {
      std::fputc(' ', out);
      ++column;
    } else {
      // Only padding, no separating space: 6 blanks for a command, whose text starts at column 0,
      // and none for an option head already filled to 18.
      for (; column < indent; ++column) std::fputc(' ', out);
    }
    // A string_view need not end in a zero, so the length is passed along.
    std::fprintf(out, "%.*s", static_cast<int>(word.size()), word.data());
    column += word.size();
    text = space == std::string_view::npos ? std::string_view() : text.substr(space + 1);
  }
  std::fputc('\n', out);
}

}  // namespace

void PrintUsage(FILE* out) {
  std::fprintf(out,
               "usage: pellator-cli [OPTIONS] COMMAND [ARGS]\n"
               "       pellator-cli --help | --version\n\n"
               "The pages of the PV inverter service tool without a window, one operation a\n"
               "call. The options go before the command.\n\n"
               "options:\n");
  for (const GlobalOption& o : GlobalOptions()) {
    std::string head = "  " + std::string(o.name);
    if (!o.value.empty()) head += " " + std::string(o.value);
    // "  --port NAME" is 13 characters and gets 5 blanks; a head longer than 18 is left whole, and
    // PrintWrapped then separates the text from it.
    if (head.size() < 18) head.resize(18, ' ');
    std::fprintf(out, "%s", head.c_str());
    PrintWrapped(out, o.text, 18, head.size());
  }
  std::fprintf(out, "\ncommands:\n");
  for (const Command& c : Commands()) {
    std::string head = "  " + std::string(c.name);
    if (!c.usage.empty()) head += " " + std::string(c.usage);
    std::fprintf(out, "%s\n", head.c_str());
    PrintWrapped(out, c.summary, 6, 0);
  }
  std::fprintf(out, "\nenvironment:\n");
  for (const EnvironmentVariable& v : EnvironmentVariables()) {
    std::fprintf(out, "  %s\n", std::string(v.name).c_str());
    PrintWrapped(out, v.text, 6, 0);
  }
  std::fprintf(out,
               "\nexit status: 0 done, 1 the inverter refused or did not answer, 2 usage or\n"
               "port error\n");
}

}  // namespace pel::cli
