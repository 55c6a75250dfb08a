// The week list and the day sheet: rows and bands as drawn, the hit test, the keys.
#include <gtest/gtest.h>

#include <QKeyEvent>

#include <string>
#include <vector>

#include "calendar/CalEx.h"
#include "tests/calendar/CalExTestSupport.h"

using namespace calex_test;
namespace kt = korinta::test;

namespace {
// The width of Text (UTF-8) drawn in Font.
int TextWidthIn(const TFont* Font, const char* Text) {
  TBitmap b;
  b.SetSize(1, 1);
  b.Canvas()->SetFont(Font);
  return b.Canvas()->TextWidth(Utf8ToSjis(Text));
}
}  // namespace

TEST(CalExWeekly, ShowsTheWeekOfTheSelectedDayWithItsRowInverted) {
  const int W = 300, H = 140;
  Host<TWeeklyCalendar> h(W, H);
  Select(h.cal, 2001, 4, 11);
  EXPECT_EQ(DateOf(h.cal->WeekStartJulianDay()), (YMD{2001, 4, 8}));
  const TColor back = RGBOf(clInfoBk);
  for (int i = 0; i < 7; ++i) {
    const TRect r = h.cal->RowRect(i);
    const TColor corner = Px(h.cal, r.Right - 1, r.Top + (r.Height() / 2));
    EXPECT_EQ(corner, i == 3 ? RGBOf(clBlack) : back) << i;
  }
  // The inverted row holds only its fill and the text in the background colour.
  const TRect sel = h.cal->RowRect(3);
  EXPECT_EQ(ColorsIn(h.cal, sel), (std::set<TColor>{RGBOf(clBlack), back}));

  h.cal->SetFirstDayOfWeek(dowMon);
  EXPECT_EQ(DateOf(h.cal->WeekStartJulianDay()), (YMD{2001, 4, 9}));
  EXPECT_EQ(Px(h.cal, W - 1, h.cal->RowRect(2).Top + 5), RGBOf(clBlack));  // Wednesday is now the third row
}

TEST(CalExWeekly, RowBoundariesAndSeparatorLinesForAHeightOf60) {
  const int W = 300, H = 60;
  Host<TWeeklyCalendar> h(W, H);
  Select(h.cal, 2001, 4, 11);  // row 3 selected
  const int tops[] = {0, 8, 17, 25, 34, 42, 51};
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(h.cal->RowRect(i), Rect(0, tops[i], W, i < 6 ? tops[i + 1] : 60)) << i;
  }
  const TColor border = RGBOf(clInfoText);
  for (int i = 1; i < 7; ++i) {
    // The line below row i - 1 lies on row i's first pixel line; the selected row's fill covers
    // the line above it, its own line below stays.
    const TColor expected = i == 3 ? RGBOf(clBlack) : border;
    EXPECT_EQ(Px(h.cal, W - 1, tops[i]), expected) << i;
    EXPECT_EQ(Px(h.cal, W - 40, tops[i]), expected) << i;
  }
  EXPECT_EQ(Px(h.cal, W - 1, 59), RGBOf(clInfoBk));  // no line under the last row
  h.cal->SetBorderColor(clRed);
  EXPECT_EQ(Px(h.cal, W - 1, 34), RGBOf(clRed));
}

TEST(CalExWeekly, APressSelectsTheRowUnderItAndSeparatorPixelsCountUpwards) {
  const int W = 300, H = 60;
  Host<TWeeklyCalendar> h(W, H, /*Show=*/true);
  Select(h.cal, 2001, 4, 11);
  const int start = JD(2001, 4, 8);
  DayChanges changes;
  changes.Attach(h.cal);
  struct Case {
    int y, row;
  };
  const Case cases[] = {{0, 0}, {7, 0}, {8, 0}, {9, 1}, {17, 1}, {18, 2}, {25, 2}, {26, 3}, {51, 5}, {52, 6}, {59, 6}};
  for (const Case& c : cases) {
    kt::Click(h.cal, (c.y * 37) % W, c.y);
    EXPECT_EQ(h.cal->JuliusDay(), start + c.row) << "y " << c.y;
    EXPECT_EQ(h.cal->WeekStartJulianDay(), start);  // the rows stay in place
  }
  // A press on the current day fires nothing; every other press fired once.
  const size_t fired = changes.seen.size();
  kt::Click(h.cal, 5, 59);
  EXPECT_EQ(changes.seen.size(), fired);
}

TEST(CalExWeekly, KeysMoveByADayOrAWeekAndAHandlerCanStopThem) {
  struct Case {
    YMD start;
    int key;
    YMD expected;
  };
  const Case cases[] = {
      {{2001, 4, 11}, Qt::Key_Up, {2001, 4, 10}},      {{2001, 4, 11}, Qt::Key_Down, {2001, 4, 12}},
      {{2001, 4, 11}, Qt::Key_PageUp, {2001, 4, 4}},   {{2001, 4, 11}, Qt::Key_PageDown, {2001, 4, 18}},
      {{2001, 4, 11}, Qt::Key_Left, {2001, 4, 11}},    {{2001, 4, 11}, Qt::Key_Right, {2001, 4, 11}},
      {{2001, 4, 14}, Qt::Key_Down, {2001, 4, 15}},
  };
  Host<TWeeklyCalendar> h(200, 70);
  for (const Case& c : cases) {
    Select(h.cal, c.start.y, c.start.m, c.start.d);
    kt::PressKey(h.cal, c.key);
    EXPECT_EQ(Selected(h.cal), c.expected) << c.start << " key " << c.key;
  }
  // Down on the bottom row moved to the next week, the new day in the top row.
  EXPECT_EQ(h.cal->WeekStartJulianDay(), JD(2001, 4, 15));

  h.cal->OnKeyDown = [](TObject*, Word& Key, TShiftState) { Key = 0; };
  Select(h.cal, 2001, 4, 11);
  for (int key : {Qt::Key_Up, Qt::Key_Down, Qt::Key_PageUp, Qt::Key_PageDown}) {
    kt::PressKey(h.cal, key);
    EXPECT_EQ(Selected(h.cal), (YMD{2001, 4, 11})) << key;
  }
}

TEST(CalExWeekly, RowTextIsDateWeekdayAndNamesFromTheLeftEdge) {
  const int W = 400, H = 140;
  Host<TWeeklyCalendar> h(W, H);
  FillLines(*h.cal->HolidayList(), HolidayLines());
  FillLines(*h.cal->SpecialDayList(), {"2001,2001,4,25,,,\"a b\""});
  Select(h.cal, 2001, 4, 24);
  struct Case {
    int row;
    TColor ink;
    const TFont* font;
    const char* text;
  };
  const Case cases[] = {
      {0, RGBOf(clRed), h.cal->Fonts()->Sunday(), "4/22(日)"},
      {3, RGBOf(clGreen), h.cal->Fonts()->SpecialDay(), "4/25(水) \"a b\""},
      {6, RGBOf(clBlue), h.cal->Fonts()->Saturday(), "4/28(土)"},
  };
  for (const Case& c : cases) {
    const TRect ink = InkBox(h.cal, h.cal->RowRect(c.row), c.ink);
    ASSERT_FALSE(ink.IsEmpty()) << c.row;
    EXPECT_LE(ink.Left, 2) << c.row;
    EXPECT_NEAR(ink.Right, TextWidthIn(c.font, c.text), 2) << c.row;
  }
  // The next week holds the holiday with its name: 4/29(日) みどりの日 and the substitute day.
  Select(h.cal, 2001, 4, 30);
  TRect ink = InkBox(h.cal, h.cal->RowRect(0), RGBOf(clRed));
  EXPECT_NEAR(ink.Right, TextWidthIn(h.cal->Fonts()->Holiday(), "4/29(日) みどりの日"), 2);
  ink = InkBox(h.cal, h.cal->RowRect(1), RGBOf(clRed));  // the selected row: a red bar
  EXPECT_EQ(ink, h.cal->RowRect(1));
}

TEST(CalExWeekly, RowsOfManyNamesShowWhatAWiderListShowsThere) {
  const int W = 260, H = 140;
  Host<TWeeklyCalendar> narrow(W, H), wide(4000, H);
  std::vector<std::string> lines;
  const char* names[] = {"[山田年休]", "[Tanaka午前出張]", "[ＷＡＴＡＮＡＢＥ会議]", "[AVAWAToffi外出]"};
  for (int day = 22; day <= 28; ++day)
    for (int i = 0; i < 8 * (day - 20); ++i) lines.push_back("2001,2001,04," + std::to_string(day) + ",,," + names[i % 4]);
  std::vector<const char*> text;
  for (const std::string& l : lines) text.push_back(l.c_str());
  for (Counting<TWeeklyCalendar>* cal : {narrow.cal, wide.cal}) {
    FillLines(*cal->HolidayList(), HolidayLines());
    FillLines(*cal->SpecialDayList(), text);
  }
  for (int day : {24, 28}) {
    Select(narrow.cal, 2001, 4, day);
    Select(wide.cal, 2001, 4, day);
    ASSERT_GT(InkBox(wide.cal, wide.cal->RowRect(3), RGBOf(clGreen)).Right, 2 * W) << day;
    EXPECT_TRUE(narrow.cal->Bitmap()->ToImage() == wide.cal->Bitmap()->ToImage().copy(0, 0, W, H)) << day;
  }
}

TEST(CalExDaily, BandsForAHeightOf100) {
  const int W = 240, H = 100;
  Host<TDailyCalendar> h(W, H);
  FillLines(*h.cal->HolidayList(), HolidayLines());
  Select(h.cal, 2001, 4, 29);
  const TColor black = RGBOf(clBlack);
  // YMD line and names in the weekday font, the number in the holiday font.
  const TRect date = InkBox(h.cal, Rect(0, 0, W, 50), black);
  const TRect names = InkBox(h.cal, Rect(0, 50, W, H), black);
  const TRect number = InkBox(h.cal, Rect(0, 0, W, H), RGBOf(clRed));
  ASSERT_FALSE(date.IsEmpty());
  ASSERT_FALSE(names.IsEmpty());
  ASSERT_FALSE(number.IsEmpty());
  EXPECT_TRUE(Inside(date, Rect(0, 2, W, 15))) << date.Top << " " << date.Bottom;
  EXPECT_TRUE(Inside(names, Rect(0, 85, W, 98))) << names.Top << " " << names.Bottom;
  EXPECT_TRUE(Inside(number, Rect(0, 10, W, 90))) << number.Top << " " << number.Bottom;
  EXPECT_GT(number.Height(), 35);  // a 70-pixel font
  // Each line is centred.
  for (const TRect& r : {date, names, number}) EXPECT_LE(std::abs(r.Left + r.Right - W), 4);
  TFont lineFont;
  lineFont.Assign(*h.cal->Fonts()->Weekday());
  lineFont.SetHeight(13);
  EXPECT_NEAR(date.Width(), TextWidthIn(&lineFont, "2001年4月29日 (日)"), 4);

  // The substitute holiday has its name; a plain Saturday none.
  Select(h.cal, 2001, 4, 30);
  EXPECT_GT(CountColor(h.cal, Rect(0, 80, W, H), black), 0);
  Select(h.cal, 2001, 4, 28);
  EXPECT_EQ(CountColor(h.cal, Rect(0, 20, W, H), black), 0);
  EXPECT_GT(CountColor(h.cal, Rect(0, 10, W, 90), RGBOf(clBlue)), 0);
}

TEST(CalExDaily, ADateLineWiderThanTheControlRunsPastBothEdges) {
  const int W = 60, H = 200;
  Host<TDailyCalendar> h(W, H);
  Select(h.cal, 2001, 4, 11);
  const TRect date = InkBox(h.cal, Rect(0, 0, W, H / 10), RGBOf(clBlack));
  EXPECT_LE(date.Left, 3);
  EXPECT_GE(date.Right, W - 3);
}

TEST(CalExDaily, OnlyUpAndDownMoveTheDay) {
  struct Case {
    YMD start;
    int key;
    YMD expected;
  };
  const Case cases[] = {
      {{2001, 1, 1}, Qt::Key_Up, {2000, 12, 31}},   {{2000, 12, 31}, Qt::Key_Down, {2001, 1, 1}},
      {{2001, 4, 11}, Qt::Key_PageUp, {2001, 4, 11}}, {{2001, 4, 11}, Qt::Key_PageDown, {2001, 4, 11}},
      {{2001, 4, 11}, Qt::Key_Left, {2001, 4, 11}},   {{2001, 4, 11}, Qt::Key_Right, {2001, 4, 11}},
  };
  Host<TDailyCalendar> h(200, 100, /*Show=*/true);
  for (const Case& c : cases) {
    Select(h.cal, c.start.y, c.start.m, c.start.d);
    kt::PressKey(h.cal, c.key);
    EXPECT_EQ(Selected(h.cal), c.expected) << c.start << " key " << c.key;
  }
  kt::Click(h.cal, 100, 90);
  EXPECT_EQ(Selected(h.cal), (YMD{2001, 4, 11}));

  h.cal->OnKeyDown = [](TObject*, Word& Key, TShiftState) { Key = 0; };
  kt::PressKey(h.cal, Qt::Key_Down);
  EXPECT_EQ(Selected(h.cal), (YMD{2001, 4, 11}));
}
