#pragma once

namespace pel {
class MainDlg;
// Gives the main window the handler of every page that has one.
void InstallPages(MainDlg& dlg);
}  // namespace pel
