/*
 * Implements a calendar control that keeps its current day as a Julian number, a font for each
 * kind of day, its own holiday list and a special-day list that several controls can share. Each
 * control draws into a bitmap, which Paint copies to the screen. A change to either list parses
 * the rules again and redraws every control that uses that list. AddSpecialDay and
 * DeleteSpecialDay change single lines without a full reparse, and only the controls that show an
 * affected day draw again.
 */
#include "calendar/CalEx.h"

#include <algorithm>
#include <exception>

#include "calendar/CalExViews.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/SysUtils.h"

namespace calex_detail {

// The double modulo maps any integer, negative ones included, into 0..6 before the 1-based lookup;
// for example, -1 gives ((-1 % 7) + 7) % 7 = 6, which is name 7.
AnsiString WeekdayName(int Weekday) { return ShortDayNames(((Weekday % 7) + 7) % 7 + 1); }

int WeekStartOf(int J, TDayOfWeek First) {
  // Steps back from J to the closest day on or before it whose JulianWeekday equals First + 1. For
  // example, weekday 3 with First + 1 = 1 gives (3 - 1 + 7) % 7 = 2, so the result is J - 2; when
  // the two match, J itself is returned.
  return J - ((JulianWeekday(J) - (static_cast<int>(First) + 1) + 7) % 7);
}

}  // namespace calex_detail

namespace {
// Day D of month M of year Y, or the month's last day when it is shorter.
int DayInMonth(int Y, Byte M, Byte D) {
  // Clamps the day so that moving by a month never produces an invalid date: day 31 in a 30-day
  // month becomes day 30.
  const Byte last = DaysInMonth(Y, M);
  return ToJulian(Y, M, last < D ? last : D);
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// TCalExFonts

TCalExFonts::TCalExFonts(TCustomCalendarEx* AOwner) : FOwner(AOwner) {
  // Every font starts black and reports its changes to the owner; the control's constructor then
  // sets the colour for each kind of day.
  for (auto& f : FFonts) {
    f = std::make_unique<TFont>();
    f->SetColor(clBlack);
    f->OnChange = [this](TObject* Sender) { FontChanged(Sender); };
  }
}

TCalExFonts::~TCalExFonts() {
  // Handlers are detached first, so fonts being freed cannot call back into their owner.
  for (auto& f : FFonts)
    if (f) f->OnChange = nullptr;
}

TFont* TCalExFonts::GetFont(int Index) const {
  // Raises for an out-of-range index before the array is read.
  if (Index < 0 || Index >= FontCount) ListIndexError(Index);
  return FFonts[static_cast<size_t>(Index)].get();
}

void TCalExFonts::SetFont(int Index, const TFont* Font) {
  if (!Font) return;
  if (FSynchronize) {
    // When synchronised, Index is ignored and every font takes Font; each Assign fires its own
    // change, so the owner renders once per font.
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
// The special-day list of one or more controls: its lines, their rules in line order (parsed
// once for all the controls), each line's rule and the rules by date.

struct TCustomCalendarEx::TSpecialDays {
  TStringList lines;
  TDayListRules rules;
  // Runs parallel to lines: the entry at position i belongs to line i and points into rules, which
  // owns it.
  std::vector<const TBinaryDayListItem*> lineRules;  // by line; nullptr for a line without a rule
  TDayListIndex index;
  std::vector<TCustomCalendarEx*> views;

  // The rules of the lines, parsed already (one for each line, nullptr for a line without one),
  // and their index.
  void TakeRules(std::vector<std::unique_ptr<TBinaryDayListItem>> LineRules, TDayListIndex Index) {
    // Null entries keep their line's slot in lineRules, but only non-null rules move into rules.
    // Index is adopted as given, so it must refer to these same rules.
    rules.clear();
    lineRules.clear();
    lineRules.reserve(LineRules.size());
    rules.reserve(LineRules.size());
    for (std::unique_ptr<TBinaryDayListItem>& rule : LineRules) {
      lineRules.push_back(rule.get());
      if (rule) rules.push_back(std::move(rule));
    }
    index = std::move(Index);
  }

  // Parses every line again: the rules ParseDayList gives, and the first failure raised after.
  void Reparse() {
    // Every line is parsed even after a failure, so lineRules keeps exactly one entry per line; a
    // line that fails gets null. Only EConvertError is held, and the first one is rethrown once
    // all lines are done.
    rules.clear();
    lineRules.clear();
    index.Clear();
    lineRules.reserve(lines.Lines().size());
    rules.reserve(lines.Lines().size());
    std::exception_ptr failure;
    for (const AnsiString& line : lines.Lines()) {
      std::unique_ptr<TBinaryDayListItem> rule;
      try {
        rule = ParseDayListLine(line);
      } catch (const EConvertError&) {
        if (!failure) failure = std::current_exception();
      }
      lineRules.push_back(rule.get());
      if (!rule) continue;
      index.Add(rule.get());
      rules.push_back(std::move(rule));
    }
    if (failure) std::rethrow_exception(failure);
  }

  // The change notification of the lines: each control's lists parsed again, holidays first,
  // then every control redrawn.
  void Changed() {
    // The holiday rules of every control that shares the list are parsed before the special lines.
    for (TCustomCalendarEx* v : views) ParseDayList(v->FHolidayRules, *v->FHolidayList);
    Reparse();
    RedrawViews();
  }

  void RedrawViews() {
    for (TCustomCalendarEx* v : views) v->Redraw();
  }

  // The views that show a day Rule names redrawn: a rule changes the picture of those days only.
  void RedrawViewsShowing(const TBinaryDayListItem* Rule) {
    // A null rule makes ShowsDayOf false, so no control redraws.
    for (TCustomCalendarEx* v : views)
      if (v->ShowsDayOf(Rule)) v->RedrawDaysOf(*Rule);
  }

  // Runs Change on the lines without their change notification.
  template <class F>
  void Quietly(F Change) {
    // The handler is restored even when Change throws, so a failed edit never leaves the list
    // without its notification.
    TNotifyEvent notify = std::move(lines.OnChange);
    lines.OnChange = nullptr;
    try {
      Change();
    } catch (...) {
      lines.OnChange = std::move(notify);
      throw;
    }
    lines.OnChange = std::move(notify);
  }
};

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

  // The control starts on today's date.
  FJuliusDay = DateTimeToJulian(Date());
  FColor = clWindow;
  FHolidayList = std::make_unique<TStringList>();
  // Any change to the holiday list rebuilds both lists and redraws only this control.
  FHolidayList->OnChange = [this](TObject* Sender) { ListsChanged(Sender); };
  // Each control starts with a special-day list of its own, held through a shared_ptr.
  OwnSpecialDays();
  FAutoFurikae = true;
  FAutoEquinox = true;
  SetTabStop(true);
  FBitmap = std::make_unique<TBitmap>();
}

TCustomCalendarEx::~TCustomCalendarEx() {
  // Nothing may render into a half-freed control.
  if (FHolidayList) FHolidayList->OnChange = nullptr;
  // The control leaves the shared list before its fonts and bitmap are freed.
  LeaveSpecialDays();
  FFonts.reset();
  FHolidayList.reset();
  FHolidayRules.clear();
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

void TCustomCalendarEx::RedrawDaysOf(const TBinaryDayListItem&) { Redraw(); }

void TCustomCalendarEx::SetJuliusDay(int Value) {
  // Selecting the same day does nothing and does not fire OnDayChange. For a new day, Update
  // paints at once, and OnDayChange then receives the new date.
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

void TCustomCalendarEx::SelectRealDate(int Y, Byte M, Byte D) {
  // An invalid date is ignored; for example, SetDay(31) in a 30-day month leaves the day
  // unchanged.
  if (!IsValidDate(Y, M, D)) return;
  SetJuliusDay(ToJulian(Y, M, D));
  Redraw();
}

void TCustomCalendarEx::SetYear(int Value) {
  int y;
  Byte m, d;
  FromJulian(FJuliusDay, y, m, d);
  SelectRealDate(Value, m, d);
}

void TCustomCalendarEx::SetMonth(Byte Value) {
  int y;
  Byte m, d;
  FromJulian(FJuliusDay, y, m, d);
  SelectRealDate(y, Value, d);
}

void TCustomCalendarEx::SetDay(Byte Value) {
  int y;
  Byte m, d;
  FromJulian(FJuliusDay, y, m, d);
  SelectRealDate(y, m, Value);
}

// Passes the values straight to ToJulian, without the IsValidDate check that SelectRealDate makes.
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
  // The year wraps: December 31 goes to January 31 of the next year, and January 31 goes to the
  // last day of February through DayInMonth.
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
  // A control that shares its list, and is given a different list, moves to a fresh list of its
  // own, so the other controls keep theirs.
  if (Value != &FSpecial->lines && FSpecial->views.size() > 1) {
    LeaveSpecialDays();
    OwnSpecialDays();
  }
  // Assign fires the list's change notification, which reparses the list and redraws every control
  // that shares it.
  FSpecial->lines.Assign(*Value);
  Redraw();
}

TStringList* TCustomCalendarEx::SpecialDayList() const { return &FSpecial->lines; }

const TDayListRules& TCustomCalendarEx::SpecialDayRules() const { return FSpecial->rules; }

void TCustomCalendarEx::OwnSpecialDays() {
  FSpecial = std::make_shared<TSpecialDays>();
  FSpecial->views.push_back(this);
  TSpecialDays* d = FSpecial.get();
  // The handler holds a raw pointer, which stays valid as long as any control keeps the
  // shared_ptr.
  d->lines.OnChange = [d](TObject*) { d->Changed(); };
}

void TCustomCalendarEx::LeaveSpecialDays() {
  if (!FSpecial) return;
  std::vector<TCustomCalendarEx*>& views = FSpecial->views;
  views.erase(std::remove(views.begin(), views.end(), this), views.end());
  // The last control to leave clears the change handler before its reference is released.
  if (views.empty()) FSpecial->lines.OnChange = nullptr;
  FSpecial.reset();
}

void TCustomCalendarEx::ShareSpecialDayList(TCustomCalendarEx* Source) {
  // A null source, or a source that already shares this list, only triggers a redraw.
  if (Source && Source->FSpecial != FSpecial) {
    LeaveSpecialDays();
    FSpecial = Source->FSpecial;
    FSpecial->views.push_back(this);
  }
  Redraw();
}

bool TCustomCalendarEx::SharesSpecialDayList(const TCustomCalendarEx* Other) const {
  return Other && Other->FSpecial == FSpecial;
}

void TCustomCalendarEx::SetParsedSpecialDays(std::vector<AnsiString> Lines,
                                             std::vector<std::unique_ptr<TBinaryDayListItem>> Rules,
                                             TDayListIndex Index) {
  TSpecialDays& d = *FSpecial;
  // The lines are replaced without their notification, so no reparse runs; the rules and index
  // passed in take the place of Reparse. They must hold one entry for each line.
  d.Quietly([&] { d.lines.SetLines(std::move(Lines)); });
  // What the list's change notification does, with the rules as they are.
  for (TCustomCalendarEx* v : d.views) ParseDayList(v->FHolidayRules, *v->FHolidayList);
  d.TakeRules(std::move(Rules), std::move(Index));
  d.RedrawViews();
}

void TCustomCalendarEx::AddSpecialDay(const AnsiString& Line) {
  // Parsing comes first, so a line that fails leaves the list untouched. The reserve beforehand
  // means the push_back after Add cannot throw, which keeps lineRules parallel to lines.
  std::unique_ptr<TBinaryDayListItem> rule = ParseDayListLine(Line);
  TSpecialDays& d = *FSpecial;
  d.lineRules.reserve(d.lineRules.size() + 1);
  d.Quietly([&] { d.lines.Add(Line); });
  d.lineRules.push_back(rule.get());
  if (rule) {
    d.index.Add(rule.get());
    d.rules.push_back(std::move(rule));
  }
  // A line without a rule passes null, so no control redraws.
  d.RedrawViewsShowing(d.lineRules.back());
}

void TCustomCalendarEx::DeleteSpecialDay(int Index) {
  TSpecialDays& d = *FSpecial;
  // The range is checked against lines before lineRules is read.
  if (Index < 0 || Index >= d.lines.Count()) ListIndexError(Index);
  const TBinaryDayListItem* rule = d.lineRules[static_cast<size_t>(Index)];
  d.Quietly([&] { d.lines.Delete(Index); });
  d.lineRules.erase(d.lineRules.begin() + Index);
  if (rule) {
    // The rule is freed only after the views have been asked about it.
    d.index.Remove(rule);
    auto owned = std::find_if(d.rules.begin(), d.rules.end(), [rule](const auto& r) { return r.get() == rule; });
    // The rule is held in removed until RedrawViewsShowing has used it.
    std::unique_ptr<TBinaryDayListItem> removed = std::move(*owned);
    d.rules.erase(owned);
    d.RedrawViewsShowing(removed.get());
    return;
  }
  d.RedrawViewsShowing(nullptr);
}

void TCustomCalendarEx::ShownDays(int& First, int& Last) {
  // The range 0 to -1 is empty, so with this definition ShownDaysOf finds no days.
  First = 0;
  Last = -1;
}

bool TCustomCalendarEx::ShownDaysOf(const TBinaryDayListItem& Rule, std::vector<int>& Days) {
  int first, last;
  ShownDays(first, last);
  try {
    // Appends each day in [first, last] that Rule matches. If Match throws a std::exception, the
    // result is false and the days found so far stay in Days.
    for (int j = first; j <= last; ++j) {
      int y;
      Byte m, d;
      FromJulian(j, y, m, d);
      if (Rule.Match(y, m, d)) Days.push_back(j);
    }
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

bool TCustomCalendarEx::ShowsDayOf(const TBinaryDayListItem* Rule) {
  // Without a handle nothing has been drawn, so no redraw is needed.
  if (!Rule || !HandleAllocated()) return false;
  // A day the rule cannot be matched on: the picture is drawn again, as it always was.
  std::vector<int> days;
  return !ShownDaysOf(*Rule, days) || !days.empty();
}

void TCustomCalendarEx::SetColor(TColor Value) { Change(FColor, Value); }

void TCustomCalendarEx::SetAutoEquinox(bool Value) { Change(FAutoEquinox, Value); }

void TCustomCalendarEx::SetAutoFurikae(bool Value) { Change(FAutoFurikae, Value); }

void TCustomCalendarEx::RenderBitmap() {
  // Fills the whole client area with FColor; nothing happens before the handle exists.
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
  // Holiday rules are parsed before the special lines; Reparse may still throw its first
  // EConvertError after all lines are done.
  ParseDayList(FHolidayRules, *FHolidayList);
  FSpecial->Reparse();
}

TDayKinds TCustomCalendarEx::GetDayKind(int Y, Byte M, Byte D) {
  return DayKindOf(FSpecial->index, FHolidayRules, FAutoEquinox, FAutoFurikae, Y, M, D);
}

TFont* TCustomCalendarEx::GetDayFont(int Y, Byte M, Byte D) {
  return FFonts->GetFont(DayFontIndexOf(GetDayKind(Y, M, D)));
}

void TCustomCalendarEx::GetDayNames(int Y, Byte M, Byte D, AnsiString& Names) {
  Names = DayNamesOf(FSpecial->index, FHolidayRules, FAutoEquinox, FAutoFurikae, Y, M, D);
}

void TCustomCalendarEx::ListsChanged(TObject*) {
  RebuildDayLists();
  Redraw();
}

void TCustomCalendarEx::Loaded() {
  TCustomControl::Loaded();
  // Rebuilds the lists once the streamed properties have been set.
  RebuildDayLists();
}

void TCustomCalendarEx::Paint() {
  if (!FBitmap) return;
  TRect r = ClientRect();
  // Copies the bitmap over the client area; WM_ERASEBKGND returns 1, so the background is never
  // erased first.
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
  // Resizes the bitmap to the new client size, with the width from the low word of LParam and the
  // height from the high word, then renders it again.
  if (FBitmap) FBitmap->SetSize(LOWORD(static_cast<std::uintptr_t>(Message.LParam)),
                                HIWORD(static_cast<std::uintptr_t>(Message.LParam)));
  RenderBitmap();
}

void TCustomCalendarEx::WMEraseBkgnd(TMessage& Message) { Message.Result = 1; }

// Asks for arrow keys and characters to reach the control instead of being used for dialog
// navigation.
void TCustomCalendarEx::WMGetDlgCode(TMessage& Message) { Message.Result = DLGC_WANTARROWS | DLGC_WANTCHARS; }
