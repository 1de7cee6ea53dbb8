#pragma once
// Joins the main window to the remote link over `socket`: the window tells the
// link of its moments (shell/WindowLink.h), the link reaches the window
// through a RemoteHost. The socket must outlive the window's core.

#include "app/MainDlgRemoteHost.h"

namespace pel {

class LinkSocket;
class MainDlg;

// Returns the host through which the link sees the window; it lives as long
// as the window's link does.
MainDlgRemoteHost& AttachLink(MainDlg& dlg, LinkSocket& socket);

}  // namespace pel
