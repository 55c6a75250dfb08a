// Unit1, TForm1 (Form1): Korinhub's only window, "Korinta用サーバ", the relay and its tray icon.
#include "server/Unit1.h"

#include <QtGlobal>

#include "platform/controls/Register.h"
#include "platform/rtl/Sjis.h"
#include "platform/rtl/SysUtils.h"
#include "platform/shell/ShellApi.h"

// Q_INIT_RESOURCE cannot be used inside a namespace, so the call sits in this file-level function
// and the registration inside korinhub calls it.
static void InitServerResources() { Q_INIT_RESOURCE(korinhub); }

namespace korinhub {

// main's Application->CreateForm(korinhub::Form1) fills this in. It stays nullptr until then.
TForm1* Form1 = nullptr;

// The constructor reads ":/server/Unit1.desc" from the Qt resources. So the resources and every
// class named in that description must be registered before the form is created. main therefore
// calls this before CreateForm.
void RegisterServerClasses() {
  InitServerResources();
  RegisterStandardControls();
  RegisterSocketClasses();
  RegisterIconTrayClass();
  RegisterIniKwClass();
}

TForm1::TForm1(TComponent* AOwner) : TForm(AOwner) {
  try {
    // The description creates the components and assigns the fields and handlers listed in
    // DeclarePublished.
    ReadComponentResource(this, ":/server/Unit1.desc");
  } catch (const EIconTrayError&) {
    // A desktop without a notification area takes no icon: the window goes on without one and
    // is minimised where it would hide. The icon is the last component of the description, so
    // only the window's own finishing step is left to run.
    if (NotificationAreaAvailable()) throw;
    Loaded();
  }
}

void TForm1::DeclarePublished(TPublishedTable& P) {
  TForm::DeclarePublished(P);
  // These strings are matched against the names in the stored description. Each one must be
  // spelled exactly as there, or that field stays nullptr.
  P.Field("Label1", Label1)
      .Field("Edit1", Edit1)
      .Field("Label2", Label2)
      .Field("Button1", Button1)
      .Field("Button2", Button2)
      .Field("ListBox1", ListBox1)
      .Field("StatusBar1", StatusBar1)
      .Field("TCPServer1", TCPServer1)
      .Field("PopupMenu1", PopupMenu1)
      .Field("N1", N1)
      .Field("Exit1", Exit1)
      .Field("Timer1", Timer1)
      .Field("IniKw1", IniKw1)
      .Field("IconTray1", IconTray1);
  // The handler names used in the description are resolved through this table.
  P.Method("FormCreate", &TForm1::FormCreate)
      .Method("FormActivate", &TForm1::FormActivate)
      .Method("FormResize", &TForm1::FormResize)
      .Method("FormKeyPress", &TForm1::FormKeyPress)
      .Method("FormDestroy", &TForm1::FormDestroy)
      .Method("Button1KeyPress", &TForm1::Button1KeyPress)
      .Method("Button2KeyPress", &TForm1::Button2KeyPress)
      .Method("Button1Click", &TForm1::Button1Click)
      .Method("Button2Click", &TForm1::Button2Click)
      .Method("N1Click", &TForm1::N1Click)
      .Method("Exit1Click", &TForm1::Exit1Click)
      .Method("IconTray1DblClick", &TForm1::IconTray1DblClick)
      .Method("IconTray1MouseMove", &TForm1::IconTray1MouseMove)
      .Method("Timer1Timer", &TForm1::Timer1Timer)
      .Method("TCPServer1Accept", &TForm1::TCPServer1Accept)
      .Method("TCPServer1Data", &TForm1::TCPServer1Data)
      .Method("TCPServer1Close", &TForm1::TCPServer1Close)
      .Method("TCPServer1Error", &TForm1::TCPServer1Error);
}

// ---- the window

void TForm1::FormCreate(TObject*) {
  // The four socket events are assigned directly. They forward to the member handlers with the
  // same arguments.
  TCPServer1->OnError = [this](TObject* Sender, int Error, const AnsiString& Msg) {
    TCPServer1Error(Sender, Error, Msg);
  };
  TCPServer1->OnAccept = [this](TObject* Sender, TSocket Socket) { TCPServer1Accept(Sender, Socket); };
  TCPServer1->OnData = [this](TObject* Sender, TSocket Socket) { TCPServer1Data(Sender, Socket); };
  TCPServer1->OnClose = [this](TObject* Sender, TSocket Socket) { TCPServer1Close(Sender, Socket); };
}

// Every activation runs the start step, so the server starts listening as soon as the window is
// first shown.
void TForm1::FormActivate(TObject* Sender) { Button1Click(Sender); }

// Any resize, minimising included, sends the window away.
void TForm1::FormResize(TObject*) { HideWindow(); }

void TForm1::FormKeyPress(TObject*, char& Key) {
  // 27 is the Escape character. The two buttons forward their key presses here, so Escape works
  // whichever of them has focus.
  if (Key == 27) HideWindow();
}

void TForm1::Button1KeyPress(TObject* Sender, char& Key) { FormKeyPress(Sender, Key); }

void TForm1::Button2KeyPress(TObject* Sender, char& Key) { FormKeyPress(Sender, Key); }

// FreeAndNil leaves the field nullptr, so later code that reaches TCPServer1 finds no dangling
// pointer.
void TForm1::FormDestroy(TObject*) { FreeAndNil(TCPServer1); }

void TForm1::HideWindow() {
  // IconTray1 can be nullptr, or never registered, when the constructor went on after an
  // EIconTrayError. In both cases the window is minimised instead of hidden.
  if (IconTray1 && IconTray1->Registered() && NotificationAreaAvailable())
    Hide();
  else
    SetWindowState(wsMinimized);
}

AnsiString TForm1::ListeningText(const AnsiString& Port) {
  // For a local address A and port "901", this gives "A  port: 901 番で待機中です".
  return TCPServer1->LocalHostAddress() + " " + " port: " + Port + " 番で待機中です"_sj;
}

// For example, 3 gives "現在 3 台接続されています".
AnsiString TForm1::CountText(int Count) const { return "現在 "_sj + IntToStr(Count) + " 台接続されています"_sj; }

// ---- start and stop

void TForm1::Button1Click(TObject*) {
  // Nothing is written on Cancel. While the file is still missing, the question comes back on
  // every start step, which includes every activation.
  if (!FileExists(ProgramFolder() + "Korinta.ini")) {
    // The window must not hide while the question is open.
    Timer1->SetEnabled(false);
    if (MessageDlg("初期起動です。サーバ設定を保存しますか？"_sj, mtConfirmation, {mbOK, mbCancel}, 0) == mrOk)
      IniKw1->WriteFencedString("NetWork", "Server", TCPServer1->LocalHostAddress());
    Timer1->SetEnabled(true);
  }
  // The caption is set only when it is empty, so a caption from the description is kept.
  if (Caption().empty()) SetCaption("予定表サーバ"_sj);
  // An empty port field falls back to "901".
  if (Edit1->Text().empty()) Edit1->SetText("901");
  TCPServer1->SetPort(Edit1->Text());
  TCPServer1->StartListening();
  // The status text changes only when listening really started. The buttons and the field below
  // are switched either way.
  if (TCPServer1->SocketState() == ssListening) StatusBar1->SetSimpleText(ListeningText(Edit1->Text()));
  Button1->SetEnabled(false);
  Button2->SetEnabled(true);
  Edit1->SetEnabled(false);
}

void TForm1::Button2Click(TObject*) {
  // The address list and the status text are cleared along with the listener.
  TCPServer1->StopListening();
  ListBox1->Items()->Clear();
  StatusBar1->SetSimpleText(AnsiString());
  Button1->SetEnabled(true);
  Button2->SetEnabled(false);
  Edit1->SetEnabled(true);
}

// The popup menu entry is the same stop step as Button2.
void TForm1::N1Click(TObject* Sender) { Button2Click(Sender); }

void TForm1::Exit1Click(TObject*) { Close(); }

// ---- the notification area

void TForm1::IconTray1DblClick(TObject*) { Show(); }

void TForm1::IconTray1MouseMove(TObject*, TShiftState, int, int) {
  // The hint is rebuilt on every mouse move, so it always shows the current status text.
  IconTray1->SetHint(Caption() + " " + StatusBar1->SimpleText());
}

void TForm1::Timer1Timer(TObject*) {
  // The timer is never disabled here, and Button1Click turns it back on. The flag makes every tick
  // after the first do nothing.
  if (HiddenOnce) return;
  HideWindow();
  HiddenOnce = true;
}

// ---- the connections

void TForm1::TCPServer1Accept(TObject*, TSocket Socket) {
  // The status shows the client count as the server reports it when the accept event runs.
  StatusBar1->SetSimpleText(CountText(TCPServer1->Clients().Count()));
  AnsiString address;
  // The result of PeerAddress is not checked here. The line added is whatever address holds
  // afterwards.
  TCPServer1->PeerAddress(Socket, address);
  ListBox1->Items()->Add(address);
}

void TForm1::TCPServer1Data(TObject*, TSocket Socket) {
  const AnsiString request = TCPServer1->ReceiveText(Socket);
  // Each loop takes the count once. Only an error box opened by a failed send runs events in
  // between; a client that left meanwhile ends the loop instead of being looked up.
  const TClientList& clients = TCPServer1->Clients();
  int count = clients.Count();
  for (int i = 0; i < count && i < clients.Count(); ++i) TCPServer1->SendText(clients.Items(i), "1," + request);
  // The count is taken again because the first loop may have run events that changed the list.
  count = clients.Count();
  for (int i = 0; i < count && i < clients.Count(); ++i) {
    AnsiString address;
    // Socket is the sender, so every client in this loop is told the same sender address.
    TCPServer1->PeerAddress(Socket, address);
    TCPServer1->SendText(clients.Items(i), "2," + address);
  }
}

void TForm1::TCPServer1Close(TObject*, TSocket Socket) {
  // The count still includes the closing client, hence count - 1. For example, 3 connected and one
  // leaving shows "現在 2 台接続されています".
  const int count = TCPServer1->Clients().Count();
  StatusBar1->SetSimpleText(CountText(count - 1));
  // When the last client leaves, the count text is replaced by the listening text.
  if (count == 1) StatusBar1->SetSimpleText(ListeningText(TCPServer1->Port()));
  AnsiString address;
  // When the address can't be read, no list line is removed.
  if (!TCPServer1->PeerAddress(Socket, address)) return;
  TStrings* lines = ListBox1->Items();
  // Only the first matching line goes. Two clients from the same address leave one line each as
  // they close.
  for (int i = 0; i < lines->Count(); ++i)
    if (lines->Strings(i) == address) {
      lines->Delete(i);
      return;
    }
}

void TForm1::TCPServer1Error(TObject*, int, const AnsiString&) {
  MessageDlg("サーバーエラーです"_sj, mtError, {mbOK}, 0);
  // Every socket error ends in this box and the window closing, whatever the code or message.
  Close();
}

}  // namespace korinhub
