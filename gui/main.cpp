// pellator: the desktop tool.

#include <QApplication>
#include <QCoreApplication>
#include <array>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "Artwork.h"
#include "PellatorApp.h"
#include "shell/FileLocations.h"
#include "shell/VersionText.h"

namespace {

// The options Qt itself takes from a program's command line, passed on to it;
// every other word is refused, so that a mistyped option is never ignored.
struct QtOption {
  std::string_view name;
  bool takesValue;
};
constexpr std::array<QtOption, 15> kQtOptions = {{
    {"-platform", true},
    {"-platformpluginpath", true},
    {"-platformtheme", true},
    {"-plugin", true},
    {"-qwindowgeometry", true},
    {"-qwindowicon", true},
    {"-qwindowtitle", true},
    {"-geometry", true},
    {"-display", true},
    {"-style", true},
    {"-stylesheet", true},
    {"-session", true},
    {"-reverse", false},
    {"-widgetcount", false},
    {"-nograb", false},
}};

void PrintUsage(FILE* out) {
  std::fprintf(out,
               "usage: pellator [-platform NAME] [-style NAME] [other Qt options]\n"
               "       pellator --help | --version\n\n"
               "The desktop service tool for grid-tied PV inverters: the main window with its\n"
               "pages and, from its Print menu, the installation record. Without a window, use\n"
               "pellator-cli.\n\n"
               "options:\n"
               "  --help      this text\n"
               "  --version   the version and the folders this copy reads and writes\n\n"
               "exit status: 0 the window was closed, 1 no display, 2 usage error\n");
}

// The version and the folders in use, as pellator-cli --version tells them.
void PrintVersion() {
  std::fputs(pel::VersionText(
                 "pellator", pel::LocateFiles(QCoreApplication::applicationDirPath().toStdString()))
                 .c_str(),
             stdout);
}

enum class Asked { Run, Help, Version, Wrong };

// What the command line asks for; `wrong` names a word that is not an option.
Asked ReadCommandLine(int argc, char** argv, std::string& wrong) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") return Asked::Help;
    if (arg == "--version") return Asked::Version;
    const QtOption* qt = nullptr;
    for (const QtOption& o : kQtOptions)
      if (arg == o.name || (arg.size() > 1 && arg.substr(1) == o.name)) qt = &o;
    if (!qt) {
      wrong = arg;
      return Asked::Wrong;
    }
    if (qt->takesValue && ++i >= argc) {
      wrong = std::string(arg) + " needs a value";
      return Asked::Wrong;
    }
  }
  return Asked::Run;
}

// Qt gives up with a terse note when there is no display; say what to do.
bool DisplayAvailable() {
#if defined(Q_OS_LINUX)
  return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY") || std::getenv("QT_QPA_PLATFORM");
#else
  return true;
#endif
}

}  // namespace

int main(int argc, char** argv) {
  // Asked from a terminal, and answered without a display.
  std::string wrong;
  switch (ReadCommandLine(argc, argv, wrong)) {
    case Asked::Help:
      PrintUsage(stdout);
      return 0;
    case Asked::Version: {
      const QCoreApplication plain(argc, argv);
      PrintVersion();
      return 0;
    }
    case Asked::Wrong:
      std::fprintf(stderr, "pellator: unknown option %s\n", wrong.c_str());
      PrintUsage(stderr);
      return 2;
    case Asked::Run:
      break;
  }
  if (!DisplayAvailable()) {
    std::fprintf(stderr,
                 "pellator needs a graphical display, and neither DISPLAY nor WAYLAND_DISPLAY "
                 "is set.\nIn a terminal, use pellator-cli instead.\n");
    return 1;
  }
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Pellator"));
  // Qt takes the locale from the environment; the page formats ("%.1f kWh")
  // are printed with a decimal point whatever the desktop's language.
  std::setlocale(LC_NUMERIC, "C");
  pel::InitArtwork();
  pel::PellatorApp pellator(pel::ProgramDirectory(), pel::UiMode::Modal);
  pellator.Start();
  return QApplication::exec();
}
