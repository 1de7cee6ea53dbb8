// pellator-cli info: the Device Info page until every block has been read
// once (or, with --follow, after every refresh until interrupted). With
// --csv FILE (or - for standard output) every refresh is also a row of a CSV log.

#include <cstdio>
#include <string>

#include "CliSession.h"
#include "Commands.h"
#include "pages/DeviceInfoPage.h"
#include "trend/CsvLogWriter.h"

namespace pel::cli {

int RunInfo(CliOptions& options) {
  const bool follow = TakeFlag(options.args, "--follow");
  const std::optional<std::string> csv = TakeValue(options.args, "--csv");
  if (!options.args.empty()) {
    std::fprintf(stderr, "info: unexpected argument %s\n", options.args[0].c_str());
    return exitcode::kUsage;
  }
  CliSession session(options);
  session.ShowPage(page::kDeviceInfo);

  // The log is opened before the line: a file that cannot take it ends the
  // command before anything is asked of the inverter.
  CsvLogWriter log;
  const bool csvOnStdout = csv && *csv == "-";
  if (csv) {
    const CsvLogWriter::Opened opened = csvOnStdout ? log.OpenStream(stdout, DeviceLogColumns())
                                                    : log.Open(*csv, DeviceLogColumns());
    const char* refused = opened == CsvLogWriter::Opened::NotRegular ? "it is not a regular file"
                          : opened == CsvLogWriter::Opened::OtherColumns
                              ? "it holds a log with other columns"
                          : opened == CsvLogWriter::Opened::Failed ? log.Error().c_str()
                                                                   : nullptr;
    if (refused) {
      std::fprintf(stderr, "info: the log %s was not started: %s\n", csv->c_str(), refused);
      return exitcode::kUsage;
    }
  }
  bool logFailed = false;
  auto& page = static_cast<DeviceInfoPage&>(*session.dlg().Page(page::kDeviceInfo));
  page.onRefresh = [&](const QuantityValues& values) {
    if (!log.IsOpen() || log.Write(WallTimeNow(), LogRow(values))) return;
    std::fprintf(stderr, "info: writing the log %s failed: %s. The log has stopped.\n",
                 csv->c_str(), log.Error().c_str());
    logFailed = true;
  };
  if (!session.Start()) return exitcode::kUsage;

  // A refresh is complete when the page comes back from the PV energy block
  // (answered or skipped) to the live values.
  uint8_t lastStep = session.dlg().cycle.PollStep;
  int refreshes = 0;
  auto refreshed = [&] {
    const uint8_t step = session.dlg().cycle.PollStep;
    const bool complete =
        lastStep == DeviceInfoPage::kReadInputHigh && step == DeviceInfoPage::kReadInputLow;
    lastStep = step;
    return complete;
  };
  do {
    if (!session.RunUntil([&] { return refreshed() || logFailed; })) {
      if (session.Interrupted() && refreshes > 0) return exitcode::kOk;
      if (session.Interrupted())
        std::fprintf(stderr, "Interrupted before the inverter had answered every block.\n");
      else
        std::fprintf(stderr, "The inverter did not answer within %.0f s.\n",
                     session.options().timeoutSeconds);
      return exitcode::kFailed;
    }
    if (logFailed) return exitcode::kFailed;
    const bool first = refreshes++ == 0;
    // On standard output the log is all there is; the pairs would break it.
    if (csvOnStdout) continue;
    if (!first && follow && !options.json) std::printf("\n");
    session.PrintPairs(session.Pairs(), "ok");
  } while (follow);
  return exitcode::kOk;
}

}  // namespace pel::cli
