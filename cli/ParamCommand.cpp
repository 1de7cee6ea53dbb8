// pellator-cli param ID [VALUE | --read]: one inverter setting through the
// Parameter page, written from VALUE or read back.

#include <cstdio>

#include "CliSession.h"
#include "Commands.h"
#include "ListRow.h"
#include "OperationReport.h"
#include "pages/ParameterPage.h"
#include "pages/ParameterTable.h"
#include "ui/MainWindowTemplate.h"

namespace pel::cli {

int RunParam(CliOptions& options) {
  const bool list = TakeFlag(options.args, "--list");
  const bool read = TakeFlag(options.args, "--read");
  std::vector<std::string>& args = options.args;
  for (const std::string& a : args)
    if (a.rfind("--", 0) == 0) return UsageError("param", "unknown option " + a);
  if (list) {
    if (!args.empty() || read) return UsageError("param", "--list takes nothing else");
  } else if (args.empty() || args.size() > 2) {
    return UsageError("param", "usage: param ID [VALUE | --read]");
  } else if (read && args.size() == 2) {
    return UsageError("param", "give a VALUE or --read, not both");
  } else if (!read && args.size() == 1) {
    return UsageError("param", "give a VALUE to write, or --read");
  }

  CliSession session(options);
  MainDlg& dlg = session.dlg();
  session.ShowPage(page::kParameter);
  if (list) {
    PrintListItems(dlg, id::kParamList);
    return exitcode::kOk;
  }
  const int item = FindListItem(dlg, id::kParamList, args[0]);
  if (item < 0) return UsageError("param", "no setting " + args[0] + " (param --list shows them)");
  SelectListItem(dlg, id::kParamList, item);
  // A broadcast write is applied by every inverter on the line and answered
  // by none: only the address change knows how to carry on from it.
  const int row = dlg.SelectedParameter();
  const bool addressChange = row >= 0 && kParameters[static_cast<size_t>(row)].address != 0;
  if (options.addr && *options.addr == 0 && (read || !addressChange))
    return UsageError("param", "--addr 0 (the broadcast) is only for writing \"COM Addr\"");
  auto* page = static_cast<const ParameterPage*>(dlg.Page(page::kParameter));
  if (read && !page->CanRead(dlg.Context()))
    return UsageError("param", dlg.dlg.At(id::kParamList).items[static_cast<size_t>(item)] +
                                   " cannot be read back");
  page->Enter(dlg.Context(), {read, read ? "" : args[1]});

  return RunOperation(session, [&] { return session.Pairs(); });
}

}  // namespace pel::cli
