#include "TerminalText.h"

#include <cstdio>

#include "text/JsonText.h"

namespace pel::cli {

std::string EscapedForTerminal(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  auto escape = [&out](unsigned char u) {
    char esc[8];
    std::snprintf(esc, sizeof esc, "\\x%02X", u);
    out += esc;
  };
  for (size_t i = 0; i < text.size(); ++i) {
    const auto u = static_cast<unsigned char>(text[i]);
    if (u < 0x20 || u == 0x7F) {
      escape(u);
    } else if (u < 0x80) {
      out += text[i];
    } else if (const size_t n = Utf8SequenceLength(text, i); n == 0) {
      escape(u);  // no character: a terminal might take it for a control
    } else if (n == 2 && u == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0) {
      // U+0080..U+009F are the C1 controls (CSI among them).
      escape(u);
      escape(static_cast<unsigned char>(text[i + 1]));
      ++i;
    } else {
      out.append(text, i, n);
      i += n - 1;
    }
  }
  return out;
}

}  // namespace pel::cli
