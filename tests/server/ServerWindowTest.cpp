// The server window: its state before the start, focus and Tab, its picture, the start and stop
// steps with the first-start question, hiding and showing, the tool-tip, socket errors and the
// end of the program.
#include <QCloseEvent>
#include <QImage>
#include <QPixmap>

#include "tests/server/ServerTestSupport.h"

using namespace servertest;
using korinta::test::PressKey;

namespace {

// Converts a Shift-JIS AnsiString to UTF-8, so that the checks can compare against the Japanese
// literals as written in this source.
std::string Utf8(const AnsiString& S) { return SjisToUtf8(S); }

// The controls' states, and their windows' where they exist (what the user can press).
void ExpectEnabled(TWinControl* C, bool Enabled) {
  EXPECT_EQ(C->Enabled(), Enabled) << C->Name();
  // A control whose native widget exists must agree with its component flag; before the widget
  // exists, only the flag can be checked.
  if (C->HandleAllocated()) {
    EXPECT_EQ(C->Handle()->isEnabled(), Enabled) << C->Name();
  }
}

// The stopped state: the start button and the port box take input, and the stop button does not.
void ExpectStopped(TForm1* F) {
  ExpectEnabled(F->Button1, true);
  ExpectEnabled(F->Button2, false);
  ExpectEnabled(F->Edit1, true);
}

// The mirror of ExpectStopped, which a start leaves behind whether or not listening succeeded.
void ExpectStarted(TForm1* F) {
  ExpectEnabled(F->Button1, false);
  ExpectEnabled(F->Button2, true);
  ExpectEnabled(F->Edit1, false);
}

// Before its start step the window offers the start only, and nothing listens yet.
TEST_F(ServerWindow, BeforeTheStartOnlyTheStartIsOffered) {
  // The settings file is present, but the form is never shown, so the start step does not run at
  // all.
  WriteIni();
  TForm1* f = NewForm();
  ExpectStopped(f);
  EXPECT_EQ(Status(), "");
  EXPECT_EQ(f->TCPServer1->SocketState(), ssClosed);
  EXPECT_TRUE(f->Timer1->Enabled());
  // The timer and the tray icon are already live at construction, before any show.
  EXPECT_TRUE(f->IconTray1->Registered());
}

// Shown, the window has the focus on the start button; after a stop Tab walks the controls that
// take input (the disabled stop button is passed over) and comes round again.
TEST_F(ServerWindow, TheFocusStartsOnTheStartButtonAndTabWalksTheControls) {
  WriteIni();
  StartKeptVisible();
  EXPECT_EQ(FForm->ActiveControl(), FForm->Button1);
  // Stopping first enables Edit1 and Button1, so that the Tab walk has three controls that take
  // input.
  FForm->Button2Click(FForm->Button2);
  ExpectStopped(FForm);
  FForm->Button1->SetFocus();
  std::vector<std::string> order;
  for (int i = 0; i < 3; ++i) {
    PressKey(FForm->ActiveControl(), Qt::Key_Tab, "\t");
    // A null ActiveControl is recorded as "none", so that a lost focus shows up in the vector
    // comparison instead of as a crash.
    order.push_back(FForm->ActiveControl() ? FForm->ActiveControl()->Name() : "none");
  }
  // Button2 is disabled after the stop and is skipped, so the third Tab comes back round to
  // Button1.
  EXPECT_EQ(order, (std::vector<std::string>{"Edit1", "ListBox1", "Button1"}));
  EXPECT_TRUE(FBoxes.Boxes.empty());
}

// The window as it is first shown, started on a free port: a picture for a person to look at.
TEST_F(ServerWindow, PictureOfTheStartedWindow) {
  WriteIni();
  StartKeptVisible();
  EXPECT_TRUE(FForm->Visible());  // no size change hid it at its first show
  EXPECT_TRUE(FBoxes.Boxes.empty());
  QImage shot = FForm->Handle()->grab().toImage();
  // The grabbed picture is the client area only, without the frame.
  EXPECT_EQ(shot.size(), QSize(FForm->ClientWidth(), FForm->ClientHeight()));
  EXPECT_TRUE(shot.save(korinta::test::ArtifactPath("korinhub-offscreen.png")));
}

// ---- the start step

TEST_F(ServerWindow, NoQuestionWhenTheSettingsFileExists) {
  WriteIni();
  Start();
  EXPECT_TRUE(FBoxes.Boxes.empty());
  EXPECT_TRUE(Listening());
  EXPECT_EQ(Status(), ListeningText("0"));
  ExpectStarted(FForm);
  // The file's bytes are unchanged, which shows that the start step read the settings and did not
  // rewrite them.
  EXPECT_EQ(LoadFileBytes(IniPath()), "[NetWork]\r\nServer=127.0.0.1\r\n");  // never written
}

// The parameter is the answer to the first-start question: true answers OK and false answers
// Cancel.
class ServerFirstStart : public ServerWindow, public ::testing::WithParamInterface<bool> {};

TEST_P(ServerFirstStart, TheQuestionWritesOnlyTheOwnAddressOnOk) {
  const bool ok = GetParam();
  // No WriteIni here, so the settings file is missing and the start step must ask the question.
  FBoxes.Answers = {ok ? mrOk : mrCancel};
  bool timerOffDuringQuestion = false;
  // OnBox runs while the box is up, which records whether the timer was off at that moment; the
  // check that follows shows it is back on afterwards.
  FBoxes.OnBox = [&](const TMessageBoxRequest&) { timerOffDuringQuestion = !FForm->Timer1->Enabled(); };
  Start();
  ASSERT_EQ(FBoxes.Boxes.size(), 1u);
  const TMessageBoxRequest& box = FBoxes.Boxes[0];
  EXPECT_EQ(box.Type, mtConfirmation);
  EXPECT_EQ(FBoxes.Caption(0), "確認");
  EXPECT_EQ(FBoxes.Text(0), "初期起動です。サーバ設定を保存しますか？");
  EXPECT_EQ(box.Buttons, (std::vector<TMsgDlgBtn>{mbOK, mbCancel}));
  EXPECT_TRUE(timerOffDuringQuestion);
  EXPECT_TRUE(FForm->Timer1->Enabled());

  // OK writes the host address as the component finds it; Cancel leaves no file at all.
  if (ok)
    EXPECT_EQ(LoadFileBytes(IniPath()), "[NetWork]\r\nServer=" + HostAddress() + "\r\n");
  else
    EXPECT_FALSE(FileExists(IniPath()));
  // Listening either way.
  EXPECT_TRUE(Listening());
  EXPECT_EQ(Status(), ListeningText("0"));
  ExpectStarted(FForm);

  // Stopped and started again: the question comes again only while the file is missing.
  FBoxes.Answers = {mrCancel};
  FForm->Button2Click(FForm->Button2);
  FForm->Button1Click(FForm->Button1);
  EXPECT_EQ(FBoxes.Boxes.size(), ok ? 1u : 2u);
  EXPECT_TRUE(Listening());
}

// The name generator gives each instance an Ok or Cancel suffix.
INSTANTIATE_TEST_SUITE_P(Server, ServerFirstStart, ::testing::Values(true, false),
                         [](const auto& Info) { return Info.param ? "Ok" : "Cancel"; });

TEST_F(ServerWindow, AFailedWriteOfTheSettingsFileEndsTheStartStep) {
  // The program path points into a folder that does not exist, so the settings file is missing and
  // cannot be created either.
  SetProgramFileNameForTesting(FFolder + "missing/Korinhub");
  Start();
  // The first box is the first-start question; the second, checked here, is the write error.
  ASSERT_EQ(FBoxes.Boxes.size(), 2u);
  EXPECT_EQ(FBoxes.Caption(1), "ｴﾗｰ");
  EXPECT_EQ(FBoxes.Text(1), SjisToUtf8(FFolder) + "missing/Korinta.ini に書き込めません");
  // The failed write leaves the timer off, nothing listening, an empty status and the stopped
  // buttons.
  EXPECT_FALSE(FForm->Timer1->Enabled());
  EXPECT_FALSE(Listening());
  EXPECT_EQ(Status(), "");
  ExpectStopped(FForm);
}

TEST_F(ServerWindow, TheListeningTextShowsThePortTextAsTyped) {
  WriteIni();
  // Each text here is kept exactly as typed in the status and in the server's Port, whatever
  // number it stands for.
  for (const char* port : {"0", "$0", "+0", " 0"}) {
    Start(port);
    EXPECT_EQ(Status(), ListeningText(port)) << port;
    EXPECT_EQ(Utf8(FForm->TCPServer1->Port()), port);
    // Each round frees its own form and nulls the pointer, so that the next Start and the TearDown
    // do not touch a freed window.
    FForm->Free();
    FForm = nullptr;
  }
}

TEST_F(ServerWindow, AnEmptyCaptionAndAnEmptyPortBoxGetTheirDefaults) {
  WriteIni();
  NewForm();
  // The caption and the port box are both emptied before the first show, which is when the
  // defaults are filled in.
  FForm->SetCaption("");
  FForm->Edit1->SetText("");
  FForm->Show();
  EXPECT_EQ(Utf8(FForm->Caption()), "予定表サーバ");
  EXPECT_EQ(FForm->Edit1->Text(), "901");
  // The check stops at the port text because binding 901 is not predictable here.
  EXPECT_EQ(FForm->TCPServer1->Port(), "901");
  // Whether 901 can be bound depends on privileges and on what else runs here.
}

TEST_F(ServerWindow, ABadPortTextIsShownAndTheButtonsStay) {
  WriteIni();
  // "abc" is not an integer: one error box comes, and the start step stops before listening.
  Start("abc");
  ASSERT_EQ(FBoxes.Boxes.size(), 1u);
  EXPECT_EQ(FBoxes.Caption(0), "ｴﾗｰ");
  EXPECT_EQ(FBoxes.Text(0), "'abc' は整数ではありません");
  EXPECT_FALSE(Listening());
  EXPECT_EQ(Status(), "");
  ExpectStopped(FForm);
  // The failed start does not hide the window.
  EXPECT_TRUE(FForm->Visible());

  // A valid port and another press of the start button then listen normally, so the failed start
  // left nothing in the way.
  FForm->Edit1->SetText("0");
  FForm->Button1Click(FForm->Button1);
  EXPECT_TRUE(Listening());
  ExpectStarted(FForm);
}

// ---- the stop step

TEST_F(ServerWindow, StopClosesEveryClientAndAStartListensAgain) {
  WriteIni();
  StartKeptVisible();
  auto a = Connect("127.0.0.1");
  auto b = Connect("127.0.0.2");
  FForm->Button2Click(FForm->Button2);
  EXPECT_FALSE(Listening());
  EXPECT_TRUE(Lines().empty());
  EXPECT_EQ(Status(), "");
  ExpectStopped(FForm);
  // WaitClosed is true only for an orderly close with no unread bytes before it, so no relay was
  // still pending.
  EXPECT_TRUE(a->WaitClosed());
  EXPECT_TRUE(b->WaitClosed());
  // The clients' closes arrive after the stop, yet the status stays empty: late close events write
  // no count text.
  EXPECT_EQ(Status(), "");  // no close events after the stop

  FForm->Button1Click(FForm->Button1);
  // No question on the restart, because the settings file exists.
  EXPECT_TRUE(FBoxes.Boxes.empty());
  EXPECT_TRUE(Listening());
  EXPECT_EQ(Status(), ListeningText("0"));
  auto c = Connect();
  // Only the new client's line is there, so the stop's clearing of the list held across the
  // restart.
  EXPECT_EQ(Lines(), std::vector<std::string>{"127.0.0.1"});
  ASSERT_TRUE(c->Send("r"));
  EXPECT_EQ(c->Read(14), "1,r2,127.0.0.1");
}

// "切断" from the icon's menu, listening or not.
class ServerDisconnectItem : public ServerWindow, public ::testing::WithParamInterface<bool> {};

TEST_P(ServerDisconnectItem, ClearsTheListAndTheStatus) {
  const bool listening = GetParam();
  WriteIni();
  StartKeptVisible();
  std::unique_ptr<RawClient> a;
  // Listening, a real client is connected; stopped, a list line and the status text "x" are
  // planted by hand, so there is something for the item to clear.
  if (listening) {
    a = Connect();
  } else {
    FForm->Button2Click(FForm->Button2);
    FForm->ListBox1->Items()->Add("10.0.0.1");
    FForm->StatusBar1->SetSimpleText("x");
  }
  // The hook answers the icon's popup without showing it: it checks the menu and picks N1 as the
  // chosen item.
  TPopupMenuHook previous = SetPopupMenuHook([&](TPopupMenu* Menu, int, int) -> TMenuItem* {
    EXPECT_EQ(Menu, FForm->PopupMenu1);
    return FForm->N1;
  });
  EXPECT_TRUE(FSeam.Activate(FForm->IconTray1->TrayWindow(), FForm->IconTray1->IconId(), QSystemTrayIcon::Context));
  // The earlier hook is put back, so that later tests get the popup behaviour they expect.
  SetPopupMenuHook(previous);
  EXPECT_TRUE(Lines().empty());
  EXPECT_EQ(Status(), "");
  // In both cases the item leaves the window stopped, with nothing listening.
  ExpectStopped(FForm);
  EXPECT_FALSE(Listening());
  if (a) {
    EXPECT_TRUE(a->WaitClosed());
  }
  EXPECT_TRUE(FBoxes.Boxes.empty());
}

INSTANTIATE_TEST_SUITE_P(Server, ServerDisconnectItem, ::testing::Values(true, false),
                         [](const auto& Info) { return Info.param ? "Listening" : "Stopped"; });

// ---- hiding and showing

enum class KeyTarget { Form, Edit1, ListBox1, Button1, Button2 };

// Builds the test-name suffix for each key target; the form's suffix is "Window".
std::string KeyTargetName(KeyTarget T) {
  switch (T) {
    case KeyTarget::Form: return "Window";
    case KeyTarget::Edit1: return "Edit1";
    case KeyTarget::ListBox1: return "ListBox1";
    case KeyTarget::Button1: return "Button1";
    case KeyTarget::Button2: return "Button2";
  }
  // This return handles a value outside the listed enumerators.
  return "?";
}

class ServerEscape : public ServerWindow, public ::testing::WithParamInterface<KeyTarget> {};

TEST_P(ServerEscape, HidesTheWindowAndOtherKeysDoNot) {
  WriteIni();
  StartKeptVisible();
  const KeyTarget target = GetParam();
  // Edit1 and Button1 take keys only while not listening.
  if (target == KeyTarget::Edit1 || target == KeyTarget::Button1) FForm->Button2Click(FForm->Button2);
  TWinControl* control = FForm;
  switch (target) {
    case KeyTarget::Form: break;
    case KeyTarget::Edit1: control = FForm->Edit1; break;
    case KeyTarget::ListBox1: control = FForm->ListBox1; break;
    case KeyTarget::Button1: control = FForm->Button1; break;
    case KeyTarget::Button2: control = FForm->Button2; break;
  }
  // An ordinary key must not hide the window; only Escape hides it.
  PressKey(control, Qt::Key_A, "a");
  EXPECT_TRUE(FForm->Visible());
  PressKey(control, Qt::Key_Escape, "\x1b");
  EXPECT_FALSE(FForm->Visible());
  // Hiding keeps the tray icon registered, so that the double click below can bring the window
  // back.
  EXPECT_TRUE(FForm->IconTray1->Registered());

  // A double click on the icon shows it again.
  EXPECT_TRUE(FSeam.Activate(FForm->IconTray1->TrayWindow(), FForm->IconTray1->IconId(), QSystemTrayIcon::DoubleClick));
  EXPECT_TRUE(FForm->Visible());
}

INSTANTIATE_TEST_SUITE_P(Server, ServerEscape,
                         ::testing::Values(KeyTarget::Form, KeyTarget::Edit1, KeyTarget::ListBox1, KeyTarget::Button1,
                                           KeyTarget::Button2),
                         [](const auto& Info) { return KeyTargetName(Info.param); });

TEST_F(ServerWindow, ASizeChangeHidesTheWindow) {
  WriteIni();
  StartKeptVisible();
  // A move changes the position and not the size, so the window stays visible.
  FForm->SetLeft(FForm->Left() + 10);  // a move is no size change
  EXPECT_TRUE(FForm->Visible());
  FForm->SetClientWidth(300);
  EXPECT_FALSE(FForm->Visible());
  // Showing again and then changing the height hides it once more, so each size change hides the
  // window, not just the first.
  FForm->Show();
  FForm->SetClientHeight(300);
  EXPECT_FALSE(FForm->Visible());
}

TEST_F(ServerWindow, TheTimerHidesTheWindowOnce) {
  WriteIni();
  // Start without HiddenOnce set, so that the timer is free to hide the window.
  Start();
  EXPECT_TRUE(FForm->Visible());
  EXPECT_TRUE(SpinUntil([&] { return !FForm->Visible(); }));
  EXPECT_TRUE(FForm->HiddenOnce);
  EXPECT_TRUE(Listening());  // hiding leaves the connections alone
  FForm->Show();
  // A timer tick once HiddenOnce is set neither hides the window nor turns the timer off.
  FForm->Timer1->Timer();
  EXPECT_TRUE(FForm->Visible());
  EXPECT_TRUE(FForm->Timer1->Enabled());
}

TEST_F(ServerWindow, WithoutANotificationAreaTheWindowMinimisesInsteadOfHiding) {
  WriteIni();
  // The seam reports no notification area, so the icon cannot register.
  FSeam.Available = false;
  NewForm();
  ASSERT_NE(FForm->IconTray1, nullptr);
  EXPECT_FALSE(FForm->IconTray1->Registered());
  // ListBox1's tab order shows that the form's description was read to its end even though the
  // registration failed.
  EXPECT_EQ(FForm->ListBox1->TabOrder(), 4);  // the window was read to its end
  FForm->Edit1->SetText("0");
  FForm->Show();
  EXPECT_TRUE(FBoxes.Boxes.empty());
  EXPECT_TRUE(Listening());
  FForm->Timer1->Timer();
  EXPECT_TRUE(FForm->Visible());
  // Without an icon to restore from, the timer minimises the window, and it still sets HiddenOnce.
  EXPECT_EQ(FForm->WindowState(), wsMinimized);
  EXPECT_TRUE(FForm->HiddenOnce);
  FForm->SetWindowState(wsNormal);
  // From the normal state Escape also minimises instead of hiding, and the window stays visible.
  PressKey(FForm->ListBox1, Qt::Key_Escape, "\x1b");
  EXPECT_TRUE(FForm->Visible());
  EXPECT_EQ(FForm->WindowState(), wsMinimized);
}

// ---- the tool-tip

TEST_F(ServerWindow, TheToolTipIsTheCaptionAndTheStatusCutTo63Bytes) {
  WriteIni();
  NewForm();
  HWND wnd = FForm->IconTray1->TrayWindow();
  const UINT id = FForm->IconTray1->IconId();
  // A mouse move over the icon makes it rebuild its tip; the seam's last call must carry the same
  // text as Hint.
  auto tipAfterMove = [&] {
    EXPECT_TRUE(FSeam.SendMouseMessage(wnd, id, WM_MOUSEMOVE));
    EXPECT_EQ(FSeam.LastCall().Tip(), FForm->IconTray1->Hint());
    return Utf8(FForm->IconTray1->Hint());
  };
  // Not listening, the status is empty, so the tip is the caption followed by a lone space.
  EXPECT_EQ(tipAfterMove(), "Korinta用サーバ ");  // not listening

  FForm->HiddenOnce = true;
  FForm->Edit1->SetText("0");
  FForm->Show();
  EXPECT_EQ(tipAfterMove(), "Korinta用サーバ " + ListeningText("0"));
  auto a = Connect();
  EXPECT_EQ(tipAfterMove(), "Korinta用サーバ 現在 1 台接続されています");

  // The 60-byte caption, a space and the status come to well over 63 bytes, so the cut keeps the
  // caption, the space and the first 2 bytes of the status, that is its first double-byte
  // character.
  const AnsiString caption = "予定表サーバ予定表サーバ予定表サーバ予定表サーバ予定表サーバ"_sj;  // 60 bytes
  FForm->SetCaption(caption);
  EXPECT_TRUE(FSeam.SendMouseMessage(wnd, id, WM_MOUSEMOVE));
  const AnsiString expected = (caption + " " + FForm->StatusBar1->SimpleText()).substr(0, 63);
  EXPECT_EQ(FForm->IconTray1->Hint(), expected);
  EXPECT_EQ(FSeam.LastCall().Tip(), expected);
}

// ---- errors and the end of the program

TEST_F(ServerWindow, ASecondServerOnTheSamePortShowsTheErrorAndEnds) {
  WriteIni();
  StartKeptVisible();
  const AnsiString port = IntToStr(Port());
  {
    // The second window lives under its own TApplication, so that its error can end that program
    // without touching the first window.
    TApplication program;
    TForm1* second = nullptr;
    program.CreateForm(second);
    second->HiddenOnce = true;
    second->Edit1->SetText(port);
    second->Show();
    // Binding a port that is already in use gives one error box, and the program is marked to end.
    ASSERT_EQ(FBoxes.Boxes.size(), 1u);
    EXPECT_EQ(FBoxes.Boxes[0].Type, mtError);
    EXPECT_EQ(FBoxes.Caption(0), "ｴﾗｰ");
    EXPECT_EQ(FBoxes.Text(0), "サーバーエラーです");
    EXPECT_TRUE(program.Terminated());
    EXPECT_EQ(second->TCPServer1->SocketState(), ssClosed);
    EXPECT_EQ(Utf8(second->StatusBar1->SimpleText()), "");
    // The buttons are in their started state even though the socket is closed.
    ExpectStarted(second);  // as after any start, listening or not
  }
  // The first one is untouched.
  EXPECT_TRUE(Listening());
  // The first window still accepts clients and relays.
  auto a = Connect();
  ASSERT_TRUE(a->Send("q"));
  EXPECT_EQ(a->Read(14), "1,q2,127.0.0.1");
}

// The three ways the user can end the program: the Exit1 item, 終了 in the icon's menu, and the
// window's close box.
enum class EndBy { ExitItem, IconMenu, CloseBox };

class ServerEnd : public ServerWindow, public ::testing::WithParamInterface<EndBy> {};

TEST_P(ServerEnd, ClosingTheWindowEndsTheProgramAndEveryConnection) {
  WriteIni();
  std::unique_ptr<RawClient> a, b;
  {
    // The window is created through a TApplication, so that ending the program and the freeing of
    // the window can be seen when the scope ends.
    TApplication program;
    TForm1* f = nullptr;
    program.CreateForm(f);
    f->HiddenOnce = true;
    f->Edit1->SetText("0");
    f->Show();
    ASSERT_EQ(f->TCPServer1->SocketState(), ssListening);
    const int port = StrToInt(f->TCPServer1->LocalPort(f->TCPServer1->SocketHandle()));
    // The clients are built by hand because this window is not the fixture's; the wait below
    // stands in for Connect.
    a = std::make_unique<RawClient>(port);
    b = std::make_unique<RawClient>(port, "127.0.0.2");
    ASSERT_TRUE(SpinUntil([&] { return f->ListBox1->Items()->Count() == 2; }));
    if (GetParam() == EndBy::ExitItem) {
      f->Exit1->Click();
    } else if (GetParam() == EndBy::IconMenu) {
      // "終了" as the user finds it, in the menu of the icon.
      TPopupMenuHook previous = SetPopupMenuHook([&](TPopupMenu* Menu, int, int) -> TMenuItem* {
        // The item is found by its caption, as the user sees it, and not by its field name.
        for (int i = 0; i < Menu->Items()->Count(); ++i)
          if (Utf8(Menu->Items()->Items(i)->Caption()) == "終了") return Menu->Items()->Items(i);
        ADD_FAILURE() << "no item 終了";
        // Returning null picks no item, so after the reported failure the program does not end.
        return nullptr;
      });
      EXPECT_TRUE(FSeam.Activate(f->IconTray1->TrayWindow(), f->IconTray1->IconId(), QSystemTrayIcon::Context));
      SetPopupMenuHook(previous);
    } else {
      QCloseEvent e;
      QCoreApplication::sendEvent(f->Handle(), &e);
    }
    // Each of the three ways marks the program as terminated before the window is freed.
    EXPECT_TRUE(program.Terminated());
  }  // the program's end frees the window
  // Both clients see an orderly close once the window is freed.
  EXPECT_TRUE(a->WaitClosed());
  EXPECT_TRUE(b->WaitClosed());
  EXPECT_TRUE(FBoxes.Boxes.empty());
}

INSTANTIATE_TEST_SUITE_P(Server, ServerEnd, ::testing::Values(EndBy::ExitItem, EndBy::IconMenu, EndBy::CloseBox),
                         [](const auto& Info) {
                           return Info.param == EndBy::ExitItem   ? "ExitItem"
                                  : Info.param == EndBy::IconMenu ? "IconMenu"
                                                                  : "CloseBox";
                         });

}  // namespace
