/*
 * Shows the week that contains the selected day as seven equal rows, starting at FirstDayOfWeek.
 * Rendering draws each row into the bitmap, and a press or a key selects a day within or around
 * that week. Row bounds come from RowRect, and a press maps its height to a row index.
 */
#include "calendar/CalEx.h"
#include "calendar/CalExViews.h"
#include "platform/rtl/SysUtils.h"

using calex_detail::WeekdayName;
using calex_detail::WeekStartOf;

TWeeklyCalendar::TWeeklyCalendar(TComponent* AOwner) : TCustomCalendarEx(AOwner) {
  // The weekly view starts with the info background colour rather than the base's window colour.
  SetColor(clInfoBk);
  FBorderColor = clInfoText;
}

void TWeeklyCalendar::SetFirstDayOfWeek(TDayOfWeek Value) { Change(FFirstDayOfWeek, Value); }

void TWeeklyCalendar::SetBorderColor(TColor Value) { Change(FBorderColor, Value); }

int TWeeklyCalendar::WeekStartJulianDay() { return WeekStartOf(JuliusDay(), FFirstDayOfWeek); }

TRect TWeeklyCalendar::RowRect(int Index) {
  const long long h = ClientHeight();
  // Row i spans h*i/7 to h*(i+1)/7 in integer arithmetic. With a height of 140, row 2 covers y
  // 40..60.
  return Rect(0, static_cast<int>(h * Index / 7), ClientWidth(), static_cast<int>(h * (Index + 1) / 7));
}

void TWeeklyCalendar::RenderBitmap() {
  TCustomCalendarEx::RenderBitmap();
  if (!HandleAllocated()) return;
  for (int i = 0; i < 7; ++i) DrawRow(i, RowRect(i));
}

void TWeeklyCalendar::ShownDays(int& First, int& Last) {
  First = WeekStartJulianDay();
  Last = First + 6;
}

void TWeeklyCalendar::DrawRow(int Index, const TRect& Rect) {
  TCanvas* c = Bitmap()->Canvas();
  const int jd = WeekStartJulianDay() + Index;
  int y;
  Byte m, d;
  FromJulian(jd, y, m, d);
  c->SetFont(GetDayFont(y, m, d));
  // The selected day's row is drawn inverted: it is filled with the day font's colour and the text
  // is written in the background colour.
  if (jd == JuliusDay()) {
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(c->Font()->Color());
    c->FillRect(Rect);
    c->Font()->SetColor(Color());
  }
  c->Brush()->SetStyle(bsClear);

  AnsiString names;
  GetDayNames(y, m, d, names);
  // For example, a row may read "5/3(Sun) " followed by the day's names, left-aligned and
  // vertically centred.
  const AnsiString text = IntToStr(m) + "/" + IntToStr(d) + "(" +
                          WeekdayName((static_cast<int>(FFirstDayOfWeek) + Index) % 7) + ") " + names;
  TRect r = Rect;
  DrawText(c->Handle(), text, &r, DT_VCENTER | DT_SINGLELINE | DT_NOCLIP);

  // A separator line follows every row except the bottom one.
  if (Index != 6) {
    c->Pen()->SetColor(FBorderColor);
    c->MoveTo(Rect.Left, Rect.Bottom);
    c->LineTo(Rect.Right, Rect.Bottom);
  }
}

void TWeeklyCalendar::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TCustomCalendarEx::MouseDown(Button, Shift, X, Y);
  const long long h = ClientHeight();
  if (h <= 0) return;
  // With a height of 140, a press at y 45 gives 315 / 140 = 2, the third row.
  long long row = static_cast<long long>(Y) * 7 / h;
  // A press on the frame around the client area counts to the nearest row.
  if (row < 0) row = 0;
  if (row > 6) row = 6;
  SetJuliusDay(WeekStartJulianDay() + static_cast<int>(row));
}

void TWeeklyCalendar::KeyDown(Word& Key, TShiftState Shift) {
  // The base handler runs first, and then the arrows step one day and the page keys one week.
  TCustomCalendarEx::KeyDown(Key, Shift);
  switch (Key) {
    case VK_UP: PrevDay(); break;
    case VK_DOWN: NextDay(); break;
    case VK_PRIOR: PrevWeek(); break;
    case VK_NEXT: NextWeek(); break;
    default: break;
  }
}
