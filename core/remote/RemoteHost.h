#pragma once
// What the remote link needs of the window it serves: the main window, the
// headless site of the CLI, or a test. The window's run state (page shown,
// the link's own state) is handed to the link by reference; the polling run
// belongs to the window's poll cycle and is reached through here.

#include <cstdint>
#include <string>
#include <string_view>

#include "shell/UserInterface.h"

namespace pel {

struct FwImage;

// Moments of the link that a front end without a window reports on its own.
enum class LinkEvent : uint8_t {
  Listening,      // the service side listens
  Connected,      // the site has reached the service side; the login goes out
  ConnectFailed,  // the site could not reach it
  LoggedIn,       // both sides gave the same service code
  LoginGivenUp,   // the site had no answer to five logins
  Closed,         // the peer closed the connection
};

class RemoteHost {
 public:
  virtual ~RemoteHost() = default;

  // Selects the page's tab and lays the page out (which stops a running
  // polling run there and takes a remote operation back to ready).
  virtual void SelectPage(uint8_t page) = 0;
  // Start or Stop, as button 1001 does it.
  virtual void StartStop() = 0;
  // True while the window's polling run goes on.
  virtual bool Running() const = 0;
  // The login was given up: the run's step goes back to 0 (no run goes on
  // without the link that asked for it).
  virtual void DropRunStep() = 0;
  // Service side: the site's run of the page shown has ended by itself, so
  // the run here ends without a question and without a packet.
  virtual void PeerRunEnded() {}
  // The text of a control as the window shows it ("" for one it lacks).
  virtual std::string ControlText(int id) const = 0;
  // Sets a label's text and repaints it over the background.
  virtual void ShowControlText(int id, std::string_view text) = 0;
  virtual void EnableControl(int id, bool enabled) = 0;
  virtual void ShowMessage(const Message& message) = 0;
  virtual FwImage& Image() = 0;
  virtual void OnLinkEvent(LinkEvent event) { (void)event; }
};

}  // namespace pel
