// pellator-cli snapshot and diff: the inverter's identity and settings at one
// moment, read with reads only, as JSON and a table; and what changed between
// two such files.

#include <cstdio>
#include <fstream>
#include <sstream>

#include "CliSession.h"
#include "Commands.h"
#include "OperationReport.h"
#include "TerminalText.h"
#include "pages/SettingsSnapshot.h"
#include "pages/SnapshotReader.h"
#include "pages/SnapshotShown.h"
#include "shell/ConfigFile.h"
#include "text/ReadableFile.h"

namespace pel::cli {
namespace {

std::string Taken(const LocalTime& t) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour,
                t.minute, t.second);
  return text;
}

void PrintTable(const std::vector<SnapshotEntry>& entries) {
  for (const SnapshotEntry& e : entries)
    // Values are the inverter's bytes: control bytes reach no terminal.
    std::printf("%-10s %-28s %s%s%s\n", e.group.c_str(), e.name.c_str(),
                EscapedForTerminal(e.value).c_str(), e.unit.empty() ? "" : " ", e.unit.c_str());
}

std::optional<SettingsSnapshot> ReadSnapshot(const std::string& path) {
  // A snapshot is some KiB; a FIFO, a device or a huge file is refused
  // before it can hold the command or its memory.
  constexpr uint64_t kMaxSnapshotBytes = 16u << 20;
  std::string text;
  const FileCheck read = ReadWholeFile(path, kMaxSnapshotBytes, text);
  if (!read) {
    std::fprintf(stderr, "diff: %s cannot be read: %s\n", path.c_str(), read.reason.c_str());
    return std::nullopt;
  }
  std::string error;
  auto s = ParseSnapshotJson(text, error);
  if (!s) {
    std::fprintf(stderr, "diff: %s is no snapshot: %s\n", path.c_str(), error.c_str());
    return std::nullopt;
  }
  if (s->format != kSnapshotFormat) {
    std::fprintf(stderr, "diff: %s has format version %d; this version reads version %d only\n",
                 path.c_str(), s->format, kSnapshotFormat);
    return std::nullopt;
  }
  return s;
}

}  // namespace

int RunSnapshot(CliOptions& options) {
  const std::optional<std::string> out = TakeValue(options.args, "--out");
  if (!options.args.empty())
    return UsageError("snapshot", "unexpected argument " + options.args[0]);
  if (out && out->empty()) return UsageError("snapshot", "--out needs a file name");

  CliSession session(options);
  MainDlg& dlg = session.dlg();
  SettingsSnapshot snap;
  snap.taken = Taken(dlg.clock().Now());

  // A run of the tool's own on the line, not a page's: each register once,
  // each request as soon as the line allows.
  if (!dlg.OpenLineForOwnRun()) return exitcode::kUsage;
  SnapshotReader reader(dlg.cycle, dlg.SlaveAddress(), dlg.settings.SciTime);
  reader.Start();
  const bool ended = session.RunCycle(dlg.cycle, [&reader] { reader.OnTick(); });
  // A time-out or an interrupt ends the run on the block under way.
  const SnapshotFailure failure = ended ? reader.Failure() : reader.Pending();
  dlg.cycle.Stop();
  if (session.PortFailed()) return exitcode::kFailed;  // said already, with its remedy
  switch (failure) {
    case SnapshotFailure::None:
      break;
    case SnapshotFailure::Identity:
      std::fprintf(stderr, "snapshot: the inverter did not give its identity within %.0f s\n",
                   options.timeoutSeconds);
      return exitcode::kFailed;
    case SnapshotFailure::ReadCmd:
      std::fprintf(stderr,
                   "snapshot: the inverter did not answer the Read CMD blocks within %.0f s\n",
                   options.timeoutSeconds);
      return exitcode::kFailed;
    case SnapshotFailure::Settings:
      std::fprintf(stderr, "snapshot: the settings could not be read: %s\n",
                   dlg.texts.sGridErrorTable[6].c_str());
      return exitcode::kFailed;
  }

  const SnapshotRegisters& registers = reader.Registers();
  snap.identity = IdentityEntries(registers, dlg.texts);
  snap.serial = SnapshotSerial(registers);
  snap.settings = ReadCmdEntries(registers, dlg.texts);
  for (SnapshotEntry& e : SettingsFromRegisters(registers, dlg.texts))
    snap.settings.push_back(std::move(e));
  snap.holding.assign(registers.begin(), registers.begin() + kSnapshotRawRegisters);

  const std::string json = SnapshotJson(snap);
  // Whole on disk or not at all: written beside and renamed over, so an
  // older snapshot of that name survives a full disk and nothing is left.
  std::string writeFailure;
  if (out && !ReplaceFile(*out, json, &writeFailure)) {
    std::fprintf(stderr, "snapshot: %s\n", writeFailure.c_str());
    return exitcode::kFailed;
  }
  if (options.json) {
    std::printf("%s", json.c_str());
  } else {
    std::printf("Snapshot of %s, %s\n", EscapedForTerminal(snap.serial).c_str(),
                snap.taken.c_str());
    PrintTable(snap.identity);
    PrintTable(snap.settings);
    if (out) std::printf("Written to %s\n", out->c_str());
  }
  std::fflush(stdout);
  return exitcode::kOk;
}

int RunDiff(CliOptions& options) {
  if (options.args.size() != 2)
    return UsageError("diff", "needs two snapshot files, BEFORE and AFTER");
  const auto before = ReadSnapshot(options.args[0]);
  const auto after = ReadSnapshot(options.args[1]);
  if (!before || !after) return exitcode::kUsage;
  if (before->serial != after->serial)
    std::fprintf(stderr, "diff: the snapshots are of different inverters: %s and %s\n",
                 EscapedForTerminal(before->serial).c_str(),
                 EscapedForTerminal(after->serial).c_str());
  const std::vector<SnapshotChange> changes = DiffSnapshots(*before, *after);
  for (const SnapshotChange& c : changes) {
    const std::string unit = c.unit.empty() ? "" : " " + c.unit;
    if (options.json)
      std::printf("{\"group\":%s,\"name\":%s,\"before\":%s,\"after\":%s,\"unit\":%s}\n",
                  JsonString(c.group).c_str(), JsonString(c.name).c_str(),
                  JsonString(c.before).c_str(), JsonString(c.after).c_str(),
                  JsonString(c.unit).c_str());
    else
      // A snapshot file is outside input: what it holds is escaped as well.
      std::printf("%-10s %-28s %s%s -> %s%s\n", EscapedForTerminal(c.group).c_str(),
                  EscapedForTerminal(c.name).c_str(),
                  c.before.empty() ? "(none)" : EscapedForTerminal(c.before).c_str(),
                  c.before.empty() ? "" : EscapedForTerminal(unit).c_str(),
                  c.after.empty() ? "(none)" : EscapedForTerminal(c.after).c_str(),
                  c.after.empty() ? "" : EscapedForTerminal(unit).c_str());
  }
  std::fflush(stdout);
  return changes.empty() ? exitcode::kOk : exitcode::kFailed;
}

}  // namespace pel::cli
