#pragma once
// The main window: title strip, toolbar, the monthly, weekly and daily calendars, the sorted
// schedule list, the clock, the fortune and the status bar. Its creation step lays it out and
// loads the schedule store; its activation step (once per run) reads the settings, connects or
// reports local use, draws the fortune and applies the saved skin; its closing step writes the
// skin name and the window's position into the settings file when there is one.

#include "calendar/CalEx.h"
#include "components/Clock.h"
#include "components/IniKw.h"
#include "components/ProCtrls.h"
#include "components/Region.h"
#include "client/ScheduleProtocol.h"
#include "components/SysCtrls.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/ImgList.h"
#include "platform/controls/StdCtrls.h"
#include "platform/forms/Forms.h"
#include "platform/forms/Menus.h"
#include "platform/forms/Streaming.h"
#include "platform/forms/Timers.h"
#include "platform/net/WSocket.h"
#include "platform/toolbar/TB97.h"

namespace korinta {

class TForm1 : public TForm {
 public:
  explicit TForm1(TComponent* AOwner);

  TPanel* Panel11 = nullptr;
  TPanel* Panel13 = nullptr;
  TRgn* Rgn1 = nullptr;
  TLabel* Label1 = nullptr;
  TRgnBtn* RgnBtn1 = nullptr;
  TRgnBtn* RgnBtn2 = nullptr;
  TRgnBtn* RgnBtn3 = nullptr;
  TPanel* Panel12 = nullptr;
  TDock97* Dock971 = nullptr;
  TToolbar97* Toolbar971 = nullptr;
  TToolbarButton97* ToolbarButton971 = nullptr;
  TToolbarButton97* ToolbarButton974 = nullptr;
  TToolbarButton97* ToolbarButton975 = nullptr;
  TToolbarButton97* ToolbarButton976 = nullptr;
  TToolbarButton97* ToolbarButton979 = nullptr;
  TToolbar97* Toolbar972 = nullptr;
  TToolbarButton97* ToolbarButton972 = nullptr;
  TToolbarButton97* ToolbarButton973 = nullptr;
  TToolbarButton97* ToolbarButton977 = nullptr;
  TToolbarButton97* ToolbarButton978 = nullptr;
  TPanel* Panel1 = nullptr;
  TPanel* Panel5 = nullptr;
  TButton* Button1 = nullptr;
  TButton* Button2 = nullptr;
  TButton* Button3 = nullptr;
  TButton* Button6 = nullptr;
  TButton* Button4 = nullptr;
  TButton* Button5 = nullptr;
  TMonthlyCalendar* MonthlyCalendar1 = nullptr;
  TPanel* Panel2 = nullptr;
  TWeeklyCalendar* WeeklyCalendar1 = nullptr;
  TPanel* Panel3 = nullptr;
  TPanel* Panel4 = nullptr;
  TProListBox* ListBox1 = nullptr;
  TDailyCalendar* DailyCalendar1 = nullptr;
  TPanel* Panel6 = nullptr;
  TPanel* Panel8 = nullptr;
  TPanel* Panel7 = nullptr;
  TClock* Clock1 = nullptr;
  TPanel* Panel9 = nullptr;
  TPanel* Panel10 = nullptr;
  TStatusBar* StatusBar1 = nullptr;
  TTCPClient* TCPClient1 = nullptr;
  TIniKw* IniKw1 = nullptr;
  TImageList* ImageList1 = nullptr;
  TPopupMenu* PopupMenu1 = nullptr;
  TMenuItem* N1 = nullptr;
  TMenuItem* Delete1 = nullptr;
  TMenuItem* U1 = nullptr;
  TPopupMenu* PopupMenu2 = nullptr;
  TMenuItem* N2 = nullptr;
  TMenuItem* Exit1 = nullptr;
  TIconTray* IconTray1 = nullptr;

  // Set when "yotei.dat" existed but could not be read whole at the load: why. No save of this
  // run replaces the file then.
  AnsiString StoreReadError;
  void FormCreate(TObject* Sender);
  void FormActivate(TObject* Sender);
  void FormClose(TObject* Sender, TCloseAction& Action);
  void FormDestroy(TObject* Sender);
  void Exit1Click(TObject* Sender);
  // Hides the main window (minimises it where the desktop has no notification area).
  void Hide_proc();

  // Schedule commands.
  // New entry: the entry dialog for the selected day.
  void MonthlyCalendar1DblClick(TObject* Sender);
  // The weekly and daily calendars follow the monthly one.
  void MonthlyCalendar1DayChange(TObject* Sender, int Y, Byte M, Byte D);
  // The daily and monthly calendars follow the weekly one.
  void WeeklyCalendar1DayChange(TObject* Sender, int Y, Byte M, Byte D);
  // Jump to the selected entry's day.
  void N1Click(TObject* Sender);
  // Delete the selected entry.
  void Delete1Click(TObject* Sender);
  // Modify the selected entry.
  void U1Click(TObject* Sender);
  // The list alone, or the full window.
  void Panel4DblClick(TObject* Sender);
  // The schedule list or the day sheet.
  void ToolbarButton971Click(TObject* Sender);
  // Runs the new-entry command.
  void ToolbarButton974Click(TObject* Sender);
  // Runs the delete command.
  void ToolbarButton975Click(TObject* Sender);
  // Runs the modify command.
  void ToolbarButton976Click(TObject* Sender);

  // Navigation: month back, day back, today, day forward, month forward, the jump dialog.
  void Button1Click(TObject* Sender);
  void Button2Click(TObject* Sender);
  void Button3Click(TObject* Sender);
  void Button4Click(TObject* Sender);
  void Button5Click(TObject* Sender);
  void Button6Click(TObject* Sender);

  // The fortune box of the day.
  void Panel9DblClick(TObject* Sender);

  // Window chrome.
  // Rolls the window up or down.
  void Rgn1DblClick(TObject* Sender);
  // Drags the window by its title strip.
  void Rgn1MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  // Closes the main window.
  void RgnBtn1Click(TObject* Sender);
  // Rolls the window up or down.
  void RgnBtn2Click(TObject* Sender);
  // Toolbar on or off.
  void RgnBtn3Click(TObject* Sender);
  // The settings dialog.
  void ToolbarButton972Click(TObject* Sender);
  // The skin dialog.
  void ToolbarButton973Click(TObject* Sender);
  // The about box.
  void ToolbarButton977Click(TObject* Sender);
  // The help page.
  void ToolbarButton978Click(TObject* Sender);
  // Closes the main window.
  void ToolbarButton979Click(TObject* Sender);
  // The about box, through the toolbar's about button.
  void N2Click(TObject* Sender);
  // Shows the main window again.
  void IconTray1DblClick(TObject* Sender);
  // Esc hides the main window.
  void ListBox1KeyPress(TObject* Sender, char& Key);
  void DailyCalendar1KeyPress(TObject* Sender, char& Key);
  // The clicked calendar takes the focus.
  void MonthlyCalendar1Click(TObject* Sender);
  void WeeklyCalendar1Click(TObject* Sender);
  void DailyCalendar1Click(TObject* Sender);

  // The schedule protocol.
  // The connection stands.
  void TCPClient1Connect(TObject* Sender, TSocket Socket);
  // Reads and applies one relayed message.
  void TCPClient1Data(TObject* Sender, TSocket Socket);
  // A socket failure: the settings dialog, then the end of the program.
  void TCPClient1Error(TObject* Sender, int Error, const AnsiString& Msg);
  // The server closed the connection: the end of the program.
  void TCPClient1Close(TObject* Sender, TSocket Socket);

  // ---- State of the schedule commands and the protocol client.
  // The entry line the entry dialog replaces on apply in its modify mode; empty otherwise.
  AnsiString ModifiedEntry;
  // Sends Request; while a request waits for the relay of the one before it, it queues behind.
  void SendRequest(const AnsiString& Request);
  // Sends First and, once First has come back relayed, Second (never back to back: the server
  // would relay both as one request).
  void SendRequestsInTurn(const AnsiString& First, const AnsiString& Second);
  // Applies one whole message from the server.
  void ApplyServerMessage(const AnsiString& Message);
  // Whether the end of the connection (its error or close path) has started.
  bool ConnectionEnding() const { return FConnectionEnding; }
  // Whether received bytes wait for the bytes after them or for the quiet.
  bool ServerBytesPending() const { return FServerStream.HasPending(); }

 protected:
  void DeclarePublished(TPublishedTable& P) override;

 private:
  // The three closing steps: disconnect in network mode, the skin name, the position.
  void WriteClosingKeys();
  // Reads the current skin's "skin.dat" into the skin dialog and applies it.
  void ApplySavedSkin();
  // The saved position; one that would leave the title strip off every screen is not taken.
  void ReadWindowPosition();
  // Whether a part of the title strip the user can take hold of lies on a screen.
  bool TitleStripOnScreen() const;

  // ---- The protocol client's receive side and request order.
  // Reads one receive and applies what it completes.
  void ReceiveServerBytes();
  // Applies the messages the server's stream holds whole, and reports dropped requests.
  void TakeServerMessages();
  // Applies one message; its failure is shown in the error box, one box at a time.
  void ApplyReceivedMessage(const AnsiString& Message);
  // A second with nothing received: what is held is taken as it stands, pieces are given up.
  void QuietTimerTimer(TObject* Sender);
  TServerStream FServerStream;
  TTimer* FQuietTimer = nullptr;
  // Set while the error box of a received message is open; the failures meanwhile.
  bool FReceiveBoxOpen = false;
  int FUnshownFailures = 0;
  // Requests handed to the socket while the connection was still being made.
  int FRequestsWhileConnecting = 0;
  // The relayed text ("1," + request) the next queued request waits for; empty when none waits.
  AnsiString FAwaitedRelay;
  std::deque<AnsiString> FQueuedRequests;
  // Set when the error path or the close path starts: each runs once, and only one of them.
  bool FConnectionEnding = false;
};

extern TForm1* Form1;

// The caption above the monthly calendar: its year and month ("2001年4月").
void RefreshMonthCaption();

// The fortune word of a draw from 0 to 99.
AnsiString FortuneWord(int Number);

// Registers the classes the client's windows are read with and their resources (once per
// program; again does no harm).
void RegisterClientClasses();

}  // namespace korinta
