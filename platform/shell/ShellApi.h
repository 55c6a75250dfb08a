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
// Tests replace the shell with ShellSeam.h.
#include "platform/forms/Controls.h"
#include "platform/rtl/AnsiString.h"

class TIcon;

// An icon as the shell takes it: the picture is read at the call.
using HICON = const TIcon*;

constexpr DWORD NIM_ADD = 0;
constexpr DWORD NIM_MODIFY = 1;
constexpr DWORD NIM_DELETE = 2;

constexpr UINT NIF_MESSAGE = 0x1;
constexpr UINT NIF_ICON = 0x2;
constexpr UINT NIF_TIP = 0x4;

struct NOTIFYICONDATA {
  DWORD cbSize = 0;
  HWND hWnd = nullptr;
  UINT uID = 0;
  UINT uFlags = 0;
  UINT uCallbackMessage = 0;
  HICON hIcon = nullptr;
  char szTip[64] = {};  // Shift-JIS, zero-terminated
};

BOOL Shell_NotifyIcon(DWORD Message, NOTIFYICONDATA* Data);

// Whether the desktop has a notification area now. Where it has none, a window must not hide
// into it: minimise it instead.
bool NotificationAreaAvailable();

// The about box: a modal box over Owner's window with the application text as its caption and
// first line, the extra text below it (CR LF ends lines) and the icon (none when null or empty).
// Returns when the user closes it.
void ShellAbout(HWND Owner, const AnsiString& App, const AnsiString& OtherStuff, HICON Icon);

// Opens a document with the desktop's program for its kind. Operation must be "open"; a File
// without a folder is taken in Directory. Returns a value above 32 when the desktop took the
// document, 2 when the file does not exist, 31 when nothing opens it.
int ShellExecute(HWND Owner, const AnsiString& Operation, const AnsiString& File, const AnsiString& Parameters,
                 const AnsiString& Directory, int ShowCmd);
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOW = 5;
