/*
 * Recognises a TCP port name by its scheme and splits the rest into host and port by its text
 * alone, with no name lookup, giving nothing when a part is malformed.
 */
#include "link/TcpPortName.h"

namespace pel {

namespace {
constexpr std::string_view kScheme = "tcp://";
}  // namespace

bool IsTcpPortName(std::string_view name) {
  if (name.size() < kScheme.size()) return false;
  for (size_t i = 0; i < kScheme.size(); ++i) {
    char c = name[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != kScheme[i]) return false;
  }
  return true;
}

std::optional<TcpAddress> ParseTcpPortName(std::string_view name) {
  if (!IsTcpPortName(name)) return std::nullopt;
  std::string_view rest = name.substr(kScheme.size());
  // A trailing slash is how such addresses are often copied from a browser.
  if (!rest.empty() && rest.back() == '/') rest.remove_suffix(1);
  // The last colon splits, since an IPv6 host has colons of its own: "[fe80::1]:4001" gives
  // "[fe80::1]" and "4001".
  const size_t colon = rest.rfind(':');
  if (colon == std::string_view::npos) return std::nullopt;
  std::string_view host = rest.substr(0, colon);
  const std::string_view digits = rest.substr(colon + 1);
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
    host = host.substr(1, host.size() - 2);
  } else if (host.find(':') != std::string_view::npos) {
    return std::nullopt;  // an IPv6 address needs its brackets
  }
  // At most five digits keep the port sum below within 99999, so it cannot overflow; "00080" still
  // passes as 80.
  if (host.empty() || digits.empty() || digits.size() > 5) return std::nullopt;
  // Where char is signed, bytes from 0x80 up are negative and so refused by the c < 0x21 test too.
  for (const char c : host)
    if (c == ' ' || c == '/' || c == '[' || c == ']' || c == '@' || c < 0x21 || c == 0x7F)
      return std::nullopt;
  uint32_t port = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    port = port * 10 + static_cast<uint32_t>(c - '0');
  }
  if (port < 1 || port > 65535) return std::nullopt;
  return TcpAddress{std::string(host), static_cast<uint16_t>(port)};
}

}  // namespace pel
