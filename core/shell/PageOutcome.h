#pragma once
// How a page's operation stands, as data: callers (the CLI's exit status, the
// remote link, tests) read this, never the texts, so a translation cannot
// change an outcome.

#include <cstdint>
#include <string>

namespace pel {

struct PageOutcome {
  enum class State : uint8_t {
    Idle,     // no operation yet, or one stopped before it had a result
    Running,  // started and not ended
    Done,     // ended with the page's success
    Failed,   // ended with one of the page's failures
  };
  State state = State::Idle;
  // The page's result code where it has them: 200..208 of the settings pages
  // (200 is success) and of the firmware transfer (204 is success); 0 for
  // pages whose outcome is only done or failed.
  uint8_t result = 0;
  std::string text;  // what the page shows for the outcome, in the language in use
  // The record the operation keeps (the self-test report) misses part of what
  // happened: a step whose result was not read, or a write that failed.
  bool recordIncomplete = false;
};

}  // namespace pel
