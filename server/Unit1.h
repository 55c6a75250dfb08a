#pragma once
// The server window: it listens for the calendar clients, lists their addresses and passes every
// request a client sends on to all of them, followed by the sender's address. It lives hidden in
// the notification area.
#include "components/IniKw.h"
#include "components/SysCtrls.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/StdCtrls.h"
#include "platform/forms/Forms.h"
#include "platform/forms/Menus.h"
#include "platform/forms/Streaming.h"
#include "platform/forms/Timers.h"
#include "platform/net/WSocket.h"

namespace korinhub {

class TForm1 : public TForm {
 public:
  explicit TForm1(TComponent* AOwner);

  TLabel* Label1 = nullptr;
  TEdit* Edit1 = nullptr;
  TLabel* Label2 = nullptr;
  TButton* Button1 = nullptr;
  TButton* Button2 = nullptr;
  TListBox* ListBox1 = nullptr;
  TStatusBar* StatusBar1 = nullptr;
  TTCPServer* TCPServer1 = nullptr;
  TPopupMenu* PopupMenu1 = nullptr;
  TMenuItem* N1 = nullptr;
  TMenuItem* Exit1 = nullptr;
  TTimer* Timer1 = nullptr;
  TIniKw* IniKw1 = nullptr;
  TIconTray* IconTray1 = nullptr;

  // Set once the start-up timer has hidden the window.
  bool HiddenOnce = false;

  void FormCreate(TObject* Sender);
  void FormActivate(TObject* Sender);
  void FormResize(TObject* Sender);
  void FormKeyPress(TObject* Sender, char& Key);
  void FormDestroy(TObject* Sender);
  void Button1KeyPress(TObject* Sender, char& Key);
  void Button2KeyPress(TObject* Sender, char& Key);
  // The start step: the first-start question, then listening on the port in Edit1.
  void Button1Click(TObject* Sender);
  // The stop step: every client and the listener closed.
  void Button2Click(TObject* Sender);
  void N1Click(TObject* Sender);
  void Exit1Click(TObject* Sender);
  void IconTray1DblClick(TObject* Sender);
  void IconTray1MouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
  void Timer1Timer(TObject* Sender);

  void TCPServer1Accept(TObject* Sender, TSocket Socket);
  // The relay.
  void TCPServer1Data(TObject* Sender, TSocket Socket);
  void TCPServer1Close(TObject* Sender, TSocket Socket);
  void TCPServer1Error(TObject* Sender, int Error, const AnsiString& Msg);

 protected:
  void DeclarePublished(TPublishedTable& P) override;

 private:
  // The own address, two blanks around "port:", the port text and " 番で待機中です".
  AnsiString ListeningText(const AnsiString& Port);
  AnsiString CountText(int Count) const;
  // Into the notification area; where the desktop has none (or took no icon), minimised.
  void HideWindow();
};

extern TForm1* Form1;

// Registers the classes the server window is read with and its resources (once per program).
void RegisterServerClasses();

}  // namespace korinhub
