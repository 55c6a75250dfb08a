// The month grid: its layout, its cells as drawn, the hit test, the mouse and the keys.
#include <gtest/gtest.h>

#include <QKeyEvent>

#include "calendar/CalEx.h"
#include "tests/calendar/CalExTestSupport.h"

using namespace calex_test;
namespace kt = korinta::test;

namespace {
// Each edge is rounded down by integer division. With W = 209, column 0 spans 0 to 29, because
// 209/7 = 29.86 and 418/7 = 59.7 gives 59 as the next edge.
TRect ExactCell(int W, int H, int N, int Col, int Row) {
  return Rect(W * Col / 7, H * Row / N, W * (Col + 1) / 7, H * (Row + 1) / N);
}

// The width of the pixels that Text (UTF-8) inks in Font.
int InkWidthOf(const TFont* Font, const char* Text) {
  // White text is drawn on black at (10, 10), and the span of white columns is measured. A text
  // that inks nothing gives right - left = -200.
  TBitmap b;
  b.SetSize(200, 60);
  TCanvas* c = b.Canvas();
  c->Brush()->SetColor(clBlack);
  c->FillRect(Rect(0, 0, 200, 60));
  c->SetFont(Font);
  c->Font()->SetColor(clWhite);
  c->Brush()->SetStyle(bsClear);
  c->TextOut(10, 10, SJ(Text));
  int left = 200, right = 0;
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 200; ++x)
      if (b.PixelColor(x, y) == clWhite) {
        left = std::min(left, x);
        right = std::max(right, x + 1);
      }
  return right - left;
}
}  // namespace

TEST(CalExMonthly, RowCountAndFirstCellFollowTheMonthAndTheFlags) {
  struct Case {
    YMD day;
    bool firstRowFirstDay, lastRowLastDay, autoResize;
    TDayOfWeek first;
    YMD firstCell;
    int rows;
  };
  // February 2009 starts on a Sunday and has 28 days. By default one leading and one trailing week
  // are shown: first cell 01-25, header plus 6 weeks = 7 rows. Each flag drops one of those weeks.
  // December 2001 fills 6 weeks by itself, so the flags change nothing there. Without AutoResize
  // the row count stays 7.
  const Case cases[] = {
      {{2009, 2, 10}, false, false, true, dowSun, {2009, 1, 25}, 7},
      {{2009, 2, 10}, true, true, true, dowSun, {2009, 2, 1}, 5},
      {{2009, 2, 10}, false, true, true, dowSun, {2009, 1, 25}, 6},
      {{2009, 2, 10}, true, false, true, dowSun, {2009, 2, 1}, 6},
      {{2001, 12, 5}, false, false, true, dowSun, {2001, 11, 25}, 7},
      {{2001, 12, 5}, true, false, true, dowSun, {2001, 11, 25}, 7},
      {{2001, 12, 5}, false, true, true, dowSun, {2001, 11, 25}, 7},
      {{2001, 12, 5}, true, true, true, dowSun, {2001, 11, 25}, 7},
      {{2009, 2, 10}, true, true, false, dowSun, {2009, 2, 1}, 7},
      {{2009, 2, 10}, false, true, false, dowSun, {2009, 1, 25}, 7},
      {{2001, 4, 11}, false, false, false, dowSun, {2001, 3, 25}, 7},
      {{2009, 2, 10}, false, false, true, dowMon, {2009, 1, 26}, 6},
      {{2001, 4, 11}, false, false, true, dowMon, {2001, 3, 26}, 7},
  };
  for (const Case& c : cases) {
    TMonthlyCalendar cal(nullptr);
    Select(&cal, c.day.y, c.day.m, c.day.d);
    cal.SetFirstRowFirstDay(c.firstRowFirstDay);
    cal.SetLastRowLastDay(c.lastRowLastDay);
    cal.SetAutoResize(c.autoResize);
    cal.SetFirstDayOfWeek(c.first);
    EXPECT_EQ(DateOf(cal.FirstCellJulianDay()), c.firstCell) << c.day << " " << c.firstRowFirstDay << c.lastRowLastDay;
    EXPECT_EQ(cal.RowCount(), c.rows) << c.day << " " << c.firstRowFirstDay << c.lastRowLastDay;
    // The weekday number returned for the first cell is the TDayOfWeek value plus 1.
    EXPECT_EQ(JulianWeekday(cal.FirstCellJulianDay()), c.first + 1);
  }
  // With only LastRowLastDay the grid of February 2009 ends on its last day.
  TMonthlyCalendar cal(nullptr);
  Select(&cal, 2009, 2, 10);
  cal.SetLastRowLastDay(true);
  // With 6 rows, the last cell is 01-25 + 5*7 - 1 = 01-25 + 34 days = 02-28.
  EXPECT_EQ(DateOf(cal.FirstCellJulianDay() + (cal.RowCount() - 1) * 7 - 1), (YMD{2009, 2, 28}));
}

TEST(CalExMonthly, HeaderShowsTheLocaleWeekdayNamesCentred) {
  const char* names[] = {"日", "月", "火", "水", "木", "金", "土"};
  Host<TMonthlyCalendar> h(280, 140);
  Select(h.cal, 2001, 4, 11);
  for (TDayOfWeek first : {dowSun, dowMon}) {
    h.cal->SetFirstDayOfWeek(first);
    for (int j = 0; j < 7; ++j) {
      const TRect cell = h.cal->CellRect(j, 0);
      const TRect ink = InkBox(h.cal, cell, RGBOf(clWhite));
      ASSERT_FALSE(ink.IsEmpty()) << j;
      // Header j shows the name at index (first + j) % 7, in the day-of-week font.
      EXPECT_EQ(ink.Width(), InkWidthOf(h.cal->Fonts()->DayOfWeek(), names[(first + j) % 7])) << j;
      // Sums of the two edges are compared, so 4 allows a centre offset of 2 pixels, and 6 on the
      // vertical allows 3.
      EXPECT_LE(std::abs((ink.Left + ink.Right) - (cell.Left + cell.Right)), 4) << j;
      EXPECT_LE(std::abs((ink.Top + ink.Bottom) - (cell.Top + cell.Bottom)), 6) << j;
    }
  }
}

TEST(CalExMonthly, CellsTileTheClientAreaAndAreDrawnAsTheirKindSays) {
  const int W = 209, H = 143;
  Host<TMonthlyCalendar> h(W, H);
  Select(h.cal, 2009, 2, 10);
  const int N = h.cal->RowCount();
  ASSERT_EQ(N, 7);
  for (int i = 0; i < N; ++i)
    for (int j = 0; j < 7; ++j) ASSERT_EQ(h.cal->CellRect(j, i), ExactCell(W, H, N, j, i)) << j << "," << i;

  const TColor window = RGBOf(clWindow);
  auto corners = [&](const TRect& r) {
    return std::set<TColor>{Px(h.cal, r.Left, r.Top), Px(h.cal, r.Right - 1, r.Top), Px(h.cal, r.Left, r.Bottom - 1),
                            Px(h.cal, r.Right - 1, r.Bottom - 1)};
  };
  for (int j = 0; j < 7; ++j) {
    const TRect r = h.cal->CellRect(j, 0);
    EXPECT_EQ(corners(r), std::set<TColor>{RGBOf(clNavy)}) << j;
    EXPECT_GT(CountColor(h.cal, r, RGBOf(clWhite)), 0) << j;  // the weekday name
  }
  // 2009-02-10, the selected Tuesday: a cell of the weekday font's colour with the number in the
  // background colour.
  const TRect sel = h.cal->CellRect(2, 3);
  EXPECT_EQ(corners(sel), std::set<TColor>{RGBOf(clBlack)});
  EXPECT_EQ(ColorsIn(h.cal, sel), (std::set<TColor>{RGBOf(clBlack), window}));
  // An ordinary Sunday of the month (2009-02-15) and a Saturday (2009-02-14).
  EXPECT_EQ(ColorsIn(h.cal, h.cal->CellRect(0, 4)), (std::set<TColor>{window, RGBOf(clRed)}));
  EXPECT_EQ(ColorsIn(h.cal, h.cal->CellRect(6, 3)), (std::set<TColor>{window, RGBOf(clBlue)}));
  // Neighbour days stay empty without ShowNeighbor.
  EXPECT_EQ(ColorsIn(h.cal, h.cal->CellRect(0, 1)), std::set<TColor>{window});
  // Row 6 is 03-01 to 03-07.
  EXPECT_EQ(ColorsIn(h.cal, h.cal->CellRect(6, 6)), std::set<TColor>{window});

  // The header of a grid that starts on Monday.
  h.cal->SetFirstDayOfWeek(dowMon);
  EXPECT_EQ(DateOf(h.cal->FirstCellJulianDay()), (YMD{2009, 1, 26}));
}

TEST(CalExMonthly, SelectedSundayIsFilledInTheSundayColour) {
  Host<TMonthlyCalendar> h(210, 140);
  Select(h.cal, 2009, 2, 15);
  // 2009-02-15 is column 0 of row 4.
  const TRect sel = h.cal->CellRect(0, 4);
  EXPECT_EQ(ColorsIn(h.cal, sel), (std::set<TColor>{RGBOf(clRed), RGBOf(clWindow)}));
  EXPECT_EQ(Px(h.cal, sel.Left, sel.Top), RGBOf(clRed));
}

TEST(CalExMonthly, NeighbourDaysAreDrawnInTheirColourOrTheNeighbourColour) {
  Host<TMonthlyCalendar> h(210, 140);
  Select(h.cal, 2009, 2, 10);
  h.cal->SetShowNeighbor(true);
  const TColor window = RGBOf(clWindow);
  struct Case {
    int col, row;
    TColor ink;
  };
  // Colours are OR-ed in the TColor byte order. clRed 0x0000FF with clSilver 0xC0C0C0 gives
  // 0xC0C0FF.
  const Case cases[] = {
      {0, 1, static_cast<TColor>(0xC0C0FF)},  // 2009-01-25, Sunday: clRed OR clSilver
      {1, 1, static_cast<TColor>(0xC0C0C0)},  // 2009-01-26: clBlack OR clSilver
      {6, 1, static_cast<TColor>(0xFFC0C0)},  // 2009-01-31, Saturday: clBlue OR clSilver
      {3, 6, static_cast<TColor>(0xC0C0C0)},  // 2009-03-04
  };
  for (const Case& c : cases)
    EXPECT_EQ(ColorsIn(h.cal, h.cal->CellRect(c.col, c.row)), (std::set<TColor>{window, c.ink})) << c.col << "," << c.row;

  h.cal->SetNeighborColor(static_cast<TColor>(0x000080));
  // clBlue 0xFF0000 OR 0x000080 gives 0xFF0080.
  EXPECT_EQ(ColorsIn(h.cal, h.cal->CellRect(6, 1)), (std::set<TColor>{window, static_cast<TColor>(0xFF0080)}));
}

TEST(CalExMonthly, RokuyoStripUnderTheNumber) {
  const int W = 210, H = 280;
  Host<TMonthlyCalendar> h(W, H);
  Select(h.cal, 2001, 4, 11);
  h.cal->Fonts()->Rokuyo()->SetColor(clLime);
  h.cal->SetShowNeighbor(true);
  h.cal->SetShowRokuyo(true);
  // The strip is as tall as the rokuyo font's absolute height, 13 pixels at the default size 10.
  const int strip = std::abs(h.cal->Fonts()->Rokuyo()->Height());
  ASSERT_EQ(strip, 13);
  const TColor window = RGBOf(clWindow);

  // 2001-04-12, an ordinary Thursday: the number above the strip, the name in the strip.
  TRect cell = h.cal->CellRect(4, 3);
  TRect upper = cell;
  upper.Bottom -= strip;
  TRect lower = cell;
  lower.Top = cell.Bottom - strip;
  EXPECT_TRUE(Inside(InkBox(h.cal, cell, RGBOf(clBlack)), upper));
  EXPECT_FALSE(InkBox(h.cal, cell, RGBOf(clBlack)).IsEmpty());
  EXPECT_TRUE(Inside(InkBox(h.cal, cell, RGBOf(clLime)), lower));
  EXPECT_FALSE(InkBox(h.cal, cell, RGBOf(clLime)).IsEmpty());

  // The selected day: the whole cell in the selection colour, number and name in Color.
  cell = h.cal->CellRect(3, 3);
  EXPECT_EQ(ColorsIn(h.cal, cell), (std::set<TColor>{RGBOf(clBlack), window}));
  EXPECT_EQ(Px(h.cal, cell.Left, cell.Bottom - 1), RGBOf(clBlack));
  lower = cell;
  lower.Top = cell.Bottom - strip;
  EXPECT_GT(CountColor(h.cal, lower, window), 0);

  // A neighbour day (2001-03-25): the rokuyo name OR-ed with the neighbour colour too.
  cell = h.cal->CellRect(0, 1);
  // clLime 0x00FF00 OR clSilver gives 0xC0FFC0.
  EXPECT_GT(CountColor(h.cal, cell, static_cast<TColor>(0xC0FFC0)), 0);
  EXPECT_EQ(CountColor(h.cal, cell, RGBOf(clLime)), 0);

  // Before the old-calendar table there is no rokuyo: the number is centred in the whole cell.
  ASSERT_EQ(RokuyoOf(JD(1989, 12, 2)), 0);
  Select(h.cal, 1989, 11, 1);
  const int rows = h.cal->RowCount();
  for (int i = 1; i < rows; ++i)
    for (int j = 0; j < 7; ++j) ASSERT_EQ(CountColor(h.cal, h.cal->CellRect(j, i), RGBOf(clLime)), 0);
  // 1989-11-07, a Tuesday in the second week row.
  cell = h.cal->CellRect(2, 2);
  const TRect ink = InkBox(h.cal, cell, RGBOf(clBlack));
  ASSERT_FALSE(ink.IsEmpty());
  EXPECT_LE(std::abs((ink.Top + ink.Bottom) - (cell.Top + cell.Bottom)), 6);
}

TEST(CalExMonthly, HitTestMapsEveryPointToTheCellDrawnUnderIt) {
  // Widths 5 and 7 leave columns of zero or one pixel. With W = 5 the column edges are
  // 0,0,1,2,2,3,4,5. The hit test must still pick a column whose cell contains the point.
  for (int W : {209, 5, 7}) {
    const int H = 143;
    Host<TMonthlyCalendar> h(W, H);
    Select(h.cal, 2009, 2, 10);
    const int N = h.cal->RowCount();
    // Points up to 2 pixels outside the client area must be clamped into columns 0 to 6 and rows 0
    // to N-1.
    for (int x = -2; x < W + 2; ++x) {
      int col, row;
      h.cal->CellFromPoint(x, 0, col, row);
      ASSERT_GE(col, 0);
      ASSERT_LE(col, 6);
      if (x >= 0 && x < W) {
        ASSERT_TRUE(h.cal->CellRect(col, row).Contains(Point(x, 0))) << W << ": " << x;
      }
    }
    for (int y = -2; y < H + 2; ++y) {
      int col, row;
      h.cal->CellFromPoint(0, y, col, row);
      ASSERT_GE(row, 0);
      ASSERT_LE(row, N - 1);
      if (y >= 0 && y < H) {
        ASSERT_TRUE(h.cal->CellRect(col, row).Contains(Point(0, y))) << y;
      }
    }
    int col, row;
    h.cal->CellFromPoint(W - 1, H - 1, col, row);
    EXPECT_EQ(col, 6);
    EXPECT_EQ(row, N - 1);
  }
}

TEST(CalExMonthly, PressesOnTheLastPixelsSelectTheDayDrawnThere) {
  const int W = 209, H = 143;
  Host<TMonthlyCalendar> h(W, H, /*Show=*/true);
  Select(h.cal, 2009, 2, 10);
  // With both flags the grid is 02-01 to 02-28 in 4 weeks, plus the header.
  h.cal->SetFirstRowFirstDay(true);
  h.cal->SetLastRowLastDay(true);
  ASSERT_EQ(h.cal->RowCount(), 5);
  DayChanges changes;
  changes.Attach(h.cal);
  // Row 2 is 02-08 to 02-14.
  const TRect second = h.cal->CellRect(6, 2);  // 2009-02-14
  kt::MouseDown(h.cal, W - 1, second.Top);
  kt::MouseUp(h.cal, W - 1, second.Top);
  EXPECT_EQ(Selected(h.cal), (YMD{2009, 2, 14}));
  kt::MouseDown(h.cal, 0, H - 1);
  kt::MouseUp(h.cal, 0, H - 1);
  EXPECT_EQ(Selected(h.cal), (YMD{2009, 2, 22}));
  // A right press selects a day too.
  kt::Click(h.cal, W - 1, H - 1, Qt::RightButton);
  EXPECT_EQ(Selected(h.cal), (YMD{2009, 2, 28}));
  EXPECT_EQ(changes.seen, (std::vector<YMD>{{2009, 2, 14}, {2009, 2, 22}, {2009, 2, 28}}));
}

// The sunken edge around the grid is not the client area: a press there selects nothing.
TEST(CalExMonthly, PressesOnTheSunkenEdgeSelectNothing) {
  const int W = 209, H = 143;
  Host<TMonthlyCalendar> h(W, H, /*Show=*/true);
  Select(h.cal, 2009, 2, 10);
  DayChanges changes;
  changes.Attach(h.cal);
  const int mid = H / 2;
  // These points lie just outside the client area on each side. Both buttons are tried at each of
  // them.
  for (TPoint p : {Point(-2, mid), Point(-1, mid), Point(W, mid), Point(W + 1, mid), Point(W / 2, -1), Point(W / 2, H + 1)}) {
    kt::Click(h.cal, p.X, p.Y);
    kt::Click(h.cal, p.X, p.Y, Qt::RightButton);
  }
  EXPECT_EQ(Selected(h.cal), (YMD{2009, 2, 10}));
  EXPECT_TRUE(changes.seen.empty());
}

TEST(CalExMonthly, NeighbourDaysAndTheHeaderTakeAPressOnlyWithNeighborJump) {
  Host<TMonthlyCalendar> h(210, 140, /*Show=*/true);
  Select(h.cal, 2009, 2, 10);
  DayChanges changes;
  changes.Attach(h.cal);
  int mouseDowns = 0;
  h.cal->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { ++mouseDowns; };
  const TRect jan25 = h.cal->CellRect(0, 1);
  const TRect header = h.cal->CellRect(3, 0);

  kt::Click(h.cal, jan25.Left + 3, jan25.Top + 3);
  kt::Click(h.cal, header.Left + 3, header.Top + 3);
  EXPECT_EQ(Selected(h.cal), (YMD{2009, 2, 10}));
  EXPECT_TRUE(changes.seen.empty());
  // The press still reaches OnMouseDown even though it selects nothing.
  EXPECT_EQ(mouseDowns, 2);

  // The cell is empty (ShowNeighbor is off) and still selects its day.
  h.cal->SetNeighborJump(true);
  kt::Click(h.cal, jan25.Left + 3, jan25.Top + 3);
  EXPECT_EQ(Selected(h.cal), (YMD{2009, 1, 25}));
  EXPECT_EQ(changes.seen, (std::vector<YMD>{{2009, 1, 25}}));
  // 2009-01-01 is a Thursday, so January's first cell is 2008-12-28.
  EXPECT_EQ(DateOf(h.cal->FirstCellJulianDay()), (YMD{2008, 12, 28}));  // the grid moved to January
}

TEST(CalExMonthly, KeysMoveByADayAWeekOrAMonth) {
  struct Case {
    YMD start;
    int key;
    YMD expected;
  };
  // Arrows step 1 day or 7 days. Page keys step a month, clamping the day as NextMonth does. Home
  // leaves the selection as it is.
  const Case cases[] = {
      {{2001, 4, 11}, Qt::Key_Right, {2001, 4, 12}}, {{2001, 4, 11}, Qt::Key_Left, {2001, 4, 10}},
      {{2001, 4, 11}, Qt::Key_Up, {2001, 4, 4}},     {{2001, 4, 11}, Qt::Key_Down, {2001, 4, 18}},
      {{2001, 4, 11}, Qt::Key_PageUp, {2001, 3, 11}}, {{2001, 4, 11}, Qt::Key_PageDown, {2001, 5, 11}},
      {{2000, 1, 31}, Qt::Key_PageDown, {2000, 2, 29}}, {{2001, 3, 31}, Qt::Key_PageUp, {2001, 2, 28}},
      {{2001, 4, 3}, Qt::Key_Up, {2001, 3, 27}},     {{2001, 4, 11}, Qt::Key_Home, {2001, 4, 11}},
  };
  Host<TMonthlyCalendar> h(210, 140);
  for (const Case& c : cases) {
    Select(h.cal, c.start.y, c.start.m, c.start.d);
    kt::PressKey(h.cal, c.key);
    EXPECT_EQ(Selected(h.cal), c.expected) << c.start << " key " << c.key;
    // The grid follows the month: up from 2001-04-03 shows March.
    if (c.start == YMD{2001, 4, 3}) {
      // March 2001 starts on a Thursday, so its grid begins on 02-25.
      EXPECT_EQ(DateOf(h.cal->FirstCellJulianDay()), (YMD{2001, 2, 25}));
    }
  }
  // The shift state is not looked at.
  Select(h.cal, 2001, 4, 11);
  kt::PressKey(h.cal, Qt::Key_Right, QString(), Qt::ShiftModifier);
  EXPECT_EQ(Selected(h.cal), (YMD{2001, 4, 12}));
}

TEST(CalExMonthly, OnKeyDownSeesTheMoveDoneAndCannotUndoIt) {
  Host<TMonthlyCalendar> h(210, 140);
  Select(h.cal, 2001, 4, 11);
  std::vector<YMD> atHandler;
  // The handler runs after the move. Clearing Key leaves the new day in place.
  h.cal->OnKeyDown = [&](TObject*, Word& Key, TShiftState) {
    atHandler.push_back(Selected(h.cal));
    Key = 0;
  };
  kt::PressKey(h.cal, Qt::Key_Down);
  EXPECT_EQ(atHandler, (std::vector<YMD>{{2001, 4, 18}}));
  EXPECT_EQ(Selected(h.cal), (YMD{2001, 4, 18}));
}
