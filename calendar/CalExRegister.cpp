/*
 * Registers the calendar classes with the streaming system so they can be created from stored
 * forms. Each view publishes its own settings first and then a common set. That common set starts
 * with OnStartDrag, then the fonts, lists, colour and the two automatic switches, and then
 * inherited control properties copied from the parent's table. The order in which entries are
 * added decides the order of the class's table.
 */
#include "calendar/CalEx.h"
#include "platform/forms/Streaming.h"
#include "platform/rtl/Sjis.h"
#include "platform/rtl/SysUtils.h"

namespace {
// Publishes entries of a base class again, so the class's table lists them in its own order.
template <class T>
void Republish(TClassBuilder<T>& B, std::initializer_list<const char*> Names) {
  for (const char* name : Names) {
    const TClassInfo* parent = B.Info().Parent;
    // A name is looked up only in the direct parent's table. A class with no parent, or a parent
    // lacking the name, raises EComponentError naming the property before anything is added.
    const TPropInfo* p = parent ? parent->FindProperty(name) : nullptr;
    if (!p) throw EComponentError(Format("プロパティ %s がありません"_sj, AnsiString(name)));
    // The entry is copied, so the parent's table is left as it is.
    TPropInfo copy = *p;
    B.Info().AddProperty(std::move(copy));
  }
}

// The inherited properties and events every view publishes after its own.
template <class T>
void PublishViewCommon(TClassBuilder<T>& B) {
  Republish(B, {"OnStartDrag"});
  // Objects are published through their getters, and plain values and colours through their
  // setters.
  B.Object("Fonts", &TCustomCalendarEx::Fonts)
      .Object("HolidayList", &TCustomCalendarEx::HolidayList)
      .Object("SpecialDayList", &TCustomCalendarEx::SpecialDayList)
      .Color("Color", &TCustomCalendarEx::SetColor)
      .Property("AutoFurikae", &TCustomCalendarEx::SetAutoFurikae)
      .Property("AutoEquinox", &TCustomCalendarEx::SetAutoEquinox);
  // These inherited entries follow the calendar's own ones in each view's table, in the order
  // listed.
  Republish(B, {"Align", "Cursor", "Enabled", "ShowHint", "TabOrder", "TabStop", "OnClick", "OnDblClick",
                "OnDragDrop", "OnDragOver", "OnEndDrag", "OnMouseDown", "OnMouseMove", "OnMouseUp", "OnEnter",
                "OnExit", "OnKeyDown", "OnKeyPress", "OnKeyUp"});
}
}  // namespace

void RegisterCalExClasses() {
  // The fonts class and the common base are declared rather than registered like the three views.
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

  // Each view is registered under its class name. Its own published settings come before those
  // from PublishViewCommon.
  auto monthly = RegisterClass<TMonthlyCalendar, TCustomCalendarEx>("TMonthlyCalendar");
  monthly.Enum("FirstDayOfWeek", &TMonthlyCalendar::SetFirstDayOfWeek)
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
  weekly.Enum("FirstDayOfWeek", &TWeeklyCalendar::SetFirstDayOfWeek)
      .Color("BorderColor", &TWeeklyCalendar::SetBorderColor);
  PublishViewCommon(weekly);

  auto daily = RegisterClass<TDailyCalendar, TCustomCalendarEx>("TDailyCalendar");
  PublishViewCommon(daily);
}
