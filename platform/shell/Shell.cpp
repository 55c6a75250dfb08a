/*
 * Stands in for the Windows notification-area call, using Qt tray icons. Shell_NotifyIcon keeps
 * one TrayEntry per window and id in a process-wide list. NIM_ADD creates an entry and ties its
 * removal to the window's destruction; unless a TShellSeam is installed, it also shows a
 * QSystemTrayIcon. NIM_MODIFY updates an entry through Apply, and NIM_DELETE removes it. Tray
 * activations and hovering become sequences of Windows mouse messages, which Deliver sends to the
 * entry's callback message. A TShellSeam replaces the real tray for tests: it records calls, may
 * refuse them and simulates clicks.
 */
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QWidget>

#include <algorithm>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

#include "platform/forms/Icons.h"
#include "platform/rtl/Guard.h"
#include "platform/rtl/Sjis.h"
#include "platform/shell/ShellApi.h"
#include "platform/shell/ShellSeam.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>

namespace {

// The innermost live seam; each seam keeps the one it replaced in FPrevious.
TShellSeam* g_seam = nullptr;

// One icon in the notification area.
struct TrayEntry {
  HWND wnd = nullptr;
  UINT id = 0;
  UINT flags = 0;
  UINT callback = 0;
  // Set for entries added while a seam stood; ~TShellSeam removes every entry so marked.
  bool fromSeam = false;
  QSystemTrayIcon* tray = nullptr;  // none while a seam stands in
  QMetaObject::Connection windowGone;
};

std::vector<std::unique_ptr<TrayEntry>>& Entries() {
  // unique_ptr keeps each TrayEntry at a fixed address as the vector grows, so raw pointers held
  // in lambdas stay valid until RemoveEntry.
  static std::vector<std::unique_ptr<TrayEntry>> entries;
  return entries;
}

TrayEntry* FindEntry(HWND Wnd, UINT Id) {
  for (auto& e : Entries())
    if (e->wnd == Wnd && e->id == Id) return e.get();
  return nullptr;
}

void RemoveEntry(TrayEntry* Entry) {
  auto& v = Entries();
  auto it = std::find_if(v.begin(), v.end(), [Entry](const auto& e) { return e.get() == Entry; });
  // A second removal of the same entry finds nothing and returns.
  if (it == v.end()) return;
  // Moved out before the erase, so the entry lives until this function ends.
  std::unique_ptr<TrayEntry> gone = std::move(*it);
  v.erase(it);
  QObject::disconnect(gone->windowGone);
  if (gone->tray) {
    gone->tray->hide();
    gone->tray->deleteLater();  // its signal may be running
  }
}

AnsiString TipOf(const NOTIFYICONDATA& Data) {
  // szTip need not end with NUL; strnlen stops at the array's end.
  return AnsiString(Data.szTip, strnlen(Data.szTip, sizeof Data.szTip));
}

// Sends the mouse messages to the icon's window, one by one, each inside the guard; stops when
// a handler took the icon away.
void Deliver(HWND Wnd, UINT Id, const std::vector<UINT>& MouseMessages) {
  for (UINT m : MouseMessages) {
    // Looked up again for each message, because the previous handler may have deleted the icon.
    TrayEntry* e = FindEntry(Wnd, Id);
    if (!e || !(e->flags & NIF_MESSAGE)) return;
    // Copied first, because the entry may be freed while SendMessage runs.
    UINT callback = e->callback;
    RunGuarded([&] { SendMessage(Wnd, callback, Id, static_cast<LPARAM>(m)); });
  }
}

// Hovering, where the desktop reports it: the tool-tip request reaches the tray icon object.
class HoverWatch : public QObject {
 public:
  HoverWatch(QSystemTrayIcon* Tray, HWND Wnd, UINT Id) : QObject(Tray), FWnd(Wnd), FId(Id) {}

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    if (Event->type() == QEvent::ToolTip) Deliver(FWnd, FId, {WM_MOUSEMOVE});
    // The base filter returns false, so the tool tip still shows.
    return QObject::eventFilter(Watched, Event);
  }

 private:
  HWND FWnd;
  UINT FId;
};

void Apply(TrayEntry& E, const NOTIFYICONDATA& Data) {
  if (Data.uFlags & NIF_MESSAGE) E.callback = Data.uCallbackMessage;
  // Flags only accumulate; a modify without NIF_MESSAGE keeps the earlier callback.
  E.flags |= Data.uFlags & (NIF_MESSAGE | NIF_ICON | NIF_TIP);
  // Seam entries have no tray, so only flags and the callback are recorded for them.
  if (!E.tray) return;
  if (Data.uFlags & NIF_ICON) E.tray->setIcon(Data.hIcon ? Data.hIcon->ToQIcon() : QIcon());
  if (Data.uFlags & NIF_TIP) E.tray->setToolTip(SjisToQString(TipOf(Data)));
}

}  // namespace

std::vector<UINT> TrayMouseMessages(QSystemTrayIcon::ActivationReason Reason, bool HostReportsDoubleClicks) {
  switch (Reason) {
    case QSystemTrayIcon::Trigger:
      // A single activation becomes a click followed by a double click, so handlers that wait for
      // WM_LBUTTONDBLCLK still run.
      if (!HostReportsDoubleClicks)
        return {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP};
      return {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP};
    // The first click's down and up came with the preceding Trigger.
    case QSystemTrayIcon::DoubleClick: return {WM_LBUTTONDBLCLK, WM_LBUTTONUP};
    case QSystemTrayIcon::Context: return {WM_MOUSEMOVE, WM_RBUTTONDOWN, WM_RBUTTONUP};
    case QSystemTrayIcon::MiddleClick: return {WM_MOUSEMOVE, WM_MBUTTONDOWN, WM_MBUTTONUP};
    // No messages; Deliver then sends nothing.
    case QSystemTrayIcon::Unknown: break;
  }
  return {};
}

// Qt shows tray icons through a status-notifier host whenever one is registered on the session
// bus; such hosts report activations, never double clicks.
static bool HostReportsDoubleClicks() {
  // Asked of the session bus once, on first use.
  static const bool reports = [] {
    QDBusConnection bus = QDBusConnection::sessionBus();
    return !(bus.isConnected() && bus.interface() &&
             bus.interface()->isServiceRegistered(QStringLiteral("org.kde.StatusNotifierWatcher")));
  }();
  return reports;
}

bool NotificationAreaAvailable() {
  if (g_seam) return g_seam->Available;
  // A non-GUI application has no tray.
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return false;
  return QSystemTrayIcon::isSystemTrayAvailable();
}

BOOL Shell_NotifyIcon(DWORD Message, NOTIFYICONDATA* Data) {
  if (!Data) return FALSE;
  // Every call is recorded, refused and failing ones included.
  if (g_seam) g_seam->Calls.push_back({Message, *Data});
  bool refused = g_seam && !g_seam->Accept;
  TrayEntry* e = FindEntry(Data->hWnd, Data->uID);
  switch (Message) {
    case NIM_ADD: {
      // A duplicate window and id, a null window, a refusing seam or a missing tray all fail.
      if (refused || e || !Data->hWnd || !NotificationAreaAvailable()) return FALSE;
      auto entry = std::make_unique<TrayEntry>();
      entry->wnd = Data->hWnd;
      entry->id = Data->uID;
      entry->fromSeam = g_seam != nullptr;
      TrayEntry* added = entry.get();
      // Destroying the window removes its entry; the captured pointer stays valid because entries
      // live in unique_ptr.
      entry->windowGone = QObject::connect(Data->hWnd, &QObject::destroyed, [added] { RemoveEntry(added); });
      if (!g_seam) {
        HWND wnd = Data->hWnd;
        UINT id = Data->uID;
        // The tray has no parent; RemoveEntry frees it with deleteLater, and HoverWatch goes with
        // it as its child.
        added->tray = new QSystemTrayIcon();
        added->tray->installEventFilter(new HoverWatch(added->tray, wnd, id));
        // The tray is the connection's context, so the connection ends with it. Capturing the
        // window and id instead of the entry lets Deliver find out whether the icon still exists.
        QObject::connect(added->tray, &QSystemTrayIcon::activated, added->tray,
                         [wnd, id](QSystemTrayIcon::ActivationReason r) { Deliver(wnd, id, TrayMouseMessages(r, HostReportsDoubleClicks())); });
      }
      Entries().push_back(std::move(entry));
      // Icon and tip are applied before show, so the icon first appears complete.
      Apply(*added, *Data);
      if (added->tray) added->tray->show();
      return TRUE;
    }
    case NIM_MODIFY:
      if (refused || !e) return FALSE;
      Apply(*e, *Data);
      return TRUE;
    case NIM_DELETE:
      if (refused || !e) return FALSE;
      RemoveEntry(e);
      return TRUE;
    default: return FALSE;
  }
}

// ---------------------------------------------------------------------------------------------

AnsiString TNotifyIconCall::Tip() const { return TipOf(Data); }

// Pushes this seam; seams must be destroyed in reverse order of creation.
TShellSeam::TShellSeam() : FPrevious(g_seam) { g_seam = this; }

TShellSeam::~TShellSeam() {
  // Collected first, because RemoveEntry erases from the vector being walked.
  std::vector<TrayEntry*> mine;
  for (auto& e : Entries())
    if (e->fromSeam) mine.push_back(e.get());
  for (TrayEntry* e : mine) RemoveEntry(e);
  g_seam = FPrevious;
}

const TNotifyIconCall& TShellSeam::LastCall() const {
  // Raises std::out_of_range when no call was recorded.
  if (Calls.empty()) throw std::out_of_range("no shell call");
  return Calls.back();
}

int TShellSeam::IconCount() const {
  return static_cast<int>(std::count_if(Entries().begin(), Entries().end(), [](const auto& e) { return e->fromSeam; }));
}

// Finds entries whether or not a seam made them.
bool TShellSeam::HasIcon(HWND Wnd, UINT Id) const { return FindEntry(Wnd, Id) != nullptr; }

bool TShellSeam::SendMouseMessage(HWND Wnd, UINT Id, UINT MouseMessage) {
  return Activate(Wnd, Id, {MouseMessage});
}

bool TShellSeam::Activate(HWND Wnd, UINT Id, QSystemTrayIcon::ActivationReason Reason) {
  return Activate(Wnd, Id, TrayMouseMessages(Reason));
}

bool TShellSeam::Activate(HWND Wnd, UINT Id, const std::vector<UINT>& MouseMessages) {
  TrayEntry* e = FindEntry(Wnd, Id);
  // The check Deliver makes, reported here as false.
  if (!e || !(e->flags & NIF_MESSAGE)) return false;
  Deliver(Wnd, Id, MouseMessages);
  return true;
}

namespace shell_detail {
TShellSeam* Seam() { return g_seam; }
}  // namespace shell_detail
