/*
 * Draws the selected day as a sheet in three horizontal bands over the background that the base
 * render lays down: a dated heading, a large day number in the day's own font, and the day's
 * names. Every height is a fixed share of the client height, and the text is centred with no
 * clipping. Up and down arrow keys step one day.
 */
#include "calendar/CalEx.h"
#include "calendar/CalExViews.h"
#include "platform/rtl/Sjis.h"
#include "platform/rtl/SysUtils.h"

using calex_detail::WeekdayName;

TDailyCalendar::TDailyCalendar(TComponent* AOwner) : TCustomCalendarEx(AOwner) {}

void TDailyCalendar::RenderBitmap() {
  TCustomCalendarEx::RenderBitmap();
  if (!HandleAllocated()) return;
  TCanvas* c = Bitmap()->Canvas();
  const int w = ClientWidth();
  const long long h = ClientHeight();
  const UINT format = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP;
  // The proportions are computed exactly in integers.
  const int lineHeight = static_cast<int>(h * 13 / 100);
  // For example, with a client height of 200 the heading band is y 4..30 and the names band is
  // 170..196, both with text 26 high. The day number fills 20..180 at height 140, so it overlaps
  // both bands.
  const int outer = static_cast<int>(h * 2 / 100);
  const int inner = static_cast<int>(h * 15 / 100);

  c->Brush()->SetStyle(bsClear);

  const int y = Year();
  const Byte m = Month();
  const Byte d = Day();
  c->SetFont(Fonts()->Weekday());
  c->Font()->SetHeight(lineHeight);
  const AnsiString date = IntToStr(y) + "年"_sj + IntToStr(m) + "月"_sj + IntToStr(d) + "日"_sj + " (" +
                          WeekdayName(JulianWeekday(JuliusDay()) - 1) + ")";
  TRect r = Rect(0, outer, w, inner);
  DrawText(c->Handle(), date, &r, format);

  c->SetFont(GetDayFont(y, m, d));
  c->Font()->SetHeight(static_cast<int>(h * 7 / 10));
  r = Rect(0, static_cast<int>(h / 10), w, static_cast<int>(h * 9 / 10));
  DrawText(c->Handle(), IntToStr(d), &r, format);

  AnsiString names;
  GetDayNames(y, m, d, names);
  c->SetFont(Fonts()->Weekday());
  c->Font()->SetHeight(lineHeight);
  r = Rect(0, static_cast<int>(h) - inner, w, static_cast<int>(h) - outer);
  DrawText(c->Handle(), names, &r, format);
}

void TDailyCalendar::ShownDays(int& First, int& Last) { First = Last = JuliusDay(); }

void TDailyCalendar::KeyDown(Word& Key, TShiftState Shift) {
  TCustomCalendarEx::KeyDown(Key, Shift);
  switch (Key) {
    case VK_UP: PrevDay(); break;
    case VK_DOWN: NextDay(); break;
    default: break;
  }
}
