#pragma once
// For tests: a stand-in for the desktop shell. While a TShellSeam lives, Shell_NotifyIcon puts
// nothing on the desktop: it records each call and answers as Accept says (the rules on icons
// that are or are not there still hold), NotificationAreaAvailable says Available, and the
// about box and opened documents are recorded instead of shown. Mouse messages are sent to an
// icon's window as the shell would send them.
#include <QSystemTrayIcon>

#include <vector>

#include "platform/shell/ShellApi.h"

struct TNotifyIconCall {
  DWORD Message = 0;
  NOTIFYICONDATA Data;
  AnsiString Tip() const;  // the tip up to its terminating zero
};

struct TShellAboutCall {
  HWND Owner = nullptr;
  AnsiString App;
  AnsiString OtherStuff;
  bool HasIcon = false;
};

class TShellSeam {
 public:
  TShellSeam();
  ~TShellSeam();
  TShellSeam(const TShellSeam&) = delete;
  TShellSeam& operator=(const TShellSeam&) = delete;

  // The answer to every Shell_NotifyIcon call.
  bool Accept = true;
  // What NotificationAreaAvailable says; adding is refused while it is false.
  bool Available = true;

  std::vector<TNotifyIconCall> Calls;
  int CallCount() const { return static_cast<int>(Calls.size()); }
  // The last call (raises std::out_of_range when there was none).
  const TNotifyIconCall& LastCall() const;
  // Icons in the notification area now.
  int IconCount() const;
  bool HasIcon(HWND Wnd, UINT Id) const;

  // Sends the icon's callback message with MouseMessage, at once; false when the icon is not
  // there or asked for no callback.
  bool SendMouseMessage(HWND Wnd, UINT Id, UINT MouseMessage);
  // Sends what the desktop's report Reason becomes (see ShellApi.h).
  bool Activate(HWND Wnd, UINT Id, QSystemTrayIcon::ActivationReason Reason);

  std::vector<TShellAboutCall> AboutBoxes;
  std::vector<AnsiString> OpenedDocuments;  // full paths

 private:
  bool Activate(HWND Wnd, UINT Id, const std::vector<UINT>& MouseMessages);
  TShellSeam* FPrevious;
};

namespace shell_detail {
TShellSeam* Seam();  // the seam in place, or nullptr
}

// The mouse messages a report of the desktop becomes. A host that reports no double clicks
// (a status-notifier host) sends one activation for the icon's primary action: that becomes a
// whole left double click, so that what a double click does there takes one click.
std::vector<UINT> TrayMouseMessages(QSystemTrayIcon::ActivationReason Reason, bool HostReportsDoubleClicks = true);
