// pellator-cli: the pages of the tool without a window, one operation per call.

#include <QCoreApplication>
#include <QGuiApplication>
#include <QStringList>
#include <algorithm>
#include <clocale>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

#include "BatchRun.h"
#include "CliOptions.h"
#include "CliSession.h"
#include "Commands.h"
#include "PortList.h"
#include "TraceFile.h"
#include "Usage.h"
#include "shell/FileLocations.h"
#include "shell/VersionText.h"

namespace {

// The version and the folders this copy reads and writes, so that a user can
// find the configuration file and the self-test reports.
void PrintVersion() {
  std::fputs(
      pel::VersionText("pellator-cli",
                       pel::LocateFiles(QCoreApplication::applicationDirPath().toStdString()))
          .c_str(),
      stdout);
}

// The arguments after the program's name, in UTF-8 as every file name of the
// core is. On Windows argv holds them in the ANSI code page, which has no
// letters for most names outside it; Qt reads the wide command line.
std::vector<std::string> ArgumentsInUtf8(int argc, char** argv) {
#ifdef _WIN32
  (void)argc;
  (void)argv;
  std::vector<std::string> args;
  const QStringList all = QCoreApplication::arguments();
  for (qsizetype i = 1; i < all.size(); ++i) args.push_back(all[i].toStdString());
  return args;
#else
  return {argv + 1, argv + argc};
#endif
}

}  // namespace

// Drawing text needs Qt Gui's font database, which only a QGuiApplication
// has. A command that draws a page gets one on the offscreen platform: the
// CLI never shows a window and must run without a display, over ssh or on a
// production line. Every other command keeps the plain core application and
// needs no platform plugin at all.
std::unique_ptr<QCoreApplication> MakeApplication(int& argc, char** argv) {
  // Qt's own event loop, not GLib's: the CLI has no dialogs or desktop
  // integration that would need GLib's, and each turn of Qt's costs less
  // (a polling tick is mostly turns of the loop). A user's own setting holds.
  if (!qEnvironmentVariableIsSet("QT_NO_GLIB")) qputenv("QT_NO_GLIB", "1");
  const bool drawsPage = std::any_of(argv + 1, argv + argc, [](const char* a) {
    const std::string arg(a);
    return arg == "--pdf" || arg.rfind("--pdf=", 0) == 0;
  });
  if (!drawsPage) return std::make_unique<QCoreApplication>(argc, argv);
  qputenv("QT_QPA_PLATFORM", "offscreen");
  return std::make_unique<QGuiApplication>(argc, argv);
}

int main(int argc, char** argv) {
  // Before the first slow step: a Ctrl+C while the program starts is the
  // same request as one during the run.
  pel::cli::InstallInterruptHandlers();
#ifdef _WIN32
  // Every text the CLI prints is UTF-8 (the language files, the inverter's
  // names); the console shows them as such only when told so.
  SetConsoleOutputCP(CP_UTF8);
#endif
  const std::unique_ptr<QCoreApplication> app = MakeApplication(argc, argv);
  // Qt takes the locale from the environment; the page formats ("%.1f kWh")
  // are printed with a decimal point whatever the desktop's language.
  std::setlocale(LC_NUMERIC, "C");
  std::vector<std::string> args = ArgumentsInUtf8(argc, argv);
  if (args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
    pel::cli::PrintUsage(args.empty() ? stderr : stdout);
    return args.empty() ? pel::cli::exitcode::kUsage : 0;
  }
  if (args[0] == "--version") {
    PrintVersion();
    return 0;
  }
  pel::cli::CliOptions options;
  std::string error;
  if (!pel::cli::ParseCliOptions(args, options, error)) {
    std::fprintf(stderr, "pellator-cli: %s\n", error.c_str());
    pel::cli::PrintUsage(stderr);
    return pel::cli::exitcode::kUsage;
  }
  // Several ports (or a pattern that matches several): the command runs on
  // every one of them at once, each unit in a process of its own.
  std::vector<std::string> ports;
  if (!pel::cli::ExpandPorts(options.ports, ports, error)) {
    std::fprintf(stderr, "pellator-cli: %s\n", error.c_str());
    return pel::cli::exitcode::kUsage;
  }
  // A list of serial numbers is claimed by the batch, for one port as for
  // many, and --log asks for a batch's log: a batch of one.
  const bool fromList =
      options.command == "productset" &&
      std::any_of(options.args.begin(), options.args.end(),
                  [](const std::string& a) { return a == "--from" || a.rfind("--from=", 0) == 0; });
  if (ports.size() > 1 || fromList || options.logPath) {
    if (ports.empty()) ports.push_back(pel::cli::ConfiguredPort());
    return pel::cli::RunBatch(args, options, ports);
  }
  if (ports.size() == 1) options.port = ports.front();
  if (options.tracePath && !pel::cli::OpenTrace(*options.tracePath, error)) {
    std::fprintf(stderr, "pellator-cli: --trace: %s\n", error.c_str());
    return pel::cli::exitcode::kUsage;
  }
  for (const pel::cli::Command& c : pel::cli::Commands()) {
    if (c.name != options.command) continue;
    const int status = c.run(options);
    if (!pel::cli::CloseTrace()) {
      std::fprintf(stderr, "pellator-cli: --trace: the trace could not be written in full\n");
      return status == 0 ? pel::cli::exitcode::kFailed : status;
    }
    return status;
  }
  pel::cli::CloseTrace();
  std::fprintf(stderr, "pellator-cli: unknown command %s\n", options.command.c_str());
  pel::cli::PrintUsage(stderr);
  return pel::cli::exitcode::kUsage;
}
