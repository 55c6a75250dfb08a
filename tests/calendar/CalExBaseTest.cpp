// The shared behaviour of the calendar controls: selecting days, the date-part setters, the
// stepping operations, the two lists, the fonts and the off-screen picture.
#include <gtest/gtest.h>

#include <functional>

#include "calendar/CalEx.h"
#include "platform/rtl/DateTime.h"
#include "tests/calendar/CalExTestSupport.h"

using namespace calex_test;

// The controls are made without an owner or window, so these are the constructor's defaults.
TEST(CalExBase, StartsWithTheDocumentedValues) {
  TMonthlyCalendar m(nullptr);
  EXPECT_EQ(m.JuliusDay(), DateTimeToJulian(Date()));
  EXPECT_EQ(m.Color(), clWindow);
  EXPECT_TRUE(m.AutoEquinox());
  EXPECT_TRUE(m.AutoFurikae());
  EXPECT_TRUE(m.TabStop());
  EXPECT_TRUE(m.Bitmap()->Empty());
  EXPECT_FALSE(m.Fonts()->Synchronize());
  // The array follows the font index order of TCalExFonts: entry i is the expected colour of
  // GetFont(i).
  const TColor colours[] = {clBlack, clBlue, clRed, clWhite, clRed, clGreen, clBlack};
  for (int i = 0; i < TCalExFonts::FontCount; ++i) EXPECT_EQ(m.Fonts()->GetFont(i)->Color(), colours[i]) << i;
  EXPECT_EQ(m.Fonts()->Rokuyo()->Size(), 10);
  EXPECT_EQ(m.FirstDayOfWeek(), dowSun);
  EXPECT_EQ(m.NeighborColor(), clSilver);
  EXPECT_EQ(m.DayOfWeekBkColor(), clNavy);
  EXPECT_TRUE(m.AutoResize());
  EXPECT_FALSE(m.ShowNeighbor() || m.NeighborJump() || m.FirstRowFirstDay() || m.LastRowLastDay() || m.ShowRokuyo());

  TWeeklyCalendar w(nullptr);
  EXPECT_EQ(w.Color(), clInfoBk);
  EXPECT_EQ(w.BorderColor(), clInfoText);
  EXPECT_EQ(w.FirstDayOfWeek(), dowSun);
  TDailyCalendar d(nullptr);
  EXPECT_EQ(d.Color(), clWindow);
}

// The client area equals the requested size and the off-screen picture matches it.
TEST(CalExBase, WindowHasASunkenEdgeAndAnswersTheDialogAndEraseMessages) {
  Host<TDailyCalendar> h(100, 80);
  EXPECT_EQ(h.cal->ClientWidth(), 100);
  EXPECT_EQ(h.cal->ClientHeight(), 80);
  EXPECT_EQ(h.cal->Bitmap()->Width(), 100);
  EXPECT_EQ(h.cal->Bitmap()->Height(), 80);
  EXPECT_EQ(h.cal->Perform(WM_GETDLGCODE), DLGC_WANTARROWS | DLGC_WANTCHARS);
  const int renders = h.cal->renders;
  // The erase message is answered with 1 and causes no render, so nothing is drawn before the
  // picture is copied.
  EXPECT_EQ(h.cal->Perform(WM_ERASEBKGND), 1);
  EXPECT_EQ(h.cal->renders, renders);
}

TEST(CalExBase, ResizingResizesThePictureAndRendersOnce) {
  Host<TMonthlyCalendar> h(140, 100);
  const int renders = h.cal->renders;
  h.cal->SetBounds(10, 10, 214, 154);
  // Bounds of 214 x 154 give a 210 x 150 picture: the sunken edge takes 2 pixels on each side.
  EXPECT_EQ(h.cal->Bitmap()->Width(), 210);
  EXPECT_EQ(h.cal->Bitmap()->Height(), 150);
  EXPECT_EQ(h.cal->renders, renders + 1);
  EXPECT_EQ(Px(h.cal, 209, 149), RGBOf(clWindow));  // the bottom-right cell: an empty neighbour day
}

TEST(CalExBase, SelectingTheSameDayDrawsNothingAndFiresNothing) {
  Host<TWeeklyCalendar> h(100, 70);
  DayChanges changes;
  changes.Attach(h.cal);
  const int renders = h.cal->renders;
  // Setting the current day again, and GoToday on a control that starts on today, must both leave
  // the renders and events unchanged.
  h.cal->SetJuliusDay(h.cal->JuliusDay());
  h.cal->GoToday();  // the control starts on today
  EXPECT_EQ(h.cal->renders, renders);
  EXPECT_TRUE(changes.seen.empty());
}

TEST(CalExBase, DayChangeFiresAfterTheControlShowsTheNewDay) {
  Host<TMonthlyCalendar> h(210, 140, /*Show=*/true);
  h.cal->SetDate(2001, 4, 11);
  korinta::test::ProcessEvents();
  // 2001-04-12 is a Thursday in the third week row (first cell 2001-03-25).
  const TRect cell = h.cal->CellRect(4, 3);
  std::vector<TColor> cornerAtEvent;
  int paintsAtEvent = -1;
  const int paintsBefore = h.cal->paints;
  std::vector<YMD> seen;
  h.cal->OnDayChange = [&](TObject* Sender, int Y, Byte M, Byte D) {
    EXPECT_EQ(Sender, h.cal);
    seen.push_back({Y, M, D});
    // The corner colour is read from the picture inside the handler. This proves the new day was
    // rendered before the event fired.
    cornerAtEvent.push_back(Px(h.cal, cell.Left, cell.Top));
    paintsAtEvent = h.cal->paints;
  };
  h.cal->NextDay();
  ASSERT_EQ(seen, (std::vector<YMD>{{2001, 4, 12}}));
  EXPECT_EQ(cornerAtEvent[0], RGBOf(clBlack));  // the selected weekday cell is filled in the weekday font's colour
  EXPECT_GT(paintsAtEvent, paintsBefore);        // and was already copied to the window
}

TEST(CalExBase, DatePartSettersIgnoreCombinationsThatAreNoDate) {
  struct Case {
    YMD start;
    std::function<void(TCustomCalendarEx*)> set;
    YMD expected;
  };
  // The first five cases name no date (2001-02-31, 2001-02-30, 2001-02-29, month 13, day 0), so
  // the day stays and no event fires. The last three move the day and fire once.
  const Case cases[] = {
      {{2001, 1, 31}, [](TCustomCalendarEx* c) { c->SetMonth(2); }, {2001, 1, 31}},
      {{2001, 2, 10}, [](TCustomCalendarEx* c) { c->SetDay(30); }, {2001, 2, 10}},
      {{2000, 2, 29}, [](TCustomCalendarEx* c) { c->SetYear(2001); }, {2000, 2, 29}},
      {{2001, 2, 10}, [](TCustomCalendarEx* c) { c->SetMonth(13); }, {2001, 2, 10}},
      {{2001, 2, 10}, [](TCustomCalendarEx* c) { c->SetDay(0); }, {2001, 2, 10}},
      {{2001, 1, 31}, [](TCustomCalendarEx* c) { c->SetMonth(3); }, {2001, 3, 31}},
      {{2000, 2, 29}, [](TCustomCalendarEx* c) { c->SetYear(2004); }, {2004, 2, 29}},
      {{2001, 2, 10}, [](TCustomCalendarEx* c) { c->SetDay(28); }, {2001, 2, 28}},
  };
  for (const Case& c : cases) {
    TMonthlyCalendar cal(nullptr);
    cal.SetDate(c.start.y, static_cast<Byte>(c.start.m), static_cast<Byte>(c.start.d));
    DayChanges changes;
    changes.Attach(&cal);
    c.set(&cal);
    EXPECT_EQ(Selected(&cal), c.expected) << c.start;
    // A case whose expected day equals its start expects no change event.
    EXPECT_EQ(changes.seen.size(), c.expected == c.start ? 0u : 1u) << c.start;
  }
}

TEST(CalExBase, SteppingOperations) {
  using Step = void (TCustomCalendarEx::*)();
  struct Case {
    YMD start;
    Step step;
    YMD expected;
  };
  // A month step keeps the day of the month but clamps it to the new month's length: 2001-01-31
  // goes to 2001-02-28, and 2000-01-31 goes to 2000-02-29.
  const Case cases[] = {
      {{2001, 1, 31}, &TCustomCalendarEx::NextMonth, {2001, 2, 28}},
      {{2000, 1, 31}, &TCustomCalendarEx::NextMonth, {2000, 2, 29}},
      {{2001, 12, 15}, &TCustomCalendarEx::NextMonth, {2002, 1, 15}},
      {{2001, 3, 31}, &TCustomCalendarEx::PrevMonth, {2001, 2, 28}},
      {{2001, 1, 15}, &TCustomCalendarEx::PrevMonth, {2000, 12, 15}},
      {{4000, 1, 31}, &TCustomCalendarEx::NextMonth, {4000, 2, 28}},
      {{2001, 12, 31}, &TCustomCalendarEx::NextDay, {2002, 1, 1}},
      {{2001, 3, 1}, &TCustomCalendarEx::PrevDay, {2001, 2, 28}},
      {{2001, 12, 28}, &TCustomCalendarEx::NextWeek, {2002, 1, 4}},
      {{2001, 3, 3}, &TCustomCalendarEx::PrevWeek, {2001, 2, 24}},
  };
  for (const Case& c : cases) {
    TMonthlyCalendar cal(nullptr);
    cal.SetDate(c.start.y, static_cast<Byte>(c.start.m), static_cast<Byte>(c.start.d));
    (cal.*c.step)();
    EXPECT_EQ(Selected(&cal), c.expected) << c.start;
  }
}

TEST(CalExBase, SetDateRollsOverAndPassesTheMissingDaysError) {
  struct Case {
    int y, m, d;
    YMD expected;
  };
  // SetDate rolls over instead of rejecting: month 13 of 2001 is 2002-01. February 2001 has 28
  // days, so day 30 is 03-02. Day 0 is the last day of the month before.
  const Case cases[] = {{2001, 13, 1, {2002, 1, 1}}, {2001, 2, 30, {2001, 3, 2}}, {2001, 3, 0, {2001, 2, 28}}};
  TMonthlyCalendar cal(nullptr);
  for (const Case& c : cases) {
    cal.SetDate(c.y, static_cast<Byte>(c.m), static_cast<Byte>(c.d));
    EXPECT_EQ(Selected(&cal), c.expected) << c.y << "-" << c.m << "-" << c.d;
  }

  // 1582-10-05 to 10-14 do not exist in the Julian-to-Gregorian switch. Stepping back a month to
  // 10-10 throws and leaves the selection where it was.
  cal.SetDate(1582, 11, 10);
  EXPECT_THROW(cal.PrevMonth(), EJuliusError);
  EXPECT_EQ(Selected(&cal), (YMD{1582, 11, 10}));
  // A failing SetDate or SetDay raises EJuliusError. The checks after it show the selected day
  // unchanged.
  EXPECT_THROW(cal.SetDate(1582, 10, 10), EJuliusError);
  cal.SetDate(1582, 10, 20);
  EXPECT_THROW(cal.SetDay(10), EJuliusError);
  EXPECT_EQ(Selected(&cal), (YMD{1582, 10, 20}));
}

TEST(CalExBase, EveryListChangeReparsesBothListsAndRenders) {
  Host<TMonthlyCalendar> h(210, 140);
  h.cal->SetDate(2001, 4, 11);
  FillLines(*h.cal->HolidayList(), HolidayLines());
  // HolidayLines() gives 15 rules.
  ASSERT_EQ(h.cal->HolidayRules().size(), 15u);
  // 2001-04-10 (Tuesday, third column of the third week row) has no special day yet.
  const TRect cell = h.cal->CellRect(2, 3);
  EXPECT_EQ(CountColor(h.cal, cell, RGBOf(clGreen)), 0);

  const int renders = h.cal->renders;
  h.cal->SpecialDayList()->Add(SJ("2001,2001,04,10,,,[山田年休]"));
  EXPECT_EQ(h.cal->renders, renders + 1);
  EXPECT_EQ(h.cal->SpecialDayRules().size(), 1u);
  EXPECT_EQ(h.cal->HolidayRules().size(), 15u);
  EXPECT_GT(CountColor(h.cal, cell, RGBOf(clGreen)), 0);  // marked at once

  h.cal->SpecialDayList()->Delete(0);
  EXPECT_EQ(h.cal->SpecialDayRules().size(), 0u);
  EXPECT_EQ(CountColor(h.cal, cell, RGBOf(clGreen)), 0);

  // A copy of a whole list is one batch: one rebuild, one render from the notification and
  // one more from the setter.
  TStringList source;
  FillLines(source, {"4,10,a", "4,12,b", "4,13,c"});
  const int before = h.cal->renders;
  h.cal->SetSpecialDayList(&source);
  // Two renders is the count the comment above gives: one from the list's change notification and
  // one from the setter.
  EXPECT_EQ(h.cal->renders, before + 2);
  EXPECT_EQ(h.cal->SpecialDayRules().size(), 3u);
  source.Add(SJ("4,14,d"));
  EXPECT_EQ(h.cal->SpecialDayList()->Count(), 3);  // a copy, not a link
}

TEST(CalExBase, ALineThatIsNoNumberRaisesAndLeavesNoRender) {
  Host<TWeeklyCalendar> h(100, 70);
  FillLines(*h.cal->HolidayList(), HolidayLines());
  h.cal->SpecialDayList()->Add(SJ("4,10,a"));
  const int renders = h.cal->renders;
  try {
    // The text that is no integer aborts the rebuild with EConvertError. The line stays in the
    // list and no render happens.
    h.cal->SpecialDayList()->Add(SJ("x,10,b"));
    FAIL() << "no error";
  } catch (const EConvertError& e) {
    EXPECT_EQ(U8(e.Message()), "'x' は整数ではありません");
  }
  EXPECT_EQ(h.cal->renders, renders);
  EXPECT_EQ(h.cal->SpecialDayList()->Count(), 2);     // the list keeps its new line
  // Holidays are parsed before special days, so their 15 rules survive a failure in the
  // special-day list.
  EXPECT_EQ(h.cal->HolidayRules().size(), 15u);       // holidays were parsed first
  EXPECT_EQ(h.cal->SpecialDayRules().size(), 1u);     // the failing line gives no rule

  TStringList bad;
  FillLines(bad, {",,1,1,,,a", "q,1,b"});
  // A list whose second line starts with "q" makes SetHolidayList throw, still without a render.
  EXPECT_THROW(h.cal->SetHolidayList(&bad), EConvertError);
  EXPECT_EQ(h.cal->renders, renders);
}

TEST(CalExBase, SynchronizedFontsAllTakeTheAssignedFont) {
  TMonthlyCalendar cal(nullptr);
  TFont f;
  f.SetColor(clLime);
  f.SetHeight(-20);
  // Without Synchronize only the assigned font changes. Saturday keeps its default blue.
  cal.Fonts()->SetFont(cfSunday, &f);
  EXPECT_EQ(cal.Fonts()->Sunday()->Color(), clLime);
  EXPECT_EQ(cal.Fonts()->Saturday()->Color(), clBlue);

  cal.Fonts()->SetSynchronize(true);
  f.SetColor(clAqua);
  // With Synchronize on, assigning one font copies it to all seven, including the -20 height
  // carried over from f.
  cal.Fonts()->SetSunday(&f);
  for (int i = 0; i < TCalExFonts::FontCount; ++i) {
    EXPECT_EQ(cal.Fonts()->GetFont(i)->Color(), clAqua) << i;
    EXPECT_EQ(cal.Fonts()->GetFont(i)->Height(), -20) << i;
  }
}

TEST(CalExBase, FontColourAndSwitchChangesRenderOnlyOnARealChange) {
  Host<TDailyCalendar> h(100, 100);
  int renders = h.cal->renders;
  h.cal->Fonts()->Weekday()->SetColor(clPurple);
  EXPECT_EQ(h.cal->renders, ++renders);
  h.cal->SetColor(clYellow);
  EXPECT_EQ(h.cal->renders, ++renders);
  EXPECT_EQ(Px(h.cal, 0, 0), RGBOf(clYellow));
  // Setting a value the control already has (yellow again, switches already true) must not render.
  h.cal->SetColor(clYellow);
  h.cal->SetAutoEquinox(true);
  h.cal->SetAutoFurikae(true);
  EXPECT_EQ(h.cal->renders, renders);
  h.cal->SetAutoFurikae(false);
  EXPECT_EQ(h.cal->renders, ++renders);
}

TEST(CalExBase, AControlWithoutAWindowDrawsNothing) {
  // The form is never shown, so the calendar gets no window handle.
  std::unique_ptr<TForm, FormFree> form(new TForm(nullptr));
  auto* cal = new Counting<TMonthlyCalendar>(form.get());
  cal->SetParent(form.get());
  cal->SetBounds(0, 0, 200, 150);
  cal->SetShowRokuyo(true);
  cal->SetShowNeighbor(true);
  FillLines(*cal->HolidayList(), HolidayLines());
  cal->SpecialDayList()->Add(SJ("4,10,a"));
  cal->Fonts()->Sunday()->SetColor(clLime);
  cal->SetDate(2001, 4, 11);
  cal->NextMonth();
  cal->Loaded();
  EXPECT_FALSE(cal->HandleAllocated());
  // Renders are still counted and the lists still parsed, but the picture stays empty.
  EXPECT_GT(cal->renders, 0);
  EXPECT_TRUE(cal->Bitmap()->Empty());
  EXPECT_EQ(cal->HolidayRules().size(), 15u);
  cal->Free();
}

TEST(CalExBase, DayKindsNamesAndFontsFollowTheTwoListsAndSwitches) {
  TMonthlyCalendar cal(nullptr);
  FillLines(*cal.HolidayList(), HolidayLines());
  FillLines(*cal.SpecialDayList(), {"2001,2001,4,29,,,[会議]", "2001,2001,9,24,,,\"a b\""});
  // 2001-04-29 is a Sunday, a listed holiday and a special day at once, so the kinds combine.
  EXPECT_EQ(cal.GetDayKind(2001, 4, 29), dkSpecialDay | dkHoliday | dkSunday);
  // The font follows a priority: special day first, then holiday, then Saturday, then weekday.
  // 04-30 is a Monday.
  EXPECT_EQ(cal.GetDayFont(2001, 4, 29), cal.Fonts()->SpecialDay());
  EXPECT_EQ(cal.GetDayFont(2001, 4, 30), cal.Fonts()->Holiday());
  EXPECT_EQ(cal.GetDayFont(2001, 4, 28), cal.Fonts()->Saturday());
  EXPECT_EQ(cal.GetDayFont(2001, 4, 11), cal.Fonts()->Weekday());
  AnsiString names;
  cal.GetDayNames(2001, 4, 29, names);
  // Names are joined with a comma, the special day's text first and the holiday's name after it.
  EXPECT_EQ(U8(names), "[会議],みどりの日");
  cal.GetDayNames(2001, 9, 24, names);
  EXPECT_EQ(U8(names), "\"a b\",振替休日");
  cal.GetDayNames(2001, 4, 11, names);
  EXPECT_EQ(names, "");
  cal.SetAutoFurikae(false);
  // 04-30 is a holiday only as a substitute day, so with AutoFurikae off it has no kind at all.
  EXPECT_EQ(cal.GetDayKind(2001, 4, 30), TDayKinds());
}
