// pellator-cli gridcmd ID [VALUE] [--recall] [--read] [--points LOAD:PF,...]:
// one grid command through the Grid CMD page (unlock, recall, data, PF mode),
// or a read of the value behind it.

#include <cstdio>

#include "CliSession.h"
#include "Commands.h"
#include "ListRow.h"
#include "OperationReport.h"
#include "SecretPrompt.h"
#include "pages/GridCmdPage.h"
#include "ui/MainWindowTemplate.h"

namespace pel::cli {

namespace {

constexpr int kPointCount = 4;

// "20:0.9,50:0.95,100:1": up to four points, each LOAD:PF; either half may be
// empty (the page then takes its own default for it).
bool ParsePoints(const std::string& list, std::array<std::string, 8>& edits) {
  // Point n fills slots 2n and 2n+1, load first. Points the list doesn't name stay empty. After a
  // false return the slots may be partly filled, and RunGridCmd then drops them.
  edits.fill("");
  size_t start = 0;
  int point = 0;
  // The end itself is still a valid start, so an empty list or a trailing comma gives one empty
  // item, which has no colon and is refused. For "20:0.9," the second round starts at 7, the size.
  // Without a trailing comma, start becomes size + 1 and the loop ends.
  while (start <= list.size()) {
    const size_t comma = std::min(list.find(',', start), list.size());
    const std::string item = list.substr(start, comma - start);
    const size_t colon = item.find(':');
    // The count is tested before the slots are written: a fifth pair would land in slots 8 and 9,
    // past the end of the array.
    if (point == kPointCount || colon == std::string::npos ||
        item.find(':', colon + 1) != std::string::npos)
      return false;
    // With "50:0.95" as the second item, point is 1, so "50" goes to slot 2 and "0.95" to slot 3.
    edits[static_cast<size_t>(2 * point)] = item.substr(0, colon);
    edits[static_cast<size_t>(2 * point + 1)] = item.substr(colon + 1);
    ++point;
    start = comma + 1;
  }
  return true;
}

}  // namespace

int RunGridCmd(CliOptions& options) {
  const bool list = TakeFlag(options.args, "--list");
  const bool read = TakeFlag(options.args, "--read");
  const bool recall = TakeFlag(options.args, "--recall");
  const std::optional<std::string> points = TakeValue(options.args, "--points");
  std::vector<std::string>& args = options.args;
  // The options were taken out above, so anything left with two dashes is unknown. A VALUE with a
  // single minus sign still passes.
  for (const std::string& a : args)
    if (a.rfind("--", 0) == 0) return UsageError("gridcmd", "unknown option " + a);
  if (list) {
    if (!args.empty() || read || recall || points)
      return UsageError("gridcmd", "--list takes nothing else");
  } else if (args.empty() || args.size() > 2) {
    return UsageError("gridcmd",
                      "usage: gridcmd ID [VALUE] [--recall] [--read] [--points LOAD:PF,...]");
  } else if (read && (args.size() == 2 || recall || points)) {
    return UsageError("gridcmd", "--read takes no VALUE, --recall or --points");
  }

  CliSession session(options);
  MainDlg& dlg = session.dlg();
  session.ShowPage(page::kGridCmd);
  if (list) {
    PrintListItems(dlg, id::kGridCmdList);
    return exitcode::kOk;
  }
  const int item = FindListItem(dlg, id::kGridCmdList, args[0]);
  if (item < 0)
    return UsageError("gridcmd", "no command " + args[0] + " (gridcmd --list shows them)");
  // The row must be selected before the page is asked what it offers, since the offer is for the
  // selected command.
  SelectListItem(dlg, id::kGridCmdList, item);
  const std::string name = dlg.dlg.At(id::kGridCmdList).items[static_cast<size_t>(item)];
  // What the page offers for this command is what the command line accepts.
  auto* page = static_cast<GridCmdPage*>(dlg.Page(page::kGridCmd));
  const GridCmdPage::Offer offer = page->Offered(dlg.Context());
  const bool takesValue = offer.value;
  const bool takesPoints = offer.points;
  if (read && !offer.read) return UsageError("gridcmd", name + " cannot be read back");
  // For a write, VALUE and --points must be given exactly when the command offers them, while
  // --recall stays optional. A read was already refused these above.
  if (!read) {
    if (args.size() == 2 && !takesValue) return UsageError("gridcmd", name + " takes no VALUE");
    if (args.size() == 1 && takesValue) return UsageError("gridcmd", name + " needs a VALUE");
    if (points && !takesPoints) return UsageError("gridcmd", name + " takes no --points");
    if (!points && takesPoints) return UsageError("gridcmd", name + " needs --points LOAD:PF,...");
    if (recall && !offer.recall) return UsageError("gridcmd", name + " has no recall");
  }

  GridCmdPage::Entry entry;
  if (points && !ParsePoints(*points, entry.points))
    return UsageError("gridcmd", "--points takes up to four LOAD:PF pairs joined by commas");
  entry.value = args.size() == 2 ? args[1] : "";
  entry.recall = recall;
  entry.read = read;
  page->Enter(dlg.Context(), entry);

  // Only a write needs the unlock code. It is obtained after every argument check, so a refused
  // command line never leads to asking for it, and before RunOperation starts the page.
  if (!read) {
    std::string error;
    if (!ObtainUnlockCode(page->unlockCode(), error)) return UsageError("gridcmd", error);
  }

  return RunOperation(session, [&] { return session.Pairs(); });
}

}  // namespace pel::cli
