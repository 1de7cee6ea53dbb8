#pragma once
// Setting the link up and taking it down: the two roles, the address fields,
// the login with the service code, the link's state texts and boxes. The
// packets carried once it is up belong to the relays.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "remote/LinkSocket.h"
#include "remote/RemoteHost.h"
#include "shell/RunState.h"
#include "text/Texts.h"

namespace pel {

// The Net Set page's fields, as read from the window.
struct LinkFields {
  std::string SecondText;    // 1028 "Service IP:"; exactly "ss" makes this copy the service side
  std::string ValueText;     // 1003 "Service Port:"
  uint32_t NumberField = 0;  // 1027 "Service Code:"
};

constexpr int kLinkStateLabel = 1013;  // beside "State:"
// Repetitions of the site's login, counting the first sending, before it gives up.
constexpr uint32_t kLoginTries = 5;
// The service side's guard against guessing the code: after the n-th wrong
// code from an address, that address is not heard for n ticks of timer 1;
// a connection is closed after a few wrong codes, and an address is refused
// after more, until listening starts again. A site that gives one wrong code
// repeats it four times in five seconds and is never refused for it.
constexpr uint32_t kWrongCodesPerConnection = 5;
constexpr uint32_t kWrongCodesPerAddress = 10;

class LinkConnection {
 public:
  LinkConnection(RunState& run, const Texts& texts, LinkSocket& socket, RemoteHost& host);

  void OnConnectButton(const LinkFields& fields);
  void StartListening(const LinkFields& fields);
  void ConnectToServer(const LinkFields& fields);

  // Socket notifications.
  void OnConnected(bool ok);
  void OnAccept();
  void OnClose();

  // A message while the login is pending (RemoteState 1), on either side.
  void OnLoginMessage(const uint8_t* message, size_t count);
  bool IsLogin(const uint8_t* message, size_t count) const;
  // Service side: a login matched; it is sent back.
  void AnswerLogin();
  // Site side, every tick of timer 1: the login's repetitions and give-up.
  void OnTimer1();

 private:
  void ShowState(int text);
  void ShowLinkText(size_t toolText, int seconds = 0);
  void OnWrongCode();

  RunState& run_;
  const Texts& texts_;
  LinkSocket& socket_;
  RemoteHost& host_;
  std::string login_;         // LinkLogin: holds the service code, so it never leaves memory
  uint32_t acceptCount_ = 0;  // AcceptCount
  bool connecting_ = false;
  std::map<std::string, uint32_t> wrongCodes_;  // by peer address, since listening began
  std::string peer_;                            // of the connection served
  uint32_t wrongOnConnection_ = 0;
  uint32_t deafTicks_ = 0;  // ticks of timer 1 in which no login is heard
};

}  // namespace pel
