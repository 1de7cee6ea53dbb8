/*
 * Brings the link up and down for both roles and keeps its progress in the shared run state:
 * RemoteMode is 1 on the site and 2 on the service side, RemoteState is 1 while the login is
 * pending and 2 once it matched. The site connects, sends its login and repeats it from the timer.
 * The service side accepts one peer, compares the login with its own and sends it back, and that
 * echo completes the site's login. Wrong codes are counted per address and per connection, and
 * both counts can close the socket.
 */
#include "remote/LinkConnection.h"

#include "remote/LinkLogin.h"
#include "text/Format.h"
#include "ui/MainWindowTemplate.h"

namespace pel {

namespace {
// sTitleString entries of the link.
constexpr int kNetSystemReady = 40;
constexpr int kNewConnectionIn = 41;
constexpr int kConnectionLost = 42;
constexpr int kWaitForConnection = 43;
constexpr int kPortListenFail = 44;
constexpr int kPortInputWrong = 45;
constexpr int kConnectOk = 46;
constexpr int kConnectFail = 47;
constexpr int kConnectError = 48;
constexpr int kPortOrIpWrong = 49;
constexpr int kCodeWrong = 50;
}  // namespace

LinkConnection::LinkConnection(RunState& run, const Texts& texts, LinkSocket& socket,
                               RemoteHost& host)
    : run_(run), texts_(texts), socket_(socket), host_(host) {}

void LinkConnection::ShowState(int text) {
  host_.ShowControlText(kLinkStateLabel, texts_.sTitleString[static_cast<size_t>(text)]);
}

void LinkConnection::ShowLinkText(size_t toolText, int seconds) {
  const std::string& format = texts_.sToolText[toolText];
  host_.ShowControlText(kLinkStateLabel, Format(format.c_str(), peer_.c_str(), seconds));
}

void LinkConnection::OnConnectButton(const LinkFields& fields) {
  if (fields.SecondText == "ss") {
    StartListening(fields);
  } else {
    ConnectToServer(fields);
  }
}

void LinkConnection::StartListening(const LinkFields& fields) {
  const uint32_t port = LinkPortOf(fields.ValueText);
  login_ = LinkLoginText(fields.NumberField);
  if (!LinkPortValid(port)) {
    host_.ShowMessage({texts_.sTitleString[kPortInputWrong], "", MessageIcon::None, ""});
    return;
  }
  // The run state and the counters change after the port is bound, so a failed listen leaves an
  // earlier role in place.
  if (!socket_.Listen(static_cast<uint16_t>(port))) {
    host_.ShowMessage({texts_.sTitleString[kPortListenFail], "", MessageIcon::None, ""});
    return;
  }
  run_.RemoteMode = 2;
  run_.RemoteState = 1;
  acceptCount_ = 0;
  wrongCodes_.clear();
  deafTicks_ = 0;
  ShowState(kWaitForConnection);
  host_.OnLinkEvent(LinkEvent::Listening);
}

void LinkConnection::ConnectToServer(const LinkFields& fields) {
  if (socket_.Connected() || connecting_) socket_.Close();
  // Cleared before the port check: if the port is rejected, a late outcome of the dropped attempt
  // finds no connect pending and OnConnected ignores it.
  connecting_ = false;
  const uint32_t port = LinkPortOf(fields.ValueText);
  login_ = LinkLoginText(fields.NumberField);
  if (!LinkPortValid(port)) {
    host_.ShowMessage({texts_.sTitleString[kPortOrIpWrong], "", MessageIcon::None, ""});
    return;
  }
  // The connect does not hold the window: its outcome comes through OnConnected.
  connecting_ = true;
  socket_.Connect(fields.SecondText, static_cast<uint16_t>(port));
}

void LinkConnection::OnConnected(bool ok) {
  if (!connecting_) return;
  connecting_ = false;
  if (!ok) {
    socket_.Close();
    host_.ShowMessage({texts_.sTitleString[kConnectFail], texts_.sTitleString[kConnectError],
                       MessageIcon::Error, ""});
    host_.OnLinkEvent(LinkEvent::ConnectFailed);
    return;
  }
  run_.RemoteMode = 1;
  run_.RemoteState = 1;
  // RemotePending marks a login without an answer and AuxCounter counts the timer ticks since it
  // went out; OnTimer1 works from both.
  run_.AuxCounter = 0;
  run_.RemotePending = 1;
  ShowState(kConnectOk);
  host_.OnLinkEvent(LinkEvent::Connected);
  // This is the first of kLoginTries sendings. Ticks 1 to 4 send it again and tick 5 gives up, so
  // five go out in all.
  socket_.Send(reinterpret_cast<const uint8_t*>(login_.data()), login_.size());
}

void LinkConnection::OnAccept() {
  // Zero means the place is free. Every path that ends a served connection on this side must set
  // it back to 0, or each later peer would be refused.
  ++acceptCount_;
  if (acceptCount_ >= 2) {
    // One connection is served at a time; a further one is told so at once
    // rather than left waiting in the backlog.
    socket_.Refuse();
    return;
  }
  if (!socket_.Accept()) {
    acceptCount_ = 0;
    return;
  }
  peer_ = socket_.PeerAddress();
  wrongOnConnection_ = 0;
  // An address not seen before gets an entry with 0 here, so it passes the limit and starts with
  // no deaf ticks.
  const uint32_t wrong = wrongCodes_[peer_];
  if (wrong >= kWrongCodesPerAddress) {
    socket_.Close();
    acceptCount_ = 0;
    ShowLinkText(tooltext::kWrongCodeRefused);
    return;
  }
  deafTicks_ = wrong;  // a new connection does not shorten the wait
  run_.RemoteState = 1;
  ShowState(kNewConnectionIn);
}

void LinkConnection::OnClose() {
  // The site leaves its role altogether, while the service side stays in mode 2 and frees the
  // place for the next peer.
  socket_.Close();
  if (run_.RemoteMode == 1) {
    run_.RemoteMode = 0;
    run_.RemoteState = 0;
  } else {
    // The service side keeps listening and takes the next connection.
    acceptCount_ = 0;
    // States above 2 fall back to 2; a login still pending stays at 1, and the next OnAccept sets
    // 1 in either case.
    if (run_.RemoteState > 2) run_.RemoteState = 2;
  }
  ShowState(kConnectionLost);
  // Gives back the two buttons that OnLoginMessage disables on the site.
  host_.EnableControl(id::kStartStop, true);
  host_.EnableControl(id::kPageButton, true);
  host_.OnLinkEvent(LinkEvent::Closed);
}

bool LinkConnection::IsLogin(const uint8_t* message, size_t count) const {
  return IsLoginMessage(message, count, login_);
}

void LinkConnection::OnWrongCode() {
  // The count by address outlives the connection, while wrongOnConnection_ starts again at each
  // accept. Five wrong codes close the first connection with the address at 5; five more on a
  // second one bring it to 10, and from then on OnAccept turns it away.
  const uint32_t wrong = ++wrongCodes_[peer_];
  ++wrongOnConnection_;
  deafTicks_ = wrong;
  if (wrong >= kWrongCodesPerAddress || wrongOnConnection_ >= kWrongCodesPerConnection) {
    socket_.Close();
    acceptCount_ = 0;
    // The tenth code can reach both limits at once, so the address limit is asked first and its
    // text wins.
    ShowLinkText(wrong >= kWrongCodesPerAddress ? tooltext::kWrongCodeRefused
                                                : tooltext::kWrongCodeClosed);
    return;
  }
  ShowLinkText(tooltext::kWrongCodeFrom, static_cast<int>(wrong));
}

void LinkConnection::OnLoginMessage(const uint8_t* message, size_t count) {
  if (run_.RemoteMode == 2) {
    // While the address waits out its last wrong code nothing it sends is
    // heard, a right code included: guessing costs time per try.
    if (deafTicks_ > 0) return;
    if (!IsLogin(message, count)) return OnWrongCode();
    // A right code wipes the address's record, so a later mistake counts as its first again.
    wrongCodes_.erase(peer_);
  } else if (!IsLogin(message, count)) {
    // The site drops a text that differs without a reply; its own repetitions go on until OnTimer1
    // gives up.
    return;
  }
  if (run_.RemoteMode == 2) {
    run_.RemoteState = 2;
    AnswerLogin();
    host_.OnLinkEvent(LinkEvent::LoggedIn);
    return;
  }
  if (run_.RemoteMode != 1) return;
  // Ends the repetitions, since OnTimer1 sends while this is 1.
  run_.RemotePending = 0;
  run_.RemoteState = 2;
  run_.AuxCounter = 0;
  ShowState(kNetSystemReady);
  // The service side is in charge now: the site's user neither starts runs
  // nor reconnects until the link closes.
  host_.EnableControl(id::kStartStop, false);
  host_.EnableControl(id::kPageButton, false);
  host_.OnLinkEvent(LinkEvent::LoggedIn);
}

void LinkConnection::AnswerLogin() {
  run_.AuxCounter = 0;
  socket_.Send(reinterpret_cast<const uint8_t*>(login_.data()), login_.size());
  ShowState(kNetSystemReady);
}

void LinkConnection::OnTimer1() {
  // The wait runs down whether or not a peer is connected; OnAccept sets it again from the
  // address's count.
  if (run_.RemoteMode == 2 && deafTicks_ > 0) --deafTicks_;
  if (run_.RemoteMode != 1 || run_.RemotePending != 1 || run_.RemoteState >= 2) return;
  ++run_.AuxCounter;
  if (run_.AuxCounter < kLoginTries) {
    socket_.Send(reinterpret_cast<const uint8_t*>(login_.data()), login_.size());
    return;
  }
  // Closing from this side brings no OnLinkClose, so the mode, state and pending flag must be
  // reset here by hand.
  socket_.Close();
  host_.ShowMessage({texts_.sTitleString[kCodeWrong], texts_.sTitleString[kConnectError],
                     MessageIcon::Error, ""});
  // The state no longer claims the connection it had before the login failed.
  ShowState(kCodeWrong);
  run_.AuxCounter = 0;
  host_.DropRunStep();
  run_.RemotePending = 0;
  run_.RemoteState = 0;
  run_.RemoteMode = 0;
  host_.OnLinkEvent(LinkEvent::LoginGivenUp);
}

}  // namespace pel
