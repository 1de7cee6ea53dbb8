// pellator-cli info: the Device Info page until every block has been read
// once (or, with --follow, after every refresh until interrupted). With
// --csv FILE (or - for standard output) every refresh is also a row of a CSV log.

#include <cstdio>
#include <string>

#include "CliSession.h"
#include "Commands.h"
#include "link/ExceptionName.h"
#include "pages/DeviceInfoPage.h"
#include "text/Format.h"
#include "trend/CsvLogWriter.h"

namespace pel::cli {
namespace {

// The block a step of the page waits for, as a technician names it.
const char* BlockOfStep(uint8_t step) {
  switch (step) {
    case DeviceInfoPage::kReadHoldingLow:
      return "holding registers 0..44";
    case DeviceInfoPage::kReadHoldingHigh:
      return "holding registers 45..89";
    case DeviceInfoPage::kReadInputLow:
      return "input registers 0..44";
    case DeviceInfoPage::kReadInputHigh:
      return "input registers 45..89";
    default:
      return "a block";
  }
}

// What the line did since the last refresh, learnt tick by tick from the
// run counters: a refused block is skipped by the page or asked again, and
// silence is asked again too, so only the counters tell them apart.
struct LineHealth {
  uint32_t exceptions = 0;   // exception answers so far in the run
  uint32_t judged = 0;       // answers and silences judged so far
  bool lastRefused = false;  // the last judged request was refused
  std::string refusedBlock;  // the block refused last, and how
  bool refusedSinceRefresh = false;

  void OnTick(const RunCounts& counts, uint8_t awaitedStep) {
    if (counts.Of(AnswerVerdict::Exception) > exceptions) {
      lastRefused = true;
      refusedSinceRefresh = true;
      refusedBlock =
          std::string(BlockOfStep(awaitedStep)) + ": " + DescribeException(counts.lastException);
    } else if (counts.Judged() > judged) {
      lastRefused = false;
    }
    exceptions = counts.Of(AnswerVerdict::Exception);
    judged = counts.Judged();
  }
};

}  // namespace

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
  // One call reads one refresh: the page stops where it would ask for the
  // next one, so nothing is left on the line for the next program.
  page.stopAfterRefresh = !follow;
  if (!session.Start()) return exitcode::kUsage;

  // A refresh is complete when the page comes back from the PV energy block
  // (answered or skipped) to the live values, or stops after it.
  uint8_t lastStep = session.dlg().cycle.PollStep;
  LineHealth health;
  int refreshes = 0;
  auto refreshed = [&] {
    const uint8_t step = session.dlg().cycle.PollStep;
    health.OnTick(session.instruments().Counts(), lastStep);
    const bool complete = lastStep == DeviceInfoPage::kReadInputHigh &&
                          (step == DeviceInfoPage::kReadInputLow || step == 0);
    lastStep = step;
    return complete;
  };
  auto silenceWords = [&] {
    return health.lastRefused ? "The inverter refused " + health.refusedBlock + "."
                              : Format("The inverter did not answer within %.0f s.",
                                       session.options().timeoutSeconds);
  };
  bool quiet = false;           // following: the last refresh did not come in time
  bool lastWasRefused = false;  // the last refresh shown had a block refused
  do {
    if (!session.RunUntil([&] { return refreshed() || logFailed; })) {
      // A device server's connection that failed has been told, with its
      // remedy; following cannot go on without the line.
      if (session.PortFailed()) return exitcode::kFailed;
      if (session.Interrupted()) {
        if (refreshes == 0) {
          std::fprintf(stderr, "Interrupted before the inverter had answered every block.\n");
          return exitcode::kFailed;
        }
        if (quiet) std::fprintf(stderr, "The run ended while the line was quiet.\n");
        return quiet || lastWasRefused ? exitcode::kFailed : exitcode::kOk;
      }
      if (!follow || refreshes == 0) {
        std::fprintf(stderr, "%s\n", silenceWords().c_str());
        return exitcode::kFailed;
      }
      // Following, the line going quiet is said once; the run goes on.
      if (!quiet) std::fprintf(stderr, "The line went quiet. %s\n", silenceWords().c_str());
      std::fflush(stderr);
      quiet = true;
      continue;
    }
    if (logFailed) return exitcode::kFailed;
    if (quiet) std::fprintf(stderr, "The inverter answers again.\n");
    quiet = false;
    lastWasRefused = health.refusedSinceRefresh;
    health.refusedSinceRefresh = false;
    if (lastWasRefused)
      std::fprintf(stderr, "The inverter refused %s.\n", health.refusedBlock.c_str());
    std::fflush(stderr);
    const bool first = refreshes++ == 0;
    // On standard output the log is all there is; the pairs would break it.
    if (csvOnStdout) continue;
    if (!first && follow && !options.json) std::printf("\n");
    session.PrintPairs(session.Pairs(), lastWasRefused ? "refused" : "ok");
  } while (follow);
  return lastWasRefused ? exitcode::kFailed : exitcode::kOk;
}

}  // namespace pel::cli
