// pellator-cli scan: which addresses of the line answer, with the identity
// of each unit found. One identity read per address, at the line's pace.

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "CliSession.h"
#include "Commands.h"
#include "OperationReport.h"
#include "TerminalText.h"
#include "pages/AddressScan.h"
#include "pages/FoundUnitText.h"
#include "text/FillIn.h"
#include "text/ToolTexts.h"

namespace pel::cli {

namespace {

constexpr const char* kUsage = "scan [--from N] [--to M] (addresses 1..255, from <= to)";

// An absent option yields the fallback and leaves bad as it was. A value that is no number or lies
// outside 1 to 255 sets bad and returns nothing, so one flag can collect the result of several
// calls.
std::optional<uint8_t> AddressArg(std::vector<std::string>& args, const char* name,
                                  uint8_t fallback, bool& bad) {
  const std::optional<std::string> text = TakeValue(args, name);
  if (!text) return fallback;
  const std::optional<uint32_t> n = ParseUnsignedArg(*text);
  if (!n || *n < 1 || *n > 255) {
    bad = true;
    return std::nullopt;
  }
  return static_cast<uint8_t>(*n);
}

}  // namespace

// Validates the range, opens the port, then loops: tick the scan, print new units, redraw the
// progress text, check the port, sleep. Units go to the standard output and progress to the error
// stream, so redirected results stay free of it.
int RunScan(CliOptions& options) {
  bool bad = false;
  const auto from = AddressArg(options.args, "--from", 1, bad);
  const auto to = AddressArg(options.args, "--to", 247, bad);
  // The order matters: bad is tested first because from and to may hold no value when it is set,
  // and dereferencing them is valid only past that test.
  if (bad || !options.args.empty() || *from > *to) return UsageError("scan", kUsage);

  CliSession session(options);
  if (!session.OpenPortOnly()) return exitcode::kUsage;
  MainDlg& dlg = session.dlg();
  const auto& tool = dlg.texts.sToolText;
  AddressScan scan(dlg.cycle.port(), {*from, *to}, &session.watch());
  const bool terminal = isatty(fileno(stderr)) != 0;
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  auto nowMs = [&start] {
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
  };
  // Counts the units already printed and so indexes the next one in Found(). The loop below and
  // the one after the scan share it, which prints each unit once even if a tick adds several.
  size_t shown = 0;
  auto print = [&](const FoundUnit& u) {
    if (options.json && u.exception != 0) {
      std::printf("{\"addr\":%u,\"exception\":%u}\n", static_cast<unsigned>(u.address),
                  static_cast<unsigned>(u.exception));
    } else if (options.json) {
      std::printf("{\"addr\":%u,\"serial\":%s,\"model\":%s,\"firmware\":%s}\n",
                  static_cast<unsigned>(u.address), JsonString(u.serial).c_str(),
                  JsonString(u.model).c_str(), JsonString(u.firmware).c_str());
    } else {
      // Wipes the progress text first, as both streams may share one terminal line.
      if (terminal) std::fprintf(stderr, "\r\033[K");
      // The inverter's texts reach no terminal unescaped.
      FoundUnit shown = u;
      shown.serial = EscapedForTerminal(u.serial);
      shown.model = EscapedForTerminal(u.model);
      shown.firmware = EscapedForTerminal(u.firmware);
      std::printf("%s\n", FoundUnitText(shown, tool).c_str());
    }
    std::fflush(stdout);
  };
  uint32_t lastTried = 0;
  PortFailure failure;
  bool failed = false;
  while (!scan.Done() && !session.Interrupted()) {
    scan.Tick(nowMs());
    while (shown < scan.Found().size()) print(scan.Found()[shown++]);
    // Redraws when another address has been tried, not on every tick.
    if (terminal && scan.Tried() != lastTried) {
      lastTried = scan.Tried();
      std::fprintf(stderr, "\r\033[K%s",
                   FillIn(tool[tooltext::kFindProgress],
                          {std::to_string(scan.Current()), std::to_string(*to)})
                       .c_str());
      std::fflush(stderr);
    }
    // Checked after printing, so units found before the port failed are still shown.
    if (dlg.cycle.port().Failed(failure)) {
      failed = true;
      break;
    }
    // The scan names the moment it next has work: the first look for an
    // answer when it can be whole, then every frame gap.
    if (!scan.Done()) {
      const uint64_t now = nowMs();
      // If the scan is due at 1250 ms and it is now 1200, this sleeps 50 ms. A due time already
      // reached gives 1, which keeps the unsigned difference from wrapping and the loop from
      // spinning.
      session.Sleep(scan.DueMs() > now ? static_cast<uint32_t>(scan.DueMs() - now) : 1);
    }
  }
  if (terminal) std::fprintf(stderr, "\r\033[K");
  while (shown < scan.Found().size()) print(scan.Found()[shown++]);
  dlg.cycle.ClosePort();
  if (failed) {
    session.ui().ShowMessage(
        {failure.reason, dlg.texts.sTitleString[60], MessageIcon::Error, failure.remedy});
    return exitcode::kUsage;
  }
  // Reached only when the port did not fail, so a port error outranks an interrupt. An interrupted
  // scan that found at least one unit still counts as a success.
  if (session.Interrupted()) {
    std::fprintf(stderr, "Interrupted at address %u.\n", static_cast<unsigned>(scan.Current()));
    return scan.Found().empty() ? exitcode::kFailed : exitcode::kOk;
  }
  if (scan.Found().empty()) {
    std::fprintf(
        stderr, "%s\n",
        FillIn(tool[tooltext::kFindNone], {std::to_string(*from), std::to_string(*to)}).c_str());
    return exitcode::kFailed;
  }
  return exitcode::kOk;
}

}  // namespace pel::cli
