#pragma once
// Finding a row of the Parameter or Grid CMD list by what a user types: the
// row number as the list shows it ("07", also "7") or its name as the list
// shows it ("Connect Vac Low", also the whole item "09.Connect Vac Low").

#include <string>

#include "shell/MainDlg.h"

namespace pel::cli {

// The list item of `id` in list `listId`, or -1 when no item matches.
int FindListItem(const MainDlg& dlg, int listId, const std::string& id);
// Selects the item as a click in the list would.
void SelectListItem(MainDlg& dlg, int listId, int item);
// Prints the list's items, one a line.
void PrintListItems(const MainDlg& dlg, int listId);

}  // namespace pel::cli
