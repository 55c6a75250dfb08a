// The frameless main window's chrome: its saved position (taken only where the title strip can
// be taken hold of), the title strip (drag, roll, close, toolbar on and off), the toolbar's
// dialogs, about box and help page, the notification icon, Esc hiding the window and the clicks
// that give a calendar the focus.
#include <algorithm>

#include "client/Unit1.h"
#include "client/Unit4.h"
#include "client/Unit5.h"
#include "platform/forms/Messages.h"
#include "platform/rtl/Sjis.h"
#include "platform/rtl/SysUtils.h"
#include "platform/shell/ShellApi.h"

namespace korinta {

namespace {

// The rolled-down height of the window.
constexpr int kUnrolledHeight = 450;
// The window system's move by the caption: the move command with the caption's hit-test code.
constexpr WPARAM kMoveByCaption = SC_MOVE | HTCAPTION;
// The least width and height of the title strip a screen must show for the window to be dragged.
constexpr int kGrip = 8;

}  // namespace

void TForm1::ReadWindowPosition() {
  // The place the window was shown at, as on a first start.
  const int left = Left(), top = Top();
  IniKw1->ReadPosition("Window", "Pos", this);
  if (TitleStripOnScreen()) return;
  SetLeft(left);
  SetTop(top);
}

bool TForm1::TitleStripOnScreen() const {
  const TRect strip = Bounds(Left() + Panel13->Left(), Top() + Panel13->Top(), Panel13->Width(), Panel13->Height());
  for (int i = 0; i < Screen->MonitorCount(); ++i) {
    const TRect area = Screen->MonitorWorkareaRect(i);
    const int shownWidth = std::min(strip.Right, area.Right) - std::max(strip.Left, area.Left);
    const int shownHeight = std::min(strip.Bottom, area.Bottom) - std::max(strip.Top, area.Top);
    if (shownWidth >= kGrip && shownHeight >= kGrip) return true;
  }
  return false;
}

void TForm1::Rgn1MouseDown(TObject*, TMouseButton, TShiftState Shift, int X, int Y) {
  if (!Shift.Contains(ssLeft)) return;
  ReleaseCapture();
  Perform(WM_SYSCOMMAND, kMoveByCaption, MAKELPARAM(X, Y));
}

void TForm1::Rgn1DblClick(TObject*) {
  if (RgnBtn2->OnClick) RgnBtn2->OnClick(this);
}

void TForm1::RgnBtn1Click(TObject*) { Close(); }

void TForm1::RgnBtn2Click(TObject*) {
  SetHeight(Height() == Panel13->Height() ? kUnrolledHeight : Panel13->Height());
}

void TForm1::RgnBtn3Click(TObject*) {
  const bool show = !Dock971->Visible();
  Dock971->SetVisible(show);
  Toolbar971->SetVisible(show);
  Toolbar972->SetVisible(show);
}

void TForm1::ToolbarButton972Click(TObject*) { Form5->ShowModal(); }

void TForm1::ToolbarButton973Click(TObject*) {
  TRgnBtn* own[] = {RgnBtn1, RgnBtn2, RgnBtn3};
  TRgnBtn* preview[] = {Form4->RgnBtn1, Form4->RgnBtn2, Form4->RgnBtn3};
  for (int i = 0; i < 3; ++i) {
    preview[i]->SetTop(own[i]->Top());
    preview[i]->SetLeft(own[i]->Left());
  }
  Form4->ShowModal();
}

void TForm1::ToolbarButton977Click(TObject*) {
  ShellAbout(Handle(), "Korinta！ Ver 1.00"_sj,
             "小さな事務所の予定表\r\n予定表サーバ Korinhub とつないで使えます\r\n"_sj, Icon());
}

void TForm1::ToolbarButton978Click(TObject*) {
  // Nothing of the program's own is shown when the page or a browser is missing.
  ShellExecute(Handle(), "open", "Korinta.htm", "", ProgramFolder() + "help/", SW_SHOW);
}

void TForm1::ToolbarButton979Click(TObject*) { Close(); }

void TForm1::N2Click(TObject*) {
  if (ToolbarButton977->OnClick) ToolbarButton977->OnClick(this);
}

void TForm1::IconTray1DblClick(TObject*) { Show(); }

void TForm1::ListBox1KeyPress(TObject*, char& Key) {
  if (Key == 27) Hide_proc();
}

void TForm1::DailyCalendar1KeyPress(TObject*, char& Key) {
  if (Key == 27) Hide_proc();
}

void TForm1::MonthlyCalendar1Click(TObject*) { MonthlyCalendar1->SetFocus(); }
void TForm1::WeeklyCalendar1Click(TObject*) { WeeklyCalendar1->SetFocus(); }
void TForm1::DailyCalendar1Click(TObject*) { DailyCalendar1->SetFocus(); }

}  // namespace korinta
