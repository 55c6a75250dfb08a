/*
 * Draws a month as a 7-column grid whose edges come only from Edge. Rendering, partial redraws,
 * CellRect and hit-testing therefore all agree on the same cells. Row 0 holds the weekday names,
 * and week row r (from 1) starts at FirstCellJulianDay() + (r-1)*7. Cells outside the selected
 * month are drawn or left blank according to ShowNeighbor. When only one rule's days change, just
 * their cells are cleared and drawn again.
 */
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "calendar/CalEx.h"
#include "calendar/CalExViews.h"
#include "platform/rtl/SysUtils.h"

using calex_detail::WeekdayName;
using calex_detail::WeekStartOf;

namespace {
// Month cells are laid out in extended precision, as Trunc(W * (j / 7)).
int Edge(int Size, int Index, int Count) {
  // With Size 100 and Count 7 the edges are 0, 14, 28, 42, 57, 71, 85, 100, so some cells are one
  // pixel wider than others.
  const long double fraction = static_cast<long double>(Index) / static_cast<long double>(Count);
  return static_cast<int>(std::trunc(static_cast<long double>(Size) * fraction));
}

// Cell (Col, Row) of a grid of 7 columns and Rows rows over W x H.
TRect CellBounds(int W, int H, int Rows, int Col, int Row) {
  return Rect(Edge(W, Col, 7), Edge(H, Row, Rows), Edge(W, Col + 1, 7), Edge(H, Row + 1, Rows));
}

// The first index whose far edge lies beyond P; points before the area go to 0, points after
// it to the last index.
int IndexAt(int P, int Size, int Count) {
  // For example, P = 50 over 100 pixels passes edges 14, 28 and 42 and stops before 57, giving
  // index 3.
  for (int i = 0; i < Count; ++i)
    if (P < Edge(Size, i + 1, Count)) return i;
  return Count - 1;
}

TColor OrColor(TColor A, TColor B) {
  return static_cast<TColor>(static_cast<std::uint32_t>(A) | static_cast<std::uint32_t>(B));
}
}  // namespace

TMonthlyCalendar::TMonthlyCalendar(TComponent* AOwner) : TCustomCalendarEx(AOwner) {
  FNeighborColor = clSilver;
  FDayOfWeekBkColor = clNavy;
  FAutoResize = true;
  FFirstRowFirstDay = false;
  FLastRowLastDay = false;
}

void TMonthlyCalendar::SetFirstDayOfWeek(TDayOfWeek Value) { Change(FFirstDayOfWeek, Value); }

void TMonthlyCalendar::SetShowNeighbor(bool Value) { Change(FShowNeighbor, Value); }

void TMonthlyCalendar::SetNeighborColor(TColor Value) { Change(FNeighborColor, Value); }

void TMonthlyCalendar::SetAutoResize(bool Value) { Change(FAutoResize, Value); }

void TMonthlyCalendar::SetFirstRowFirstDay(bool Value) { Change(FFirstRowFirstDay, Value); }

void TMonthlyCalendar::SetLastRowLastDay(bool Value) { Change(FLastRowLastDay, Value); }

void TMonthlyCalendar::SetDayOfWeekBkColor(TColor Value) { Change(FDayOfWeekBkColor, Value); }

void TMonthlyCalendar::SetShowRokuyo(bool Value) { Change(FShowRokuyo, Value); }

int TMonthlyCalendar::FirstCellJulianDay() {
  const int first = ToJulian(Year(), Month(), 1);
  int result = WeekStartOf(first, FFirstDayOfWeek);
  // When the month begins exactly on the first column, a whole week of the previous month fills
  // row 1 unless FirstRowFirstDay is set.
  if (!FFirstRowFirstDay && result == first) result = first - 7;
  return result;
}

int TMonthlyCalendar::RowCount() {
  if (!FAutoResize) return 7;
  const int y = Year();
  const Byte m = Month();
  const int last = ToJulian(y, m, DaysInMonth(y, m));
  const int first = FirstCellJulianDay();
  // One row for the header plus one per started week. For a 30-day month whose first cell is three
  // days before the 1st, (32 / 7) + 2 gives 6.
  int result = (last - first) / 7 + 2;
  // When the month's last day ends a row, a further row of next-month days is added. A 28-day
  // February beginning on the first column, with neither switch set, reaches 7 rows this way.
  if (!FLastRowLastDay && (last - first + 1) % 7 == 0) ++result;
  return result;
}

TRect TMonthlyCalendar::CellRect(int Col, int Row) {
  return CellBounds(ClientWidth(), ClientHeight(), RowCount(), Col, Row);
}

void TMonthlyCalendar::CellFromPoint(int X, int Y, int& Col, int& Row) {
  Col = IndexAt(X, ClientWidth(), 7);
  Row = IndexAt(Y, ClientHeight(), RowCount());
}

void TMonthlyCalendar::RenderBitmap() {
  TCustomCalendarEx::RenderBitmap();
  if (!HandleAllocated()) return;
  const int w = ClientWidth();
  const int h = ClientHeight();
  const int n = RowCount();
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < 7; ++j) DrawCell(j, i, CellBounds(w, h, n, j, i));
}

void TMonthlyCalendar::RedrawDaysOf(const TBinaryDayListItem& Rule) {
  if (!HandleAllocated() || !Bitmap()) return;
  const int w = ClientWidth();
  const int h = ClientHeight();
  const int n = RowCount();
  std::vector<int> days;
  // When the rule's days cannot be matched one by one, the whole picture is rendered again
  // instead.
  if (!ShownDaysOf(Rule, days)) {
    Redraw();
    return;
  }
  const int first = FirstCellJulianDay();
  TCanvas* c = Bitmap()->Canvas();
  for (int day : days) {
    // For example, a day 9 days after the first cell lies in column 2 of week row 2.
    const int col = (day - first) % 7, row = (day - first) / 7 + 1;
    const TRect r = CellBounds(w, h, n, col, row);
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(Color());
    c->FillRect(r);
    DrawCell(col, row, r);
  }
  Repaint();
}

void TMonthlyCalendar::ShownDays(int& First, int& Last) {
  First = FirstCellJulianDay();
  // Every week row after the header adds seven days. With 6 rows the last shown day is First + 34.
  Last = First + (RowCount() - 1) * 7 - 1;
}

void TMonthlyCalendar::DrawCell(int Col, int Row, const TRect& Rect) {
  TCanvas* c = Bitmap()->Canvas();
  TRect r = Rect;
  if (Row == 0) {
    c->SetFont(Fonts()->DayOfWeek());
    // Header column Col shows weekday (FirstDayOfWeek + Col) mod 7. For example, with a Monday
    // start, column 6 is Sunday.
    const AnsiString name = WeekdayName((static_cast<int>(FFirstDayOfWeek) + Col) % 7);
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(FDayOfWeekBkColor);
    c->Pen()->SetColor(FDayOfWeekBkColor);
    c->FillRect(r);
    DrawText(c->Handle(), name, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP);
    return;
  }

  const int jd = FirstCellJulianDay() + (Row - 1) * 7 + Col;
  int y;
  Byte m, d;
  FromJulian(jd, y, m, d);
  const AnsiString text = IntToStr(d);
  c->SetFont(GetDayFont(y, m, d));
  TFont* font = c->Font();

  int sy;
  Byte sm, sd;
  FromJulian(JuliusDay(), sy, sm, sd);
  const bool neighbor = m != sm;
  // Only the month is compared to decide neighbour cells. A selected cell must also match the year
  // and the day.
  const bool selected = !neighbor && y == sy && d == sd;
  TColor selection = clNone;
  // The selection is drawn inverted: the cell is filled with the day font's colour and the text is
  // written in the background colour.
  if (selected) {
    selection = font->Color();
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(selection);
    c->FillRect(r);
    font->SetColor(Color());
  } else if (neighbor) {
    // A hidden neighbour cell is left as the background already painted under it.
    if (!FShowNeighbor) return;
    // Neighbour text is tinted by OR-ing the neighbour colour's bits into the font colour.
    font->SetColor(OrColor(font->Color(), FNeighborColor));
  }
  c->Brush()->SetStyle(bsClear);

  const UINT format = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
  const Byte rokuyo = FShowRokuyo ? RokuyoOf(jd) : 0;
  // A rokuyo value of 0 leaves the cell with the day number alone.
  if (rokuyo == 0) {
    DrawText(c->Handle(), text, &r, format);
    return;
  }

  // The rokuyo name takes a bottom strip as tall as the rokuyo font, and the day number is centred
  // in the space above it.
  const int h = std::abs(Fonts()->Rokuyo()->Height());
  TRect upper = Rect;
  upper.Bottom -= h;
  DrawText(c->Handle(), text, &upper, format);

  c->SetFont(Fonts()->Rokuyo());
  TRect strip = Rect;
  strip.Top = Rect.Bottom - h;
  if (selected) {
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(selection);
    c->FillRect(strip);
    c->Brush()->SetStyle(bsClear);
    c->Font()->SetColor(Color());
  } else if (neighbor) {
    c->Font()->SetColor(OrColor(c->Font()->Color(), FNeighborColor));
  }
  DrawText(c->Handle(), RokuyoNames[rokuyo], &strip, format);
}

void TMonthlyCalendar::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TCustomCalendarEx::MouseDown(Button, Shift, X, Y);
  int col, row;
  CellFromPoint(X, Y, col, row);
  // Presses on the header row select nothing.
  if (row == 0) return;
  const int jd = FirstCellJulianDay() + (row - 1) * 7 + col;
  int y;
  Byte m, d;
  FromJulian(jd, y, m, d);
  // A neighbour-month cell selects its day only when NeighborJump is on.
  if (m == Month() || FNeighborJump) SetJuliusDay(jd);
}

void TMonthlyCalendar::KeyDown(Word& Key, TShiftState Shift) {
  switch (Key) {
    case VK_RIGHT: NextDay(); break;
    case VK_LEFT: PrevDay(); break;
    case VK_UP: SetJuliusDay(JuliusDay() - 7); break;
    case VK_DOWN: SetJuliusDay(JuliusDay() + 7); break;
    case VK_PRIOR: PrevMonth(); break;
    case VK_NEXT: NextMonth(); break;
    default: break;
  }
  // The base handler runs after the grid has acted on the key.
  TCustomCalendarEx::KeyDown(Key, Shift);
}
