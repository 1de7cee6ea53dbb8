#include "remote/LinkLogin.h"

#include <algorithm>

#include "text/Format.h"

namespace pel {

std::string LinkLoginText(uint32_t serviceCode) {
  return Format("CODE=%4d", static_cast<int>(serviceCode));
}

uint32_t LinkPortOf(std::string_view valueText) {
  auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!valueText.empty() && blank(valueText.front())) valueText.remove_prefix(1);
  while (!valueText.empty() && blank(valueText.back())) valueText.remove_suffix(1);
  uint32_t port = 0;
  for (const char c : valueText) {
    if (c < '0' || c > '9') break;
    // Anything this large is out of range already; stop before it wraps.
    port = std::min<uint32_t>(port * 10 + static_cast<uint32_t>(c - '0'), 100000);
  }
  return port;
}

bool IsLoginMessage(const uint8_t* message, size_t count, const std::string& login) {
  const uint8_t* end = std::find(message, message + count, uint8_t{0});
  const size_t length = static_cast<size_t>(end - message);
  // On a stream the peer's first packet can come in the same read as its
  // echo of the login; the login counts, the packet is repeated anyway.
  const size_t compared = std::min(length, login.size());
  const bool followedByPacket = length > login.size() && message[login.size()] < '0';
  return (length == login.size() || followedByPacket) &&
         std::equal(message, message + compared, login.begin(),
                    [](uint8_t a, char b) { return a == static_cast<uint8_t>(b); });
}

}  // namespace pel
