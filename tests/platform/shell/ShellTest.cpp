/*
 * Tests the Windows-style tray icon call Shell_NotifyIcon against TShellSeam, which records icons
 * and calls, can refuse them and can report that no notification area exists. A hidden Window
 * records the callback messages its icons send. Other tests check how desktop activation reasons
 * become mouse messages, and how ShellExecute and ShellAbout are recorded by the seam. Most tests
 * create a TShellSeam first, and the icons added through it are dropped again when the seam goes.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include <stdexcept>
#include <vector>

#include "platform/forms/Controls.h"
#include "platform/forms/Icons.h"
#include "platform/shell/ShellApi.h"
#include "platform/shell/ShellSeam.h"
#include "tests/support/FormsTestUtil.h"

namespace {

// The callback message each icon asks for; the tests expect it back in Msg.
constexpr UINT kCallback = WM_USER + 5;

// A hidden window that records the messages it gets; Reaction runs for each.
struct Window {
  // Every message the window receives, in order of arrival.
  std::vector<TMessage> got;
  std::function<void(const TMessage&)> reaction;
  // The handler captures this, so a Window must stay at its address while the handle lives; the
  // early-destruction test holds one through unique_ptr for that reason.
  HWND wnd = AllocateHWnd([this](TMessage& M) {
    got.push_back(M);
    if (reaction) reaction(M);
  });
  ~Window() { DeallocateHWnd(wnd); }

  // For a tray callback the LParam is the mouse message, so this gives the sequence that one
  // activation produced.
  std::vector<LPARAM> MouseMessages() const {
    std::vector<LPARAM> r;
    for (const TMessage& m : got) r.push_back(m.LParam);
    return r;
  }
};

// By default the icon asks for a callback and has a tip. snprintf cuts the tip to fit szTip and
// always ends it with a NUL.
NOTIFYICONDATA DataFor(HWND Wnd, UINT Id, UINT Flags = NIF_MESSAGE | NIF_TIP, const char* Tip = "tip") {
  NOTIFYICONDATA d;
  d.cbSize = 88;
  d.hWnd = Wnd;
  d.uID = Id;
  d.uFlags = Flags;
  d.uCallbackMessage = kCallback;
  std::snprintf(d.szTip, sizeof d.szTip, "%s", Tip);
  return d;
}

}  // namespace

// No seam is created here, so the real desktop decides; the test runs only where no notification
// area exists, and then every operation is refused.
TEST(ShellNotifyIcon, WithoutANotificationAreaAddingIsRefused) {
  if (NotificationAreaAvailable()) GTEST_SKIP() << "this desktop has a notification area";
  Window w;
  NOTIFYICONDATA d = DataFor(w.wnd, 1);
  EXPECT_EQ(Shell_NotifyIcon(NIM_ADD, &d), FALSE);
  EXPECT_EQ(Shell_NotifyIcon(NIM_MODIFY, &d), FALSE);
  EXPECT_EQ(Shell_NotifyIcon(NIM_DELETE, &d), FALSE);
}

TEST(ShellNotifyIcon, AddModifyDeleteFollowWhatIsThere) {
  TShellSeam seam;
  Window w;
  NOTIFYICONDATA one = DataFor(w.wnd, 1), two = DataFor(w.wnd, 2);
  EXPECT_EQ(Shell_NotifyIcon(NIM_MODIFY, &one), FALSE);  // not there yet
  EXPECT_EQ(Shell_NotifyIcon(NIM_DELETE, &one), FALSE);
  EXPECT_EQ(Shell_NotifyIcon(NIM_ADD, &one), TRUE);
  EXPECT_EQ(Shell_NotifyIcon(NIM_ADD, &one), FALSE);  // there already
  EXPECT_EQ(Shell_NotifyIcon(NIM_ADD, &two), TRUE);   // another identifier of the same window
  EXPECT_EQ(seam.IconCount(), 2);
  std::snprintf(one.szTip, sizeof one.szTip, "%s", "changed");
  EXPECT_EQ(Shell_NotifyIcon(NIM_MODIFY, &one), TRUE);
  EXPECT_EQ(seam.LastCall().Tip(), "changed");
  EXPECT_EQ(Shell_NotifyIcon(NIM_DELETE, &one), TRUE);
  EXPECT_FALSE(seam.HasIcon(w.wnd, 1));
  // An unknown operation code is refused; a null record is refused too and is not counted. The
  // eight counted calls are those from the first MODIFY on, failed ones included.
  EXPECT_EQ(Shell_NotifyIcon(7, &two), FALSE);
  EXPECT_EQ(Shell_NotifyIcon(NIM_ADD, nullptr), FALSE);
  EXPECT_EQ(seam.CallCount(), 8);  // a call without a record is not one

  // With Accept off, even a MODIFY of an icon that exists fails.
  seam.Accept = false;
  EXPECT_EQ(Shell_NotifyIcon(NIM_MODIFY, &two), FALSE);
  seam.Accept = true;
  // Without a notification area a new icon is refused, but MODIFY of an icon already added still
  // succeeds.
  seam.Available = false;
  EXPECT_FALSE(NotificationAreaAvailable());
  EXPECT_EQ(Shell_NotifyIcon(NIM_ADD, &one), FALSE);
  EXPECT_EQ(Shell_NotifyIcon(NIM_MODIFY, &two), TRUE);
}

TEST(ShellNotifyIcon, AnIconGoesWithItsWindow) {
  TShellSeam seam;
  auto w = std::make_unique<Window>();
  NOTIFYICONDATA d = DataFor(w->wnd, 3);
  ASSERT_EQ(Shell_NotifyIcon(NIM_ADD, &d), TRUE);
  HWND wnd = w->wnd;
  w.reset();
  // The icon's removal is polled for, since it need not happen within the window's destructor.
  EXPECT_TRUE(korinta::test::SpinUntil([&] { return !seam.HasIcon(wnd, 3); }));
}

// WParam carries the icon's identifier and LParam the mouse message. SendMouseMessage returns
// false for an unknown identifier and for an icon added without NIF_MESSAGE.
TEST(ShellNotifyIcon, CallbacksCarryTheIdentifierAndTheMouseMessage) {
  TShellSeam seam;
  Window w;
  NOTIFYICONDATA d = DataFor(w.wnd, 4);
  ASSERT_EQ(Shell_NotifyIcon(NIM_ADD, &d), TRUE);
  ASSERT_TRUE(seam.SendMouseMessage(w.wnd, 4, WM_RBUTTONUP));
  ASSERT_EQ(w.got.size(), 1u);
  EXPECT_EQ(w.got[0].Msg, kCallback);
  EXPECT_EQ(w.got[0].WParam, 4u);
  EXPECT_EQ(w.got[0].LParam, static_cast<LPARAM>(WM_RBUTTONUP));
  EXPECT_FALSE(seam.SendMouseMessage(w.wnd, 5, WM_RBUTTONUP));  // no such icon

  Window silent;  // an icon that asked for no callback
  NOTIFYICONDATA s = DataFor(silent.wnd, 1, NIF_TIP);
  ASSERT_EQ(Shell_NotifyIcon(NIM_ADD, &s), TRUE);
  EXPECT_FALSE(seam.SendMouseMessage(silent.wnd, 1, WM_LBUTTONDOWN));
  EXPECT_TRUE(silent.got.empty());
}

// A handler that throws produces one message box showing the exception's text, and the remaining
// messages of the report are still delivered. Deleting the icon midway stops the rest of the
// report, so WM_RBUTTONUP never arrives.
TEST(ShellNotifyIcon, EachMessageOfAReportIsGuardedAndTheIconMayGoMidway) {
  TShellSeam seam;
  korinta::test::MessageBoxRecorder boxes;
  Window w;
  NOTIFYICONDATA d = DataFor(w.wnd, 1);
  ASSERT_EQ(Shell_NotifyIcon(NIM_ADD, &d), TRUE);
  w.reaction = [](const TMessage& M) {
    if (M.LParam == WM_LBUTTONDOWN) throw EConvertError("bad");
  };
  ASSERT_TRUE(seam.Activate(w.wnd, 1, QSystemTrayIcon::Trigger));
  EXPECT_EQ(w.MouseMessages(), (std::vector<LPARAM>{WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP}));
  ASSERT_EQ(boxes.Boxes.size(), 1u);
  EXPECT_EQ(boxes.Text(0), "bad");

  w.got.clear();
  w.reaction = [&](const TMessage& M) {
    if (M.LParam == WM_RBUTTONDOWN) Shell_NotifyIcon(NIM_DELETE, &d);
  };
  ASSERT_TRUE(seam.Activate(w.wnd, 1, QSystemTrayIcon::Context));
  EXPECT_EQ(w.MouseMessages(), (std::vector<LPARAM>{WM_MOUSEMOVE, WM_RBUTTONDOWN}));
}

// Each activation reason becomes a fixed mouse-message sequence, and Unknown gives none.
TEST(ShellNotifyIcon, DesktopReportsAsMouseMessages) {
  struct Case {
    QSystemTrayIcon::ActivationReason reason;
    std::vector<UINT> messages;
  } cases[] = {
      {QSystemTrayIcon::Trigger, {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP}},
      {QSystemTrayIcon::DoubleClick, {WM_LBUTTONDBLCLK, WM_LBUTTONUP}},
      {QSystemTrayIcon::Context, {WM_MOUSEMOVE, WM_RBUTTONDOWN, WM_RBUTTONUP}},
      {QSystemTrayIcon::MiddleClick, {WM_MOUSEMOVE, WM_MBUTTONDOWN, WM_MBUTTONUP}},
      {QSystemTrayIcon::Unknown, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    EXPECT_EQ(TrayMouseMessages(c.reason), c.messages);
  }
  // A host that reports no double clicks: its one activation is a whole double click.
  EXPECT_EQ(TrayMouseMessages(QSystemTrayIcon::Trigger, false),
            (std::vector<UINT>{WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}));
  EXPECT_EQ(TrayMouseMessages(QSystemTrayIcon::Context, false), cases[2].messages);
}

TEST(ShellSeam, IconsOfTheSeamGoWithIt) {
  Window w;
  NOTIFYICONDATA d = DataFor(w.wnd, 1);
  {
    TShellSeam seam;
    ASSERT_EQ(Shell_NotifyIcon(NIM_ADD, &d), TRUE);
    // A seam that has recorded no call throws out_of_range from LastCall.
    EXPECT_THROW(TShellSeam().LastCall(), std::out_of_range);
  }
  // The new seam starts empty, so the same window and identifier can be added again.
  TShellSeam next;
  EXPECT_EQ(next.IconCount(), 0);
  EXPECT_EQ(Shell_NotifyIcon(NIM_ADD, &d), TRUE);
}

TEST(ShellAboutAndOpen, RecordedByTheSeam) {
  TShellSeam seam;
  QTemporaryDir dir;
  AnsiString root = AnsiString(dir.path().toStdString()) + "/";
  ASSERT_TRUE(QDir().mkpath(dir.filePath("help")));
  {
    QFile f(dir.filePath("help/Korinta.htm"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  // Success is a result above 32. A missing document gives 2 and an unknown verb gives 31. The
  // folder is joined with or without a trailing slash, and the missing document is recorded as
  // well.
  EXPECT_GT(ShellExecute(nullptr, "open", "Korinta.htm", "", root + "help/", SW_SHOW), 32);
  EXPECT_EQ(ShellExecute(nullptr, "open", "Missing.htm", "", root + "help", SW_SHOW), 2);
  EXPECT_EQ(ShellExecute(nullptr, "print", "Korinta.htm", "", root + "help/", SW_SHOW), 31);
  EXPECT_EQ(seam.OpenedDocuments,
            (std::vector<AnsiString>{root + "help/Korinta.htm", root + "help/Missing.htm"}));

  TIcon icon;
  ShellAbout(nullptr, "App", "line 1\r\nline 2\r\n", &icon);
  ASSERT_EQ(seam.AboutBoxes.size(), 1u);
  EXPECT_EQ(seam.AboutBoxes[0].App, "App");
  EXPECT_EQ(seam.AboutBoxes[0].OtherStuff, "line 1\r\nline 2\r\n");
  // A default TIcon counts as having no icon.
  EXPECT_FALSE(seam.AboutBoxes[0].HasIcon);
}
