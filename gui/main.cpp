// pellator: the desktop tool.

#include <QApplication>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Artwork.h"
#include "PellatorApp.h"
#include "shell/Edition.h"

namespace {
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
  if (argc == 2 && std::string(argv[1]) == "--version") {
    std::printf("pellator %s\n", std::string(pel::VersionString).c_str());
    return 0;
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
