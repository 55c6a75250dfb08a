// Unit1, TForm1 (Form1): Korinta's main window, "Korinta！", and its creation, activation and closing steps.
#include "client/Unit1.h"

#include <QtGlobal>

#include "client/ScheduleStore.h"
#include "client/Unit2.h"
#include "client/Unit3.h"
#include "client/Unit4.h"
#include "client/Unit5.h"
#include "platform/controls/Register.h"
#include "platform/rtl/Random.h"
#include "platform/rtl/Sjis.h"
#include "platform/rtl/SysUtils.h"
#include "platform/shell/ShellApi.h"
#include "platform/wallpaper/MDIWallpaper.h"

// Q_INIT_RESOURCE cannot be used inside a namespace, so the resource setup lives in this global
// function and RegisterClientClasses calls it from within korinta.
static void InitClientResources() { Q_INIT_RESOURCE(korinta); }

namespace korinta {

// RefreshMonthCaption and Hide_proc reach the main window's components through this pointer, so it
// must point at the window before either runs.
TForm1* Form1 = nullptr;

// The resource holding ":/client/Unit1.desc" is set up first, then every component class the
// descriptions name, so that reading a window description can find both the file and the classes
// it lists.
void RegisterClientClasses() {
  InitClientResources();
  RegisterStandardControls();
  RegisterProListBoxClasses();
  RegisterRegionClasses();
  RegisterClockClass();
  RegisterCalExClasses();
  RegisterSocketClasses();
  RegisterIconTrayClass();
  RegisterIniKwClass();
  RegisterToolbarClasses();
  RegisterWallpaperClass();
}

TForm1::TForm1(TComponent* AOwner) : TForm(AOwner) {
  try {
    // Creates the window's components from the description; the field and handler names it binds
    // are the ones DeclarePublished lists.
    ReadComponentResource(this, ":/client/Unit1.desc");
  } catch (const EIconTrayError&) {
    // A desktop without a notification area takes no icon: the window goes on without one and
    // is minimised where it would hide. The icon is the last component of the description, so
    // only the window's own finishing step is left to run.
    if (NotificationAreaAvailable()) throw;
    Loaded();
  }
}

void TForm1::DeclarePublished(TPublishedTable& P) {
  // The base form's names come first, then this window's; each string must match the component
  // name used in the description exactly, or that field stays nullptr.
  TForm::DeclarePublished(P);
  P.Field("Panel11", Panel11)
      .Field("Panel13", Panel13)
      .Field("Rgn1", Rgn1)
      .Field("Label1", Label1)
      .Field("RgnBtn1", RgnBtn1)
      .Field("RgnBtn2", RgnBtn2)
      .Field("RgnBtn3", RgnBtn3)
      .Field("Panel12", Panel12)
      .Field("Dock971", Dock971)
      .Field("Toolbar971", Toolbar971)
      .Field("ToolbarButton971", ToolbarButton971)
      .Field("ToolbarButton974", ToolbarButton974)
      .Field("ToolbarButton975", ToolbarButton975)
      .Field("ToolbarButton976", ToolbarButton976)
      .Field("ToolbarButton979", ToolbarButton979)
      .Field("Toolbar972", Toolbar972)
      .Field("ToolbarButton972", ToolbarButton972)
      .Field("ToolbarButton973", ToolbarButton973)
      .Field("ToolbarButton977", ToolbarButton977)
      .Field("ToolbarButton978", ToolbarButton978)
      .Field("Panel1", Panel1)
      .Field("Panel5", Panel5)
      .Field("Button1", Button1)
      .Field("Button2", Button2)
      .Field("Button3", Button3)
      .Field("Button6", Button6)
      .Field("Button4", Button4)
      .Field("Button5", Button5)
      .Field("MonthlyCalendar1", MonthlyCalendar1)
      .Field("Panel2", Panel2)
      .Field("WeeklyCalendar1", WeeklyCalendar1)
      .Field("Panel3", Panel3)
      .Field("Panel4", Panel4)
      .Field("ListBox1", ListBox1)
      .Field("DailyCalendar1", DailyCalendar1)
      .Field("Panel6", Panel6)
      .Field("Panel8", Panel8)
      .Field("Panel7", Panel7)
      .Field("Clock1", Clock1)
      .Field("Panel9", Panel9)
      .Field("Panel10", Panel10)
      .Field("StatusBar1", StatusBar1)
      .Field("TCPClient1", TCPClient1)
      .Field("IniKw1", IniKw1)
      .Field("ImageList1", ImageList1)
      .Field("PopupMenu1", PopupMenu1)
      .Field("N1", N1)
      .Field("Delete1", Delete1)
      .Field("U1", U1)
      .Field("PopupMenu2", PopupMenu2)
      .Field("N2", N2)
      .Field("Exit1", Exit1)
      .Field("IconTray1", IconTray1);
  // The handler names the description's events refer to; a handler missing here leaves that event
  // unbound.
  P.Method("FormCreate", &TForm1::FormCreate)
      .Method("FormActivate", &TForm1::FormActivate)
      .Method("FormClose", &TForm1::FormClose)
      .Method("FormDestroy", &TForm1::FormDestroy)
      .Method("Exit1Click", &TForm1::Exit1Click)
      .Method("Hide_proc", &TForm1::Hide_proc)
      .Method("MonthlyCalendar1DblClick", &TForm1::MonthlyCalendar1DblClick)
      .Method("MonthlyCalendar1DayChange", &TForm1::MonthlyCalendar1DayChange)
      .Method("WeeklyCalendar1DayChange", &TForm1::WeeklyCalendar1DayChange)
      .Method("N1Click", &TForm1::N1Click)
      .Method("Delete1Click", &TForm1::Delete1Click)
      .Method("U1Click", &TForm1::U1Click)
      .Method("Panel4DblClick", &TForm1::Panel4DblClick)
      .Method("ToolbarButton971Click", &TForm1::ToolbarButton971Click)
      .Method("ToolbarButton974Click", &TForm1::ToolbarButton974Click)
      .Method("ToolbarButton975Click", &TForm1::ToolbarButton975Click)
      .Method("ToolbarButton976Click", &TForm1::ToolbarButton976Click)
      .Method("Button1Click", &TForm1::Button1Click)
      .Method("Button2Click", &TForm1::Button2Click)
      .Method("Button3Click", &TForm1::Button3Click)
      .Method("Button4Click", &TForm1::Button4Click)
      .Method("Button5Click", &TForm1::Button5Click)
      .Method("Button6Click", &TForm1::Button6Click)
      .Method("Panel9DblClick", &TForm1::Panel9DblClick)
      .Method("Rgn1DblClick", &TForm1::Rgn1DblClick)
      .Method("Rgn1MouseDown", &TForm1::Rgn1MouseDown)
      .Method("RgnBtn1Click", &TForm1::RgnBtn1Click)
      .Method("RgnBtn2Click", &TForm1::RgnBtn2Click)
      .Method("RgnBtn3Click", &TForm1::RgnBtn3Click)
      .Method("ToolbarButton972Click", &TForm1::ToolbarButton972Click)
      .Method("ToolbarButton973Click", &TForm1::ToolbarButton973Click)
      .Method("ToolbarButton977Click", &TForm1::ToolbarButton977Click)
      .Method("ToolbarButton978Click", &TForm1::ToolbarButton978Click)
      .Method("ToolbarButton979Click", &TForm1::ToolbarButton979Click)
      .Method("N2Click", &TForm1::N2Click)
      .Method("IconTray1DblClick", &TForm1::IconTray1DblClick)
      .Method("ListBox1KeyPress", &TForm1::ListBox1KeyPress)
      .Method("DailyCalendar1KeyPress", &TForm1::DailyCalendar1KeyPress)
      .Method("MonthlyCalendar1Click", &TForm1::MonthlyCalendar1Click)
      .Method("WeeklyCalendar1Click", &TForm1::WeeklyCalendar1Click)
      .Method("DailyCalendar1Click", &TForm1::DailyCalendar1Click)
      .Method("TCPClient1Connect", &TForm1::TCPClient1Connect)
      .Method("TCPClient1Data", &TForm1::TCPClient1Data)
      .Method("TCPClient1Error", &TForm1::TCPClient1Error)
      .Method("TCPClient1Close", &TForm1::TCPClient1Close);
}

// ---- shared helpers

void RefreshMonthCaption() {
  TMonthlyCalendar* m = Form1->MonthlyCalendar1;
  // The numbers are not zero-padded: year 2001, month 4 gives "2001年4月".
  Form1->Panel5->SetCaption(IntToStr(m->Year()) + "年"_sj + IntToStr(m->Month()) + "月"_sj);
}

// ---- creation, activation, closing

void TForm1::FormCreate(TObject*) {
  // The daily calendar starts hidden, and fills its parent whenever it is shown.
  DailyCalendar1->SetVisible(false);
  DailyCalendar1->SetAlign(alClient);

  // Parents are set before the alignments below, so that each alignment is laid out inside its new
  // parent.
  Panel11->SetParent(this);
  for (TControl* c : {static_cast<TControl*>(Panel1), static_cast<TControl*>(Panel2), static_cast<TControl*>(Panel3),
                      static_cast<TControl*>(Panel6), static_cast<TControl*>(StatusBar1)})
    c->SetParent(Panel12);

  Panel11->SetAlign(alClient);
  Panel6->SetAlign(alRight);
  Panel2->SetAlign(alBottom);
  Panel1->SetAlign(alLeft);
  Panel3->SetAlign(alClient);
  Panel4->SetAlign(alTop);
  Panel5->SetAlign(alTop);
  Panel9->SetAlign(alClient);

  // Integer thirds and sixths of the client width: at 600 pixels the left panel is 200 wide and
  // the right panel 100.
  Panel1->SetWidth(ClientWidth() / 3);
  Panel6->SetWidth(ClientWidth() / 6);

  WeeklyCalendar1->SetAlign(alClient);
  MonthlyCalendar1->SetAlign(alClient);
  ListBox1->SetAlign(alClient);

  // The weekly and daily calendars take the monthly calendar's special-day list;
  // ShareScheduleStore repeats this after the load so that all three show the list as loaded.
  WeeklyCalendar1->SetHolidayList(MonthlyCalendar1->HolidayList());
  DailyCalendar1->SetHolidayList(MonthlyCalendar1->HolidayList());

  // Each calendar goes to today before the caption is built from the monthly one.
  DailyCalendar1->GoToday();
  WeeklyCalendar1->GoToday();
  MonthlyCalendar1->GoToday();

  RefreshMonthCaption();

  // A store that cannot be read is reported; the window goes on with what could be read.
  try {
    // A failed load is only shown. The sharing and the list fill below still run on whatever was
    // loaded.
    LoadScheduleStore();
  } catch (const Exception& e) {
    Application->ShowException(e);
  }
  ShareScheduleStore(MonthlyCalendar1);
  if (const int leftOut = FillScheduleList()) ReportUnlistedLine(leftOut);
}

void TForm1::FormActivate(TObject*) {
  const AnsiString folder = ProgramFolder();

  // A person file that cannot be made is reported; the start goes on without it.
  const AnsiString users = JoinPath(folder, "User.dat");
  // The person file is written from the person dialog's items only when it is absent. Only a file
  // stream error is caught here; any other error leaves this step.
  if (!FileExists(users)) {
    try {
      Form2->ComboBox1->Items()->SaveToFile(users);
    } catch (const EFileStreamError& e) {
      Application->ShowException(e);
    }
  }

  // The file the settings component really reads and writes.
  if (FileExists(IniKw1->FilePath())) {
    ReadWindowPosition();
    TForm5* s = Form5;
    // Each read passes the control's current value as the default, so a missing key keeps what the
    // dialog already holds.
    s->Edit1->SetText(IniKw1->ReadFencedString("NetWork", "Server", s->Edit1->Text()));
    s->Edit2->SetText(IniKw1->ReadFencedString("NetWork", "Port", s->Edit2->Text()));
    s->CheckBox1->SetChecked(IniKw1->ReadBool("NetWork", "Local", s->CheckBox1->Checked()));
    s->CheckBox2->SetChecked(IniKw1->ReadBool("NetWork", "Tokei", s->CheckBox2->Checked()));
    s->CheckBox3->SetChecked(IniKw1->ReadBool("NetWork", "Rokuyou", s->CheckBox3->Checked()));
    s->CheckBox4->SetChecked(IniKw1->ReadBool("NetWork", "Skin", s->CheckBox4->Checked()));
    s->Edit3->SetText(IniKw1->ReadFencedString("NetWork", "SkinPath", s->Edit3->Text()));
    TEdit* quick[] = {s->Edit4, s->Edit5, s->Edit6, s->Edit7, s->Edit8, s->Edit9};
    // Keys "1" to "6" of section "Tansyuku" fill Edit4 to Edit9 in that order.
    for (int i = 0; i < 6; ++i)
      quick[i]->SetText(IniKw1->ReadFencedString("Tansyuku", IntToStr(i + 1), quick[i]->Text()));

    // The colours are taken only when a settings file exists. Otherwise the labels keep the
    // colours from their descriptions.
    Label1->Font()->SetColor(Form4->ColorDialog1->Color());
    MonthlyCalendar1->SetShowRokuyo(Form5->CheckBox3->Checked());
    const TColor button = Form4->ColorDialog2->Color();
    for (TLabel* l : {Form2->Label3, Form2->Label4, Form3->Label2, Form3->Label3, Form5->Label5, Form5->Label6,
                      Form4->Label1, Form4->Label2, Form4->Label3, Form4->Label5, Form4->Label6})
      l->Font()->SetColor(button);
  } else {
    // With no settings file, the settings dialog is shown modally first, and the mode test below
    // reads what the user chose in it.
    Form5->ShowModal();
  }

  // In local mode no socket is used; only the status bar says so.
  if (Form5->CheckBox1->Checked()) {
    StatusBar1->Panels()->Items(0)->SetText("ローカルで利用します。"_sj);
  } else {
    // The socket handlers are attached only in network mode, and before Connect, so that events
    // raised by the connection reach them.
    TCPClient1->OnConnect = [this](TObject* Sender, TSocket Socket) { TCPClient1Connect(Sender, Socket); };
    TCPClient1->OnData = [this](TObject* Sender, TSocket Socket) { TCPClient1Data(Sender, Socket); };
    TCPClient1->OnError = [this](TObject* Sender, int Error, const AnsiString& Msg) {
      TCPClient1Error(Sender, Error, Msg);
    };
    TCPClient1->SetHost(Form5->Edit1->Text());
    TCPClient1->SetPort(Form5->Edit2->Text());
    TCPClient1->Connect();
  }

  // Centres Label1 in Panel13: a panel 40 high and a label 14 high give a top of 20 - 7 = 13.
  Label1->SetTop(Panel13->Height() / 2 - Label1->Height() / 2);
  Label1->SetLeft(Panel13->Width() / 2 - Label1->Width() / 2);

  Button1->SetLeft(0);
  // Buttons 1 to 3 are placed edge to edge from the left.
  Button2->SetLeft(Button1->Left() + Button1->Width());
  Button3->SetLeft(Button2->Left() + Button2->Width());
  // Buttons 6, 4 and 5 are placed from the right edge using each button's own width, so they abut
  // when the widths are equal: a 300-wide panel with 25-wide buttons puts them at 225, 250 and
  // 275.
  Button6->SetLeft(Panel5->Width() - 3 * Button6->Width());
  Button4->SetLeft(Panel5->Width() - 2 * Button4->Width());
  Button5->SetLeft(Panel5->Width() - Button5->Width());

  // The clock panel is made square, its height following its width.
  Panel7->SetHeight(Panel7->Width());

  Randomize();
  // Random(100) draws 0 to 99, the range FortuneWord takes.
  Panel9->SetCaption(FortuneWord(Random(100)));

  // The skin path is read even when no settings file exists; the combo box's current text is the
  // default.
  Form4->ComboBox1->SetText(IniKw1->ReadFencedString("Skin", "Path", Form4->ComboBox1->Text()));
  ApplySavedSkin();

  Panel6->SetVisible(Form5->CheckBox2->Checked());
  RgnBtn1->SetVisible(true);
  RgnBtn2->SetVisible(true);
  RgnBtn3->SetVisible(true);
}

void TForm1::ApplySavedSkin() {
  TForm4* k = Form4;
  const AnsiString name = k->ComboBox1->Text();
  // An empty name means no skin and nothing is reported.
  if (name.empty()) return;
  if (!IsSkinName(name)) {
    // The text handed along names the settings file and its [Skin] Path key, so that the report
    // points at where the bad name came from.
    ReportBadSkinName(name, Format("%s の [Skin] Path の"_sj, IniKw1->FilePath()));
    return;
  }
  // SkinFolder's result is joined directly, without JoinPath.
  const AnsiString file = SkinFolder(name) + "skin.dat";
  // A missing or unreadable "skin.dat" is passed over silently, and the window keeps its own look.
  if (!FileExists(file) || !k->ReadSkinData(file)) return;
  // A "skin.dat" that cannot be written back is reported; the skin is applied and the start
  // goes on.
  try {
    // The skin is applied through the skin dialog's button handler, and only when one is attached.
    if (k->RgnBtn4->OnClick) k->RgnBtn4->OnClick(this);
  } catch (const EFCreateError& e) {
    Application->ShowException(e);
  }
}

void TForm1::WriteClosingKeys() {
  // There is a connection to end only in network mode.
  if (!Form5->CheckBox1->Checked()) TCPClient1->Disconnect();
  // A start that made no settings file leaves none behind: the settings dialog comes again.
  if (!FileExists(IniKw1->FilePath())) return;
  // The skin name is written before the position; a failure at either step leaves the steps after
  // it undone.
  IniKw1->WriteFencedString("Skin", "Path", Form4->ComboBox1->Text());
  IniKw1->WritePosition("Window", "Pos", this);
}

void TForm1::FormClose(TObject*, TCloseAction&) {
  // A settings file that cannot be written is reported; the program still ends.
  try {
    WriteClosingKeys();
  } catch (const Exception& e) {
    Application->ShowException(e);
  }
}

void TForm1::Exit1Click(TObject*) {
  try {
    WriteClosingKeys();
  } catch (const Exception&) {
    // The close below writes the same keys again and reports the failure once.
  }
  Close();
}

// FreeAndNil leaves TCPClient1 null, so anything reaching for the socket after this sees nullptr.
void TForm1::FormDestroy(TObject*) { FreeAndNil(TCPClient1); }

void TForm1::Hide_proc() {
  // IconTray1 can be null or unregistered, since the constructor may have gone on without the
  // icon. In that case, or without a notification area, the window is minimised rather than
  // hidden, so that the user can still get it back.
  if (IconTray1 && IconTray1->Registered() && NotificationAreaAvailable())
    Form1->Hide();
  else
    Form1->SetWindowState(wsMinimized);
}

}  // namespace korinta
