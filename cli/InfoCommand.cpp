// pellator-cli info: the Device Info page until every block has been read
// once (or, with --follow, after every refresh until interrupted).

#include <cstdio>

#include "CliSession.h"
#include "Commands.h"
#include "pages/DeviceInfoPage.h"

namespace pel::cli {

int RunInfo(CliOptions& options) {
  const bool follow = TakeFlag(options.args, "--follow");
  if (!options.args.empty()) {
    std::fprintf(stderr, "info: unexpected argument %s\n", options.args[0].c_str());
    return exitcode::kUsage;
  }
  CliSession session(options);
  session.ShowPage(page::kDeviceInfo);
  if (!session.Start()) return exitcode::kUsage;

  // A refresh is complete when the page comes back from the PV energy block
  // (answered or skipped) to the live values.
  uint8_t lastStep = session.dlg().run.PollStep;
  int refreshes = 0;
  auto refreshed = [&] {
    const uint8_t step = session.dlg().run.PollStep;
    const bool complete =
        lastStep == DeviceInfoPage::kReadInputHigh && step == DeviceInfoPage::kReadInputLow;
    lastStep = step;
    return complete;
  };
  do {
    if (!session.RunUntil(refreshed)) {
      if (session.Interrupted() && refreshes > 0) return exitcode::kOk;
      if (session.Interrupted())
        std::fprintf(stderr, "Interrupted before the inverter had answered every block.\n");
      else
        std::fprintf(stderr, "The inverter did not answer within %.0f s.\n",
                     session.options().timeoutSeconds);
      return exitcode::kFailed;
    }
    if (refreshes++ > 0 && follow && !options.json) std::printf("\n");
    session.PrintPairs(session.Pairs(), "ok");
  } while (follow);
  return exitcode::kOk;
}

}  // namespace pel::cli
