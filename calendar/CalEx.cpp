#include "calendar/CalEx.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "platform/forms/Streaming.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Sjis.h"
#include "platform/rtl/SysUtils.h"

namespace {
// Month cells are laid out in extended precision, as Trunc(W * (j / 7)).
int Edge(int Size, int Index, int Count) {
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
  for (int i = 0; i < Count; ++i)
    if (P < Edge(Size, i + 1, Count)) return i;
  return Count - 1;
}

TColor OrColor(TColor A, TColor B) {
  return static_cast<TColor>(static_cast<std::uint32_t>(A) | static_cast<std::uint32_t>(B));
}

// The user locale's abbreviated weekday name; 0 is Sunday … 6 Saturday.
AnsiString WeekdayName(int Weekday) { return ShortDayNames(((Weekday % 7) + 7) % 7 + 1); }

// Day D of month M of year Y, or the month's last day when it is shorter.
int DayInMonth(int Y, Byte M, Byte D) {
  const Byte last = DaysInMonth(Y, M);
  return ToJulian(Y, M, last < D ? last : D);
}

// The last day on or before J that falls on First.
int WeekStartOf(int J, TDayOfWeek First) {
  return J - ((JulianWeekday(J) - (static_cast<int>(First) + 1) + 7) % 7);
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// TCalExFonts

TCalExFonts::TCalExFonts(TCustomCalendarEx* AOwner) : FOwner(AOwner) {
  for (auto& f : FFonts) {
    f = std::make_unique<TFont>();
    f->SetColor(clBlack);
    f->OnChange = [this](TObject* Sender) { FontChanged(Sender); };
  }
}

TCalExFonts::~TCalExFonts() {
  for (auto& f : FFonts)
    if (f) f->OnChange = nullptr;
}

TFont* TCalExFonts::GetFont(int Index) const {
  if (Index < 0 || Index >= FontCount) ListIndexError(Index);
  return FFonts[static_cast<size_t>(Index)].get();
}

void TCalExFonts::SetFont(int Index, const TFont* Font) {
  if (!Font) return;
  if (FSynchronize) {
    for (auto& f : FFonts) f->Assign(*Font);
  } else {
    GetFont(Index)->Assign(*Font);
  }
}

void TCalExFonts::FontChanged(TObject*) {
  if (!FOwner) return;
  FOwner->RenderBitmap();
  FOwner->Repaint();
}

// ---------------------------------------------------------------------------------------------
// TCustomCalendarEx

TCustomCalendarEx::TCustomCalendarEx(TComponent* AOwner) : TCustomControl(AOwner) {
  FFonts = std::make_unique<TCalExFonts>(this);
  FFonts->DayOfWeek()->SetColor(clWhite);
  FFonts->Holiday()->SetColor(clRed);
  FFonts->Sunday()->SetColor(clRed);
  FFonts->Saturday()->SetColor(clBlue);
  FFonts->SpecialDay()->SetColor(clGreen);
  FFonts->Weekday()->SetColor(clBlack);
  FFonts->Rokuyo()->SetSize(10);
  FFonts->Rokuyo()->SetColor(clBlack);

  FJuliusDay = DateTimeToJulian(Date());
  FColor = clWindow;
  FHolidayList = std::make_unique<TStringList>();
  FHolidayList->OnChange = [this](TObject* Sender) { ListsChanged(Sender); };
  FSpecialDayList = std::make_unique<TStringList>();
  FSpecialDayList->OnChange = [this](TObject* Sender) { ListsChanged(Sender); };
  FAutoFurikae = true;
  FAutoEquinox = true;
  SetTabStop(true);
  FBitmap = std::make_unique<TBitmap>();
}

TCustomCalendarEx::~TCustomCalendarEx() {
  // Nothing may render into a half-freed control.
  if (FHolidayList) FHolidayList->OnChange = nullptr;
  if (FSpecialDayList) FSpecialDayList->OnChange = nullptr;
  FFonts.reset();
  FHolidayList.reset();
  FSpecialDayList.reset();
  FHolidayRules.clear();
  FSpecialDayRules.clear();
  FBitmap.reset();
}

void TCustomCalendarEx::CreateParams(TCreateParams& Params) {
  TCustomControl::CreateParams(Params);
  Params.Style |= WS_TABSTOP;
  Params.ExStyle |= WS_EX_CLIENTEDGE;
}

void TCustomCalendarEx::Redraw() {
  RenderBitmap();
  Repaint();
}

void TCustomCalendarEx::SetJuliusDay(int Value) {
  if (Value == FJuliusDay) return;
  FJuliusDay = Value;
  RenderBitmap();
  Invalidate();
  Update();
  int y;
  Byte m, d;
  FromJulian(FJuliusDay, y, m, d);
  DoDayChange(y, m, d);
}

int TCustomCalendarEx::GetYear() const {
  int y;
  Byte m, d;
  FromJulian(FJuliusDay, y, m, d);
  return y;
}

Byte TCustomCalendarEx::GetMonth() const {
  int y;
  Byte m, d;
  FromJulian(FJuliusDay, y, m, d);
  return m;
}

Byte TCustomCalendarEx::GetDay() const {
  int y;
  Byte m, d;
  FromJulian(FJuliusDay, y, m, d);
  return d;
}

void TCustomCalendarEx::SetYear(int Value) {
  int y;
  Byte m, d;
  FromJulian(FJuliusDay, y, m, d);
  if (!IsValidDate(Value, m, d)) return;
  SetJuliusDay(ToJulian(Value, m, d));
  Redraw();
}

void TCustomCalendarEx::SetMonth(Byte Value) {
  int y;
  Byte m, d;
  FromJulian(FJuliusDay, y, m, d);
  if (!IsValidDate(y, Value, d)) return;
  SetJuliusDay(ToJulian(y, Value, d));
  Redraw();
}

void TCustomCalendarEx::SetDay(Byte Value) {
  int y;
  Byte m, d;
  FromJulian(FJuliusDay, y, m, d);
  if (!IsValidDate(y, m, Value)) return;
  SetJuliusDay(ToJulian(y, m, Value));
  Redraw();
}

void TCustomCalendarEx::SetDate(int Y, Byte M, Byte D) { SetJuliusDay(ToJulian(Y, M, D)); }

void TCustomCalendarEx::GoToday() { SetJuliusDay(DateTimeToJulian(Date())); }

void TCustomCalendarEx::NextDay() { SetJuliusDay(FJuliusDay + 1); }
void TCustomCalendarEx::PrevDay() { SetJuliusDay(FJuliusDay - 1); }
void TCustomCalendarEx::NextWeek() { SetJuliusDay(FJuliusDay + 7); }
void TCustomCalendarEx::PrevWeek() { SetJuliusDay(FJuliusDay - 7); }

void TCustomCalendarEx::NextMonth() {
  int y;
  Byte m, d;
  FromJulian(FJuliusDay, y, m, d);
  if (++m == 13) {
    m = 1;
    ++y;
  }
  SetJuliusDay(DayInMonth(y, m, d));
}

void TCustomCalendarEx::PrevMonth() {
  int y;
  Byte m, d;
  FromJulian(FJuliusDay, y, m, d);
  if (--m == 0) {
    m = 12;
    --y;
  }
  SetJuliusDay(DayInMonth(y, m, d));
}

void TCustomCalendarEx::SetHolidayList(const TStrings* Value) {
  if (!Value) return;
  FHolidayList->Assign(*Value);
  Redraw();
}

void TCustomCalendarEx::SetSpecialDayList(const TStrings* Value) {
  if (!Value) return;
  FSpecialDayList->Assign(*Value);
  Redraw();
}

void TCustomCalendarEx::SetColor(TColor Value) {
  if (Value == FColor) return;
  FColor = Value;
  Redraw();
}

void TCustomCalendarEx::SetAutoEquinox(bool Value) {
  if (Value == FAutoEquinox) return;
  FAutoEquinox = Value;
  Redraw();
}

void TCustomCalendarEx::SetAutoFurikae(bool Value) {
  if (Value == FAutoFurikae) return;
  FAutoFurikae = Value;
  Redraw();
}

void TCustomCalendarEx::RenderBitmap() {
  if (!HandleAllocated() || !FBitmap) return;
  TCanvas* c = FBitmap->Canvas();
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(FColor);
  c->FillRect(ClientRect());
}

void TCustomCalendarEx::DoDayChange(int Y, Byte M, Byte D) {
  if (OnDayChange) OnDayChange(this, Y, M, D);
}

void TCustomCalendarEx::RebuildDayLists() {
  ParseDayList(FHolidayRules, *FHolidayList);
  ParseDayList(FSpecialDayRules, *FSpecialDayList);
}

TDayKinds TCustomCalendarEx::GetDayKind(int Y, Byte M, Byte D) {
  return DayKindOf(FSpecialDayRules, FHolidayRules, FAutoEquinox, FAutoFurikae, Y, M, D);
}

TFont* TCustomCalendarEx::GetDayFont(int Y, Byte M, Byte D) {
  return FFonts->GetFont(DayFontIndexOf(GetDayKind(Y, M, D)));
}

void TCustomCalendarEx::GetDayNames(int Y, Byte M, Byte D, AnsiString& Names) {
  Names = DayNamesOf(FSpecialDayRules, FHolidayRules, FAutoEquinox, FAutoFurikae, Y, M, D);
}

void TCustomCalendarEx::ListsChanged(TObject*) {
  RebuildDayLists();
  Redraw();
}

void TCustomCalendarEx::Loaded() {
  TCustomControl::Loaded();
  RebuildDayLists();
}

void TCustomCalendarEx::Paint() {
  if (!FBitmap) return;
  TRect r = ClientRect();
  BitBlt(Canvas()->Handle(), 0, 0, r.Width(), r.Height(), FBitmap->Canvas()->Handle(), 0, 0, SRCCOPY);
}

void TCustomCalendarEx::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case WM_SIZE: WMSize(Message); return;
    case WM_ERASEBKGND: WMEraseBkgnd(Message); return;
    case WM_GETDLGCODE: WMGetDlgCode(Message); return;
    default: TCustomControl::Dispatch(Message);
  }
}

void TCustomCalendarEx::WMSize(TMessage& Message) {
  TCustomControl::WMSize(Message);
  if (FBitmap) FBitmap->SetSize(LOWORD(static_cast<std::uintptr_t>(Message.LParam)),
                                HIWORD(static_cast<std::uintptr_t>(Message.LParam)));
  RenderBitmap();
}

void TCustomCalendarEx::WMEraseBkgnd(TMessage& Message) { Message.Result = 1; }

void TCustomCalendarEx::WMGetDlgCode(TMessage& Message) { Message.Result = DLGC_WANTARROWS | DLGC_WANTCHARS; }

// ---------------------------------------------------------------------------------------------
// TMonthlyCalendar

TMonthlyCalendar::TMonthlyCalendar(TComponent* AOwner) : TCustomCalendarEx(AOwner) {
  FNeighborColor = clSilver;
  FDayOfWeekBkColor = clNavy;
  FAutoResize = true;
  FFirstRowFirstDay = false;
  FLastRowLastDay = false;
}

void TMonthlyCalendar::SetFirstDayOfWeek(TDayOfWeek Value) {
  if (Value == FFirstDayOfWeek) return;
  FFirstDayOfWeek = Value;
  Redraw();
}

void TMonthlyCalendar::SetShowNeighbor(bool Value) {
  if (Value == FShowNeighbor) return;
  FShowNeighbor = Value;
  Redraw();
}

void TMonthlyCalendar::SetNeighborColor(TColor Value) {
  if (Value == FNeighborColor) return;
  FNeighborColor = Value;
  Redraw();
}

void TMonthlyCalendar::SetAutoResize(bool Value) {
  if (Value == FAutoResize) return;
  FAutoResize = Value;
  Redraw();
}

void TMonthlyCalendar::SetFirstRowFirstDay(bool Value) {
  if (Value == FFirstRowFirstDay) return;
  FFirstRowFirstDay = Value;
  Redraw();
}

void TMonthlyCalendar::SetLastRowLastDay(bool Value) {
  if (Value == FLastRowLastDay) return;
  FLastRowLastDay = Value;
  Redraw();
}

void TMonthlyCalendar::SetDayOfWeekBkColor(TColor Value) {
  if (Value == FDayOfWeekBkColor) return;
  FDayOfWeekBkColor = Value;
  Redraw();
}

void TMonthlyCalendar::SetShowRokuyo(bool Value) {
  if (Value == FShowRokuyo) return;
  FShowRokuyo = Value;
  Redraw();
}

int TMonthlyCalendar::FirstCellJulianDay() {
  const int first = ToJulian(Year(), Month(), 1);
  int result = WeekStartOf(first, FFirstDayOfWeek);
  if (!FFirstRowFirstDay && result == first) result = first - 7;
  return result;
}

int TMonthlyCalendar::RowCount() {
  if (!FAutoResize) return 7;
  const int y = Year();
  const Byte m = Month();
  const int last = ToJulian(y, m, DaysInMonth(y, m));
  const int first = FirstCellJulianDay();
  int result = (last - first) / 7 + 2;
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

void TMonthlyCalendar::DrawCell(int Col, int Row, const TRect& Rect) {
  TCanvas* c = Bitmap()->Canvas();
  TRect r = Rect;
  if (Row == 0) {
    c->SetFont(Fonts()->DayOfWeek());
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
  const bool selected = !neighbor && y == sy && d == sd;
  TColor selection = clNone;
  if (selected) {
    selection = font->Color();
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(selection);
    c->FillRect(r);
    font->SetColor(Color());
  } else if (neighbor) {
    if (!FShowNeighbor) return;
    font->SetColor(OrColor(font->Color(), FNeighborColor));
  }
  c->Brush()->SetStyle(bsClear);

  const UINT format = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
  const Byte rokuyo = FShowRokuyo ? RokuyoOf(jd) : 0;
  if (rokuyo == 0) {
    DrawText(c->Handle(), text, &r, format);
    return;
  }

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
  if (row == 0) return;
  const int jd = FirstCellJulianDay() + (row - 1) * 7 + col;
  int y;
  Byte m, d;
  FromJulian(jd, y, m, d);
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
  TCustomCalendarEx::KeyDown(Key, Shift);
}

// ---------------------------------------------------------------------------------------------
// TWeeklyCalendar

TWeeklyCalendar::TWeeklyCalendar(TComponent* AOwner) : TCustomCalendarEx(AOwner) {
  SetColor(clInfoBk);
  FBorderColor = clInfoText;
}

void TWeeklyCalendar::SetFirstDayOfWeek(TDayOfWeek Value) {
  if (Value == FFirstDayOfWeek) return;
  FFirstDayOfWeek = Value;
  Redraw();
}

void TWeeklyCalendar::SetBorderColor(TColor Value) {
  if (Value == FBorderColor) return;
  FBorderColor = Value;
  Redraw();
}

int TWeeklyCalendar::WeekStartJulianDay() { return WeekStartOf(JuliusDay(), FFirstDayOfWeek); }

TRect TWeeklyCalendar::RowRect(int Index) {
  const long long h = ClientHeight();
  return Rect(0, static_cast<int>(h * Index / 7), ClientWidth(), static_cast<int>(h * (Index + 1) / 7));
}

void TWeeklyCalendar::RenderBitmap() {
  TCustomCalendarEx::RenderBitmap();
  if (!HandleAllocated()) return;
  for (int i = 0; i < 7; ++i) DrawRow(i, RowRect(i));
}

void TWeeklyCalendar::DrawRow(int Index, const TRect& Rect) {
  TCanvas* c = Bitmap()->Canvas();
  const int jd = WeekStartJulianDay() + Index;
  int y;
  Byte m, d;
  FromJulian(jd, y, m, d);
  c->SetFont(GetDayFont(y, m, d));
  if (jd == JuliusDay()) {
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(c->Font()->Color());
    c->FillRect(Rect);
    c->Font()->SetColor(Color());
  }
  c->Brush()->SetStyle(bsClear);

  AnsiString names;
  GetDayNames(y, m, d, names);
  const AnsiString text = IntToStr(m) + "/" + IntToStr(d) + "(" +
                          WeekdayName((static_cast<int>(FFirstDayOfWeek) + Index) % 7) + ") " + names;
  TRect r = Rect;
  DrawText(c->Handle(), text, &r, DT_VCENTER | DT_SINGLELINE | DT_NOCLIP);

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
  long long row = static_cast<long long>(Y) * 7 / h;
  // A press on the frame around the client area counts to the nearest row.
  if (row < 0) row = 0;
  if (row > 6) row = 6;
  SetJuliusDay(WeekStartJulianDay() + static_cast<int>(row));
}

void TWeeklyCalendar::KeyDown(Word& Key, TShiftState Shift) {
  TCustomCalendarEx::KeyDown(Key, Shift);
  switch (Key) {
    case VK_UP: PrevDay(); break;
    case VK_DOWN: NextDay(); break;
    case VK_PRIOR: PrevWeek(); break;
    case VK_NEXT: NextWeek(); break;
    default: break;
  }
}

// ---------------------------------------------------------------------------------------------
// TDailyCalendar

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

void TDailyCalendar::KeyDown(Word& Key, TShiftState Shift) {
  TCustomCalendarEx::KeyDown(Key, Shift);
  switch (Key) {
    case VK_UP: PrevDay(); break;
    case VK_DOWN: NextDay(); break;
    default: break;
  }
}

// ---------------------------------------------------------------------------------------------
// Registration

namespace {
const std::initializer_list<const char*> kDayOfWeekNames = {"dowSun", "dowMon", "dowTue", "dowWed",
                                                            "dowThu", "dowFri", "dowSat"};

// Publishes entries of a base class again, so the class's table lists them in its own order.
template <class T>
void Republish(TClassBuilder<T>& B, std::initializer_list<const char*> Names) {
  for (const char* name : Names) {
    const TClassInfo* parent = B.Info().Parent;
    const TPropInfo* p = parent ? parent->FindProperty(name) : nullptr;
    if (!p) throw EComponentError(Format("プロパティ %s がありません"_sj, AnsiString(name)));
    TPropInfo copy = *p;
    B.Info().AddProperty(std::move(copy));
  }
}

// The inherited properties and events every view publishes after its own.
template <class T>
void PublishViewCommon(TClassBuilder<T>& B) {
  Republish(B, {"OnStartDrag"});
  B.Object("Fonts", &TCustomCalendarEx::Fonts)
      .Object("HolidayList", &TCustomCalendarEx::HolidayList)
      .Object("SpecialDayList", &TCustomCalendarEx::SpecialDayList)
      .Color("Color", &TCustomCalendarEx::SetColor)
      .Property("AutoFurikae", &TCustomCalendarEx::SetAutoFurikae)
      .Property("AutoEquinox", &TCustomCalendarEx::SetAutoEquinox);
  Republish(B, {"Align", "Cursor", "Enabled", "ShowHint", "TabOrder", "TabStop", "OnClick", "OnDblClick",
                "OnDragDrop", "OnDragOver", "OnEndDrag", "OnMouseDown", "OnMouseMove", "OnMouseUp", "OnEnter",
                "OnExit", "OnKeyDown", "OnKeyPress", "OnKeyUp"});
}
}  // namespace

void RegisterCalExClasses() {
  DeclareClass<TCalExFonts, TPersistent>("TCalExFonts")
      .Object("Weekday", &TCalExFonts::Weekday)
      .Object("Saturday", &TCalExFonts::Saturday)
      .Object("Sunday", &TCalExFonts::Sunday)
      .Object("DayOfWeek", &TCalExFonts::DayOfWeek)
      .Object("Holiday", &TCalExFonts::Holiday)
      .Object("SpecialDay", &TCalExFonts::SpecialDay)
      .Object("Rokuyo", &TCalExFonts::Rokuyo)
      .Property("Synchronize", &TCalExFonts::SetSynchronize);

  DeclareClass<TCustomCalendarEx, TCustomControl>("TCustomCalendarEx")
      .Property("JuliusDay", &TCustomCalendarEx::SetJuliusDay)
      .Property("Year", &TCustomCalendarEx::SetYear)
      .Property("Month", &TCustomCalendarEx::SetMonth)
      .Property("Day", &TCustomCalendarEx::SetDay)
      .Property("OnDayChange", &TCustomCalendarEx::OnDayChange);

  auto monthly = RegisterClass<TMonthlyCalendar, TCustomCalendarEx>("TMonthlyCalendar");
  monthly.Enum("FirstDayOfWeek", &TMonthlyCalendar::SetFirstDayOfWeek, kDayOfWeekNames)
      .Property("ShowNeighbor", &TMonthlyCalendar::SetShowNeighbor)
      .Color("NeighborColor", &TMonthlyCalendar::SetNeighborColor)
      .Property("NeighborJump", &TMonthlyCalendar::SetNeighborJump)
      .Property("AutoResize", &TMonthlyCalendar::SetAutoResize)
      .Property("FirstRowFirstDay", &TMonthlyCalendar::SetFirstRowFirstDay)
      .Property("LastRowLastDay", &TMonthlyCalendar::SetLastRowLastDay)
      .Color("DayOfWeekBkColor", &TMonthlyCalendar::SetDayOfWeekBkColor)
      .Property("ShowRokuyo", &TMonthlyCalendar::SetShowRokuyo);
  PublishViewCommon(monthly);

  auto weekly = RegisterClass<TWeeklyCalendar, TCustomCalendarEx>("TWeeklyCalendar");
  weekly.Enum("FirstDayOfWeek", &TWeeklyCalendar::SetFirstDayOfWeek, kDayOfWeekNames)
      .Color("BorderColor", &TWeeklyCalendar::SetBorderColor);
  PublishViewCommon(weekly);

  auto daily = RegisterClass<TDailyCalendar, TCustomCalendarEx>("TDailyCalendar");
  PublishViewCommon(daily);
}
