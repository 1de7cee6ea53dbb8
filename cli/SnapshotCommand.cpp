// pellator-cli snapshot and diff: the inverter's identity and settings at one
// moment, read with reads only, as JSON and a table; and what changed between
// two such files.

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>

#include "CliSession.h"
#include "Commands.h"
#include "OperationReport.h"
#include "pages/DeviceInfoPage.h"
#include "pages/ReadCmdPage.h"
#include "pages/SettingsSnapshot.h"
#include "pages/SnapshotReader.h"
#include "ui/MainWindowTemplate.h"

namespace pel::cli {
namespace {

// The Device Info entries that say which inverter it is.
constexpr int kIdentityEntries[] = {24, 12, 14,
                                    26};  // serial, model code, Modbus version, firmware
constexpr int kSerialEntry = 24;

bool RunToEnd(CliSession& session) {
  while (!session.RunUntil([&] { return session.dlg().cycle.PollStep == 0; }))
    if (session.Interrupted() || session.dlg().cycle.PollStep != 0) return false;
  return true;
}

std::string Taken(const LocalTime& t) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour,
                t.minute, t.second);
  return text;
}

void PrintTable(const std::vector<SnapshotEntry>& entries) {
  for (const SnapshotEntry& e : entries)
    std::printf("%-10s %-28s %s%s%s\n", e.group.c_str(), e.name.c_str(), e.value.c_str(),
                e.unit.empty() ? "" : " ", e.unit.c_str());
}

bool WriteFile(const std::string& path, const std::string& text) {
  const std::string temp = path + ".part";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out || !(out << text) || !out.flush()) return false;
  }
  return std::rename(temp.c_str(), path.c_str()) == 0;
}

std::optional<SettingsSnapshot> ReadSnapshot(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "diff: %s cannot be read\n", path.c_str());
    return std::nullopt;
  }
  std::stringstream text;
  text << in.rdbuf();
  std::string error;
  auto s = ParseSnapshotJson(text.str(), error);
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

  // The identity: the Device Info page until both holding blocks are in.
  session.ShowPage(page::kDeviceInfo);
  if (!session.Start()) return exitcode::kUsage;
  const bool identified =
      session.RunUntil([&] { return dlg.cycle.PollStep == DeviceInfoPage::kReadInputLow; });
  dlg.StopPolling();
  if (!identified) {
    std::fprintf(stderr, "snapshot: the inverter did not give its identity within %.0f s\n",
                 options.timeoutSeconds);
    return exitcode::kFailed;
  }
  const std::vector<PageValue> identity = session.Values();
  for (const int entry : kIdentityEntries)
    snap.identity.push_back({"Identity",
                             dlg.texts.sTextV[page::kDeviceInfo][static_cast<size_t>(entry)],
                             ValueShownBy(identity, LabelControl(entry + 1)), ""});
  snap.serial = ValueShownBy(identity, LabelControl(kSerialEntry + 1));

  // What Read CMD shows.
  session.ShowPage(page::kReadCmd);
  if (!session.Start()) return exitcode::kUsage;
  // The page repeats an unanswered read without limit: the time-out ends it.
  if (!RunToEnd(session)) {
    dlg.StopPolling();
    std::fprintf(stderr,
                 "snapshot: the inverter did not answer the Read CMD blocks within %.0f s\n",
                 options.timeoutSeconds);
    return exitcode::kFailed;
  }
  const std::vector<PageValue> shown = session.Values();
  for (const PageValue& v : shown)
    if (!v.name.empty() && !v.text.empty())
      snap.settings.push_back({"Read CMD", v.name, v.text, ""});
  // The curve points, which have no caption, numbered by their place.
  for (size_t point = 0; point < std::size(ReadCmdPage::kPointControls); ++point) {
    const std::string text = ValueShownBy(shown, ReadCmdPage::kPointControls[point]);
    if (!text.empty())
      snap.settings.push_back({"Read CMD", "curve point " + std::to_string(point + 1), text, ""});
  }

  // The registers behind the Parameter and Grid CMD pages, and the raw block.
  auto reader = std::make_unique<SnapshotReader>();
  SnapshotReader* registers = reader.get();
  dlg.SetPage(page::kGridCmd, std::move(reader));
  session.ShowPage(page::kGridCmd);
  if (!session.Start()) return exitcode::kUsage;
  if (!RunToEnd(session) || registers->Outcome().state != PageOutcome::State::Done) {
    dlg.StopPolling();
    std::fprintf(stderr, "snapshot: the settings could not be read: %s\n",
                 registers->Outcome().text.c_str());
    return exitcode::kFailed;
  }
  for (SnapshotEntry& e : SettingsFromRegisters(registers->Registers(), dlg.texts))
    snap.settings.push_back(std::move(e));
  snap.holding.assign(registers->Registers().begin(),
                      registers->Registers().begin() + kSnapshotRawRegisters);

  const std::string json = SnapshotJson(snap);
  if (out && !WriteFile(*out, json)) {
    std::fprintf(stderr, "snapshot: %s cannot be written\n", out->c_str());
    return exitcode::kFailed;
  }
  if (options.json) {
    std::printf("%s", json.c_str());
  } else {
    std::printf("Snapshot of %s, %s\n", snap.serial.c_str(), snap.taken.c_str());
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
                 before->serial.c_str(), after->serial.c_str());
  const std::vector<SnapshotChange> changes = DiffSnapshots(*before, *after);
  for (const SnapshotChange& c : changes) {
    const std::string unit = c.unit.empty() ? "" : " " + c.unit;
    if (options.json)
      std::printf("{\"group\":%s,\"name\":%s,\"before\":%s,\"after\":%s,\"unit\":%s}\n",
                  JsonString(c.group).c_str(), JsonString(c.name).c_str(),
                  JsonString(c.before).c_str(), JsonString(c.after).c_str(),
                  JsonString(c.unit).c_str());
    else
      std::printf(
          "%-10s %-28s %s%s -> %s%s\n", c.group.c_str(), c.name.c_str(),
          c.before.empty() ? "(none)" : c.before.c_str(), c.before.empty() ? "" : unit.c_str(),
          c.after.empty() ? "(none)" : c.after.c_str(), c.after.empty() ? "" : unit.c_str());
  }
  std::fflush(stdout);
  return changes.empty() ? exitcode::kOk : exitcode::kFailed;
}

}  // namespace pel::cli
