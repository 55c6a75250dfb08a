#pragma once
// The desktop shell: icons in the notification area, the about box and opening documents.
//
// Notification area. Shell_NotifyIcon adds (NIM_ADD), changes (NIM_MODIFY) or removes
// (NIM_DELETE) the icon named by the window and the identifier of the record; FALSE means the
// shell refused. Adding is refused where no notification area exists (NotificationAreaAvailable),
// and so are adding an icon that is there already and changing or removing one that is not.
// An icon goes when its window goes.
//
// Mouse actions on an icon reach its window as the record's callback message (NIF_MESSAGE),
// sent on the GUI thread with the identifier in WParam and the mouse message in LParam, each
// inside the error guard. What the desktop reports becomes:
//   pointer over the icon (where the desktop tells it)   WM_MOUSEMOVE
//   left click                      WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP
//   left double click               the click's messages, then WM_LBUTTONDBLCLK, WM_LBUTTONUP
//   right click (context request)   WM_MOUSEMOVE, WM_RBUTTONDOWN, WM_RBUTTONUP
//   middle click                    WM_MOUSEMOVE, WM_MBUTTONDOWN, WM_MBUTTONUP
// Desktops that show icons through a status-notifier host report no hovering and no double
// clicks: there the icon's one activation (a click) becomes the messages of a whole left double
// click. The WM_MOUSEMOVE before each click stands in for the pointer having come over the icon.
//
// Tests replace the shell with ShellSeam.h. Shell_NotifyIcon, ShellAbout and ShellExecute are
// declared in platform/WinApi.h.
#include "platform/WinApi.h"
#include "platform/forms/Controls.h"
#include "platform/rtl/AnsiString.h"

// Whether the desktop has a notification area now. Where it has none, a window must not hide
// into it: minimise it instead.
bool NotificationAreaAvailable();
