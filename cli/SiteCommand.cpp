// pellator-cli site: the site side of the remote service link without a
// window. It connects to the service desk, logs in with the service code,
// then does what the desk's packets say with its own poll cycle on its own
// serial port, copies its page's values back, and programs an image that the
// desk has pushed. Every state text goes to the standard output as a line.

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "CliSession.h"
#include "Commands.h"
#include "QtLinkSocket.h"
#include "TerminalText.h"
#include "app/AttachLink.h"
#include "app/MainDlgRemoteHost.h"
#include "remote/LinkLogin.h"
#include "remote/RemoteLink.h"
#include "ui/MainWindowTemplate.h"

namespace pel::cli {
namespace {

constexpr const char* kLinkCodeVariable = "PELLATOR_LINK_CODE";

// The label that holds a page's status text ("Step:", "Set Result:",
// "TestState:", "Op State:", "Set State:"); 0 where a page shows only values.
constexpr std::array<int, page::kCount> kStatusLabel = {
    0,     // Device Info
    0,     // Read CMD
    1013,  // Grid CMD
    1013,  // Parameter
    1013,  // Auto Test
    1011,  // FW Update
    1015,  // Product Set
    0,     // Net Set: its state texts come from the link itself
};

// The service code: four digits at most, from --code or the environment.
// It is a login secret, so no message repeats it.
std::optional<uint32_t> LinkCode(std::vector<std::string>& args, std::string& error) {
  std::optional<std::string> text = TakeValue(args, "--code");
  if (!text) {
    if (const char* env = std::getenv(kLinkCodeVariable)) text = env;
  }
  if (!text) {
    error = "site: the service code is missing (--code N or PELLATOR_LINK_CODE)";
    return std::nullopt;
  }
  const std::optional<uint32_t> code = ParseUnsignedArg(*text);
  if (!code || text->size() > 4) {
    error = "site: the service code must be a number of at most four digits";
    return std::nullopt;
  }
  return code;
}

// The page's status texts may carry what the inverter sent.
void PrintLine(std::string_view text) {
  std::printf("%s\n", EscapedForTerminal(std::string(text)).c_str());
  std::fflush(stdout);
}

}  // namespace

int RunSite(CliOptions& options) {
  std::string error;
  const std::optional<uint32_t> code = LinkCode(options.args, error);
  if (!code) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return exitcode::kUsage;
  }
  if (options.args.size() != 2) {
    std::fprintf(stderr, "site: expected HOST LINKPORT\n");
    return exitcode::kUsage;
  }
  const std::string host = options.args[0];
  // On the Net Set page "ss" makes the window the desk, listening on every
  // address. The site command only ever connects out.
  if (host == "ss") {
    std::fprintf(stderr, "site: ss is no host: the site connects to a service desk\n");
    return exitcode::kUsage;
  }
  const std::optional<uint32_t> port = ParseUnsignedArg(options.args[1]);
  if (!port || !LinkPortValid(*port)) {
    std::fprintf(stderr, "site: LINKPORT must be a number from 1 to 9998\n");
    return exitcode::kUsage;
  }

  // The socket outlives the session's core, which holds the link on it.
  QtLinkSocket link;
  CliSession session(options);
  MainDlg& dlg = session.dlg();
  MainDlgRemoteHost& linkHost = AttachLink(dlg, link);

  QEventLoop loop;
  bool loggedIn = false;
  std::optional<int> exitStatus;
  auto finish = [&](int status) {
    if (!exitStatus) exitStatus = status;
    loop.quit();
  };
  // Each change of the shown page's status text, once.
  std::string lastStatus;
  uint8_t lastPage = dlg.run.CurrentPage;
  auto reportStatus = [&] {
    const uint8_t p = dlg.run.CurrentPage;
    if (p != lastPage) {
      lastPage = p;
      lastStatus.clear();
    }
    const int label = kStatusLabel[p];
    if (label == 0) return;
    const std::string text = ValueShownBy(session.Values(), label);
    if (text.empty() || text == lastStatus) return;
    lastStatus = text;
    PrintLine(text);
  };

  linkHost.onLinkText = [&](int, std::string_view text) {
    reportStatus();  // what the page said before, first
    PrintLine(text);
  };
  linkHost.onEvent = [&](LinkEvent event) {
    switch (event) {
      case LinkEvent::LoggedIn:
        loggedIn = true;
        break;
      case LinkEvent::ConnectFailed:
      case LinkEvent::LoginGivenUp:
        finish(exitcode::kFailed);  // the box's text is on the error stream
        break;
      case LinkEvent::Closed:
        finish(loggedIn ? exitcode::kOk : exitcode::kFailed);
        break;
      default:
        break;
    }
  };

  // The window's two clocks: the session's ticker paces a run the desk's
  // packet starts, and timer 1 (login repetitions, the value texts) runs at
  // the period the run state asks for.
  QTimer timer1;
  auto follow = [&] {
    const int t1 = static_cast<int>(dlg.run.Timer1PeriodMs);
    if (timer1.interval() != t1) timer1.setInterval(t1);
  };
  session.SetAfterTick([&] {
    reportStatus();
    follow();
  });
  QObject::connect(&timer1, &QTimer::timeout, [&] {
    dlg.OnTimer1();
    reportStatus();
    follow();
  });
  QTimer interruptCheck;
  QObject::connect(&interruptCheck, &QTimer::timeout, [&] {
    if (session.Interrupted()) finish(loggedIn ? exitcode::kOk : exitcode::kFailed);
    follow();
  });

  // Connect, as the Net Set page's button does it with its three fields.
  session.ShowPage(page::kNetSet);
  dlg.dlg.SetText(id::kSecondText, host);
  dlg.dlg.SetText(id::kValueText, std::to_string(*port));
  dlg.dlg.SetText(id::kNumberField, std::to_string(*code));
  dlg.OnPageButton();
  // The field keeps no copy of the code once the login holds it.
  dlg.fields.NumberField = 0;
  dlg.dlg.SetText(id::kNumberField, "0");

  follow();
  timer1.start();
  interruptCheck.start(100);
  if (!exitStatus) loop.exec();

  session.SetAfterTick({});
  timer1.stop();
  // A run under way ends and its port closes; the peer sees the link close.
  dlg.StopPolling();
  link.Close();
  return exitStatus.value_or(exitcode::kFailed);
}

}  // namespace pel::cli
