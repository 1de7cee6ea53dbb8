#pragma once
// A value a page shows, as data: what the CLI prints and what callers look
// up, so that none of them reads a label of the window to learn it.

#include <string>
#include <vector>

namespace pel {

struct PageValue {
  int id = 0;        // the control that shows it (a page names its ids in its header)
  std::string name;  // its caption in the language in use; empty for a value without one
  std::string text;  // the value as the page shows it
};

// The value shown by control `id` among `values`; empty when there is none.
std::string ValueShownBy(const std::vector<PageValue>& values, int id);

}  // namespace pel
