/*
 * Tests a tray-icon component against a shell seam that records every notify-icon call and can
 * refuse calls, report no notification area, or deliver mouse messages and desktop activations.
 * SetUp registers the component class and swaps the popup-menu hook, so each popup is logged
 * instead of shown; TearDown puts the old hook back. EventLog writes the component's events into
 * the same list as the hook, so one vector shows events and popups in the order they happened. The
 * tests cover registration at Loaded, add, modify and delete as the picture, hint and ShowHint
 * change, errors on refusal, the mapping from messages to events, menu references, designer mode
 * and loading from a form description.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <memory>
#include <string>
#include <vector>

#include "components/SysCtrls.h"
#include "platform/forms/Forms.h"
#include "platform/forms/Menus.h"
#include "platform/forms/Streaming.h"
#include "platform/shell/ShellSeam.h"
#include "tests/support/FormsTestUtil.h"

namespace {

// Encodes a solid red 16x16 image as PNG in memory and copies it byte for byte into an AnsiString,
// so tests get a non-empty picture without touching the disk.
AnsiString PngBytes() {
  QImage img(16, 16, QImage::Format_ARGB32);
  img.fill(Qt::red);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  img.save(&buffer, "PNG");
  return AnsiString(bytes.constData(), static_cast<size_t>(bytes.size()));
}

// Heap icon holding the PNG, for tests that pass an icon to SetIcon instead of loading into the
// component's own icon.
std::unique_ptr<TIcon> AnIcon() {
  auto icon = std::make_unique<TIcon>();
  icon->LoadFromBytes(PngBytes());
  return icon;
}

// Records the events of a component, and the menus popped up, as short texts.
struct EventLog {
  std::vector<std::string> entries;

  // Only the double flag is written, so "down L double" marks a double-click message and any other
  // shift state adds nothing.
  static std::string Shift(TShiftState s) {
    std::string r;
    if (s.Contains(ssDouble)) r += " double";
    return r;
  }
  // Any button other than left or right is logged as "M".
  static const char* Button(TMouseButton b) { return b == mbLeft ? "L" : b == mbRight ? "R" : "M"; }

  // Overwrites the five handlers; each lambda captures this, so the log must outlive the last
  // event the component fires.
  void Attach(TIconTray* t) {
    t->OnClick = [this](TObject*) { entries.push_back("click"); };
    t->OnDblClick = [this](TObject*) { entries.push_back("dblclick"); };
    t->OnMouseDown = [this](TObject*, TMouseButton b, TShiftState s, int, int) {
      entries.push_back(std::string("down ") + Button(b) + Shift(s));
    };
    t->OnMouseUp = [this](TObject*, TMouseButton b, TShiftState s, int, int) {
      entries.push_back(std::string("up ") + Button(b) + Shift(s));
    };
    t->OnMouseMove = [this](TObject*, TShiftState, int, int) { entries.push_back("move"); };
  }
};

class IconTrayFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterIconTrayClass();
    // The hook returns no chosen item, so no menu command runs; it appends to FLog so each popup
    // falls in sequence among the logged events.
    FPreviousHook = SetPopupMenuHook([this](TPopupMenu* Menu, int, int) -> TMenuItem* {
      FLog.entries.push_back("popup " + Menu->Name());
      return nullptr;
    });
  }
  // Restores the hook saved in SetUp so later tests see the usual popup behaviour.
  void TearDown() override { SetPopupMenuHook(std::move(FPreviousHook)); }

  // A running component with a picture, loaded as a form would load it.
  TIconTray* Loaded(TComponent* Owner) {
    // Loads the picture before calling Loaded because the first shell registration happens at
    // Loaded; with a null Owner the caller owns the result.
    auto* t = new TIconTray(Owner);
    t->Icon()->LoadFromBytes(PngBytes());
    t->Loaded();
    return t;
  }

  // Delivers a tray mouse message for this component's window and identifier, as the shell would,
  // and returns whether the seam delivered it.
  bool Send(TIconTray* T, UINT MouseMessage) { return FSeam.SendMouseMessage(T->TrayWindow(), T->IconId(), MouseMessage); }

  TShellSeam FSeam;
  EventLog FLog;
  TPopupMenuHook FPreviousHook;
};

}  // namespace

// Identifiers come from one counter across instances, so two components built in a row differ by
// exactly one, and each gets its own hidden window.
TEST_F(IconTrayFixture, IdentifiersCountUpFromOne) {
  TIconTray a(nullptr), b(nullptr);
  EXPECT_GE(a.IconId(), 1u);
  EXPECT_EQ(b.IconId(), a.IconId() + 1);
  EXPECT_NE(a.TrayWindow(), nullptr);
  EXPECT_NE(a.TrayWindow(), b.TrayWindow());
}

TEST_F(IconTrayFixture, LoadedAddsTheIconAndDestructionRemovesIt) {
  auto* t = new TIconTray(nullptr);
  EXPECT_TRUE(t->ShowHint());
  EXPECT_TRUE(t->Icon()->Empty());
  EXPECT_EQ(FSeam.CallCount(), 0);  // nothing before loading ends
  t->Icon()->LoadFromBytes(PngBytes());
  // HideMainForm is left false; when it is true, loading clears Application's ShowMainForm, as
  // LoadedFromADescription checks.
  t->SetHideMainForm(false);
  t->Loaded();
  ASSERT_EQ(FSeam.CallCount(), 1);
  const TNotifyIconCall& add = FSeam.LastCall();
  EXPECT_EQ(add.Message, NIM_ADD);
  EXPECT_EQ(add.Data.cbSize, 88u);
  EXPECT_EQ(add.Data.hWnd, t->TrayWindow());
  EXPECT_EQ(add.Data.uID, t->IconId());
  // The add always carries message, icon and tip flags with WM_USER as the callback message; with
  // no hint the tip is empty.
  EXPECT_EQ(add.Data.uFlags, NIF_MESSAGE | NIF_ICON | NIF_TIP);
  EXPECT_EQ(add.Data.uCallbackMessage, WM_USER);
  EXPECT_EQ(add.Data.hIcon, t->Icon());
  EXPECT_EQ(add.Tip(), "");
  EXPECT_TRUE(t->Registered());
  EXPECT_EQ(FSeam.IconCount(), 1);

  // Freeing a registered component sends one delete, which brings the seam's icon count back to
  // zero.
  t->Free();
  ASSERT_EQ(FSeam.CallCount(), 2);
  EXPECT_EQ(FSeam.LastCall().Message, NIM_DELETE);
  EXPECT_EQ(FSeam.IconCount(), 0);
}

TEST_F(IconTrayFixture, AnEmptyPictureAddsNothingUntilOneIsSet) {
  TIconTray t(nullptr);
  // With an empty picture Loaded registers nothing, and a hint change before registration sends
  // nothing.
  t.Loaded();
  EXPECT_EQ(FSeam.CallCount(), 0);
  EXPECT_FALSE(t.Registered());
  t.SetHint("tip");  // still no picture: nothing to show, nothing to delete
  EXPECT_EQ(FSeam.CallCount(), 0);

  auto icon = AnIcon();
  // Trace: the first non-empty icon gives an add that carries the waiting hint, the same icon
  // again gives a modify, an empty icon gives a delete, and a picture again gives a new add, four
  // calls in all.
  t.SetIcon(icon.get());
  EXPECT_EQ(FSeam.LastCall().Message, NIM_ADD);
  EXPECT_EQ(FSeam.LastCall().Tip(), "tip");
  t.SetIcon(icon.get());
  EXPECT_EQ(FSeam.LastCall().Message, NIM_MODIFY);
  TIcon empty;
  t.SetIcon(&empty);
  EXPECT_EQ(FSeam.LastCall().Message, NIM_DELETE);
  EXPECT_FALSE(t.Registered());
  t.SetIcon(icon.get());
  EXPECT_EQ(FSeam.LastCall().Message, NIM_ADD);
  EXPECT_TRUE(t.Registered());
  EXPECT_EQ(FSeam.CallCount(), 4);
}

// The tip is a plain byte cut at 63: 62 'z' followed by a two-byte character keeps only that
// character's first byte, while 61 'w' followed by it keeps both bytes, exactly 63.
TEST_F(IconTrayFixture, HintKeepsAtMost63BytesOfItsText) {
  std::unique_ptr<TIconTray> t(Loaded(nullptr));
  const AnsiString a = "あ"_sj;  // two bytes
  struct Case {
    AnsiString text;
    AnsiString kept;
  } cases[] = {
      {AnsiString(63, 'x'), AnsiString(63, 'x')},
      {AnsiString(64, 'y'), AnsiString(63, 'y')},
      {AnsiString(62, 'z') + a + "b", AnsiString(62, 'z') + a.substr(0, 1)},  // the character straddles byte 63
      {AnsiString(61, 'w') + a + "b", AnsiString(61, 'w') + a},
      {AnsiString(62, 'v') + "髙"_sj, AnsiString(62, 'v') + "\xFB"},  // an extension kanji, FB FC
      {AnsiString(61, 'u') + "﨑ⅰ"_sj, AnsiString(61, 'u') + "﨑"_sj},
  };
  // All cases share one registered component, so each SetHint sends a modify whose tip equals the
  // stored hint.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    t->SetHint(c.text);
    EXPECT_EQ(t->Hint(), c.kept);
    EXPECT_EQ(FSeam.LastCall().Message, NIM_MODIFY);
    EXPECT_EQ(FSeam.LastCall().Tip(), c.kept);
  }
}

// Each new text is compared with the stored, cut hint: "abc" twice sends once, but 70 'q' never
// equals the 63 kept, so both calls reach the shell.
TEST_F(IconTrayFixture, OnlyADifferentHintReachesTheShell) {
  std::unique_ptr<TIconTray> t(Loaded(nullptr));
  t->SetHint("abc");
  int calls = FSeam.CallCount();
  t->SetHint("abc");
  EXPECT_EQ(FSeam.CallCount(), calls);
  // A longer text differs from the 63 bytes kept, so it is sent again, with the same tip.
  AnsiString longText(70, 'q');
  t->SetHint(longText);
  t->SetHint(longText);
  EXPECT_EQ(FSeam.CallCount(), calls + 2);
  EXPECT_EQ(FSeam.LastCall().Message, NIM_MODIFY);
  EXPECT_EQ(FSeam.LastCall().Tip(), AnsiString(63, 'q'));
}

// Hiding the hint still sends NIF_TIP, with an empty tip; setting ShowHint to its current value
// sends nothing.
TEST_F(IconTrayFixture, WithoutShowHintTheTipIsEmpty) {
  std::unique_ptr<TIconTray> t(Loaded(nullptr));
  t->SetHint("待機中"_sj);
  t->SetShowHint(false);
  EXPECT_EQ(FSeam.LastCall().Tip(), "");
  EXPECT_EQ(FSeam.LastCall().Data.uFlags, NIF_MESSAGE | NIF_ICON | NIF_TIP);
  int calls = FSeam.CallCount();
  t->SetShowHint(false);
  EXPECT_EQ(FSeam.CallCount(), calls);
  // A hint change while hidden still sends a modify with an empty tip, and showing it again sends
  // the stored text.
  t->SetHint("other");
  EXPECT_EQ(FSeam.LastCall().Tip(), "");
  t->SetShowHint(true);
  EXPECT_EQ(FSeam.LastCall().Tip(), "other");
}

// When the shell refuses, the error carries "Registration Error" and Registered stays false after
// a failed add.
TEST_F(IconTrayFixture, ARefusalRaisesRegistrationErrorAndKeepsTheNewValue) {
  TIconTray t(nullptr);
  t.Icon()->LoadFromBytes(PngBytes());
  FSeam.Accept = false;
  try {
    t.Loaded();
    FAIL() << "no error";
  } catch (const EIconTrayError& e) {
    EXPECT_EQ(e.Message(), "Registration Error");
  }
  EXPECT_FALSE(t.Registered());
  EXPECT_EQ(FSeam.LastCall().Message, NIM_ADD);

  FSeam.Accept = true;
  t.SetHint("one");
  ASSERT_TRUE(t.Registered());
  FSeam.Accept = false;
  // A refused change still throws, but the property keeps the new value: Hint becomes "two" and
  // ShowHint becomes false.
  EXPECT_THROW(t.SetHint("two"), EIconTrayError);
  EXPECT_EQ(t.Hint(), "two");
  EXPECT_THROW(t.SetShowHint(false), EIconTrayError);
  EXPECT_FALSE(t.ShowHint());
  TIcon empty;
  // After a refused delete the icon is empty, yet Registered stays true because the shell still
  // holds the icon.
  EXPECT_THROW(t.SetIcon(&empty), EIconTrayError);  // the refused deletion
  EXPECT_TRUE(t.Icon()->Empty());
  EXPECT_TRUE(t.Registered());

  FSeam.Accept = true;
  // With Available false an add throws even though Accept is true.
  FSeam.Available = false;  // no notification area: adding is refused
  TIconTray other(nullptr);
  other.Icon()->LoadFromBytes(PngBytes());
  EXPECT_THROW(other.Loaded(), EIconTrayError);
  FSeam.Accept = false;  // the deletion at the end of `t` is refused as well
}

// Free lets a refused delete pass without throwing; the seam drops the icon once the hidden window
// goes, which SpinUntil waits for.
TEST_F(IconTrayFixture, DestructionCompletesWhenTheShellRefusesTheDeletion) {
  auto* t = Loaded(nullptr);
  HWND wnd = t->TrayWindow();
  UINT id = t->IconId();
  FSeam.Accept = false;
  EXPECT_NO_THROW(t->Free());
  EXPECT_EQ(FSeam.LastCall().Message, NIM_DELETE);
  // The icon goes with the hidden window.
  EXPECT_TRUE(korinta::test::SpinUntil([&] { return !FSeam.HasIcon(wnd, id); }));
}

// The shell's order for a left double click: down, click, up, then the left menu pops up; the
// double-click message gives dblclick, a down flagged double, click, up and the popup again.
TEST_F(IconTrayFixture, ALeftDoubleClickFiresEventsInTheShellsOrder) {
  std::unique_ptr<TIconTray> t(Loaded(nullptr));
  TPopupMenu menu(nullptr);
  menu.SetName("Left");
  t->SetLBtnPopupMenu(&menu);
  FLog.Attach(t.get());
  for (UINT m : {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}) ASSERT_TRUE(Send(t.get(), m));
  EXPECT_EQ(FLog.entries, (std::vector<std::string>{"down L", "click", "up L", "popup Left", "dblclick",
                                                    "down L double", "click", "up L", "popup Left"}));
  t->SetLBtnPopupMenu(nullptr);
}

// Each case clears the log and sends one message, so only that message's events are compared.
TEST_F(IconTrayFixture, EveryMouseMessageHasItsEvents) {
  std::unique_ptr<TIconTray> t(Loaded(nullptr));
  TPopupMenu right(nullptr);
  right.SetName("Right");
  t->SetRBtnPopupMenu(&right);
  FLog.Attach(t.get());
  struct Case {
    UINT message;
    std::vector<std::string> events;
  } cases[] = {
      {WM_MOUSEMOVE, {"move"}},
      {WM_RBUTTONDOWN, {"down R"}},
      {WM_RBUTTONUP, {"up R", "popup Right"}},
      {WM_RBUTTONDBLCLK, {"down R double"}},
      {WM_MBUTTONDOWN, {"down M"}},
      {WM_MBUTTONUP, {"up M"}},
      {WM_MBUTTONDBLCLK, {"down M double"}},
      {WM_LBUTTONUP, {"click", "up L"}},  // no left menu set
      {0x020A, {}},                       // a wheel message does nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    FLog.entries.clear();
    ASSERT_TRUE(Send(t.get(), c.message));
    EXPECT_EQ(FLog.entries, c.events);
  }
  FLog.entries.clear();
  // WM_USER + 1 is not the callback message given at the add, so it returns 0 and fires no event.
  EXPECT_EQ(SendMessage(t->TrayWindow(), WM_USER + 1, t->IconId(), WM_LBUTTONDOWN), 0);
  EXPECT_TRUE(FLog.entries.empty());
}

// Desktop activations are turned into tray mouse messages: Trigger gives move, left down, click
// and left up, and DoubleClick adds dblclick and a left down flagged double, then click and up.
TEST_F(IconTrayFixture, WhatTheDesktopReportsBecomesMouseMessages) {
  std::unique_ptr<TIconTray> t(Loaded(nullptr));
  FLog.Attach(t.get());
  // A double click as a tray host reports it: a click, then the double click.
  ASSERT_TRUE(FSeam.Activate(t->TrayWindow(), t->IconId(), QSystemTrayIcon::Trigger));
  ASSERT_TRUE(FSeam.Activate(t->TrayWindow(), t->IconId(), QSystemTrayIcon::DoubleClick));
  EXPECT_EQ(FLog.entries, (std::vector<std::string>{"move", "down L", "click", "up L", "dblclick", "down L double",
                                                    "click", "up L"}));
  FLog.entries.clear();
  // Context gives move, right down and right up; no popup is logged because no right menu is set.
  ASSERT_TRUE(FSeam.Activate(t->TrayWindow(), t->IconId(), QSystemTrayIcon::Context));
  EXPECT_EQ(FLog.entries, (std::vector<std::string>{"move", "down R", "up R"}));
}

// A menu whose AutoPopup is false is never popped up, but the button events still fire.
TEST_F(IconTrayFixture, AMenuThatIsNotAutoPopupIsNeverShown) {
  std::unique_ptr<TIconTray> t(Loaded(nullptr));
  TPopupMenu menu(nullptr);
  menu.SetName("Menu");
  menu.SetAutoPopup(false);
  t->SetRBtnPopupMenu(&menu);
  t->SetLBtnPopupMenu(&menu);
  FLog.Attach(t.get());
  Send(t.get(), WM_RBUTTONUP);
  Send(t.get(), WM_LBUTTONUP);
  EXPECT_EQ(FLog.entries, (std::vector<std::string>{"up R", "click", "up L"}));
}

// Freeing a menu clears both references that point to it; destroying the component leaves menus it
// does not own alive.
TEST_F(IconTrayFixture, AFreedMenuIsClearedFromBothReferences) {
  std::unique_ptr<TIconTray> t(Loaded(nullptr));
  auto* shared = new TPopupMenu(nullptr);
  auto* other = new TPopupMenu(nullptr);
  t->SetRBtnPopupMenu(shared);
  t->SetLBtnPopupMenu(shared);
  shared->Free();
  EXPECT_EQ(t->RBtnPopupMenu(), nullptr);
  EXPECT_EQ(t->LBtnPopupMenu(), nullptr);
  t->SetRBtnPopupMenu(other);
  t.reset();  // the menus are not the component's: `other` lives on
  EXPECT_TRUE(TComponent::Exists(other));
  other->Free();
}

// With a designing owner there is no hidden window, and a picture, a hint and Loaded still send
// nothing.
TEST_F(IconTrayFixture, InADesignerNothingReachesTheShell) {
  TComponent form(nullptr);
  form.SetDesigning(true);
  TIconTray t(&form);
  EXPECT_EQ(t.TrayWindow(), nullptr);
  t.Icon()->LoadFromBytes(PngBytes());
  t.SetHint("x");
  t.Loaded();
  EXPECT_EQ(FSeam.CallCount(), 0);
  EXPECT_FALSE(t.Registered());
}

namespace {
// Root whose published fields and method let the form reader bind named children and the
// OnDblClick handler by their names.
class TrayRoot : public TComponent {
 public:
  using TComponent::TComponent;
  TIconTray* IconTray1 = nullptr;
  TPopupMenu* PopupMenu2 = nullptr;
  TMenuItem* N2 = nullptr;
  int doubleClicks = 0;
  void IconTray1DblClick(TObject*) { ++doubleClicks; }

 protected:
  void DeclarePublished(TPublishedTable& P) override {
    P.Field("IconTray1", IconTray1);
    P.Field("PopupMenu2", PopupMenu2);
    P.Field("N2", N2);
    P.Method("IconTray1DblClick", &TrayRoot::IconTray1DblClick);
  }
};

// Form text with a %s filled in with True or False for HideMainForm; Icon.FileName is resolved
// against the folder passed to ReadComponentText.
const char* kTrayForm =
    "object Form1: TrayRoot\n"
    "  object PopupMenu2: TPopupMenu\n"
    "    object N2: TMenuItem\n"
    "      Caption = 'About'\n"
    "    end\n"
    "  end\n"
    "  object IconTray1: TIconTray\n"
    "    Icon.FileName = 'tray.png'\n"
    "    HideMainForm = %s\n"
    "    RBtnPopupMenu = PopupMenu2\n"
    "    OnDblClick = IconTray1DblClick\n"
    "  end\n"
    "end\n";
}  // namespace

TEST_F(IconTrayFixture, LoadedFromADescription) {
  QTemporaryDir assets;
  {
    QFile f(assets.filePath("tray.png"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    AnsiString png = PngBytes();
    f.write(png.data(), static_cast<qint64>(png.size()));
  }
  // ShowMainForm is saved here and set back after the loop, since a hidden main form changes it.
  bool showMainForm = Application->ShowMainForm();
  for (bool hide : {false, true}) {
    SCOPED_TRACE(hide);
    Application->SetShowMainForm(true);
    // Calls are cleared on each pass so the count covers only this load; the root of the last pass
    // deletes its icon when it goes out of scope.
    FSeam.Calls.clear();
    TrayRoot root(nullptr);
    char text[512];
    std::snprintf(text, sizeof text, kTrayForm, hide ? "True" : "False");
    ReadComponentText(&root, text, assets.path().toStdString());
    ASSERT_NE(root.IconTray1, nullptr);
    // HideMainForm True leaves ShowMainForm false, and False leaves it true.
    EXPECT_EQ(Application->ShowMainForm(), !hide);
    // The stored picture went into the icon itself: one addition, when loading ended.
    ASSERT_EQ(FSeam.CallCount(), 1);
    EXPECT_EQ(FSeam.LastCall().Message, NIM_ADD);
    EXPECT_FALSE(root.IconTray1->Icon()->Empty());
    EXPECT_EQ(root.IconTray1->RBtnPopupMenu(), root.PopupMenu2);
    // A double-click message reaches the published method named in the description.
    Send(root.IconTray1, WM_LBUTTONDBLCLK);
    EXPECT_EQ(root.doubleClicks, 1);
  }
  Application->SetShowMainForm(showMainForm);

  // A refusal while the form loads reaches the form's creation.
  FSeam.Accept = false;
  TrayRoot root(nullptr);
  char text[512];
  std::snprintf(text, sizeof text, kTrayForm, "False");
  EXPECT_THROW(ReadComponentText(&root, text, assets.path().toStdString()), EIconTrayError);
}
