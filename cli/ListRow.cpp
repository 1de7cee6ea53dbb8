/*
 * Looks up, selects and prints rows of a dialog list, all by the list's own item texts.
 */
#include "ListRow.h"

#include <cstdio>

namespace pel::cli {

int FindListItem(const MainDlg& dlg, int listId, const std::string& id) {
  // An empty id would pass as a number below and make std::stoi throw.
  if (id.empty()) return -1;
  const bool number = id.find_first_not_of("0123456789") == std::string::npos;
  const auto& items = dlg.dlg.At(listId).items;
  for (size_t i = 0; i < items.size(); ++i) {
    const std::string& item = items[i];
    const size_t dot = item.find('.');
    if (dot == std::string::npos) continue;
    // Comparing as integers lets "7" match "07.". The three-digit limit keeps std::stoi in range.
    const bool match = number ? id.size() <= 3 && std::stoi(id) == std::stoi(item.substr(0, dot))
                              : id == item.substr(dot + 1) || id == item;
    if (match) return static_cast<int>(i);
  }
  return -1;
}

void SelectListItem(MainDlg& dlg, int listId, int item) {
  dlg.dlg.SetSelection(listId, item);
  dlg.OnListSelection(listId);
}

void PrintListItems(const MainDlg& dlg, int listId) {
  for (const std::string& item : dlg.dlg.At(listId).items) std::printf("%s\n", item.c_str());
  std::fflush(stdout);
}

}  // namespace pel::cli
