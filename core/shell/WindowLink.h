#pragma once
// What the main window tells a link to a second copy of the tool, when it has
// one: the moments the remote relay acts on. The window knows nothing else of
// the link; the program joins the two (app/AttachLink.h).

#include <cstdint>
#include <string>

namespace pel {

class WindowLink {
 public:
  virtual ~WindowLink() = default;
  // Net Set's Connect, with the fields as read: address ("ss" for the
  // service side), port and service code.
  virtual void OnConnectButton(const std::string& address, const std::string& port,
                               uint32_t code) = 0;
  virtual void AfterTabChange() = 0;
  virtual void AfterStartStop() = 0;
  virtual void OnTimer1() = 0;
  // The FW Update page's image goes to the site.
  virtual void PushImage() = 0;
};

}  // namespace pel
