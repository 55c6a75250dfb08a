// The three controls read from a stored form description as the client's main window keeps
// them, their published tables, and pictures of them at the main window's sizes.
#include <gtest/gtest.h>

#include <QImage>

#include <string>
#include <vector>

#include "calendar/CalEx.h"
#include "platform/forms/Streaming.h"
#include "tests/calendar/CalExTestSupport.h"

using namespace calex_test;

namespace {

// Sizes inside the main window (client area 640 x 423): below the 23-pixel title strip the
// body panel has a one-pixel bevel (638 x 398 inside); the toolbar dock takes 24 pixels at its
// top (22-pixel buttons between the dock's two edge lines) and the status bar 19 at its
// bottom; the weekly panel is 145 high above the status bar; the monthly column is
// 640 div 3 = 213 wide and the clock column 640 div 6 = 106; the monthly and daily controls
// sit below 17-pixel caption strips.
constexpr int kDock = 24;
// The height left in the body panel between the toolbar dock, the status bar and the weekly panel,
// 398 - 24 - 19 - 145 = 210; the monthly and daily controls share it, and each loses 17 to its
// caption strip, giving 193.
constexpr int kMiddle = 398 - kDock - 19 - 145;  // 210
constexpr int kMonthlyW = 213, kMonthlyH = kMiddle - 17;     // 213 x 193
constexpr int kWeeklyW = 638, kWeeklyH = 145;                 // 638 x 145
// The daily control fills what the monthly and clock columns leave of the 638-pixel inside width,
// 638 - 213 - 106 = 319, and its Left of 213 in the description equals the monthly width, so it
// starts where that column ends.
constexpr int kDailyW = 638 - 213 - 106, kDailyH = kMiddle - 17;  // 319 x 193

// Emits the five property lines of one sub-font of Fonts, indented four spaces so they sit inside
// an object block; only the sub-font name, colour and height vary.
std::string FontLines(const char* Font, const char* Color, int Height) {
  std::string s;
  s += std::string("    Fonts.") + Font + ".Charset = SHIFTJIS_CHARSET\n";
  s += std::string("    Fonts.") + Font + ".Color = " + Color + "\n";
  s += std::string("    Fonts.") + Font + ".Height = " + std::to_string(Height) + "\n";
  s += std::string("    Fonts.") + Font + ".Name = 'ＭＳ Ｐゴシック'\n";
  s += std::string("    Fonts.") + Font + ".Style = []\n";
  return s;
}

// Weekday gets its own height and Rokuyo its own, while the other five sub-fonts share Others; the
// monthly call AllFonts(-12, -13, -13) therefore gives Weekday -12 and Saturday -13, which the
// first test checks.
std::string AllFonts(int Weekday, int Others, int Rokuyo) {
  return FontLines("Weekday", "clBlack", Weekday) + FontLines("Saturday", "clBlue", Others) +
         FontLines("Sunday", "clRed", Others) + FontLines("DayOfWeek", "clWhite", Others) +
         FontLines("Holiday", "clRed", Others) + FontLines("SpecialDay", "clGreen", Others) +
         FontLines("Rokuyo", "clBlack", Rokuyo) + "    Fonts.Synchronize = False\n";
}

// Each holiday line becomes one single-quoted item of the list, in the order HolidayLines gives
// them; the first test expects 15 items and 15 parsed rules.
std::string HolidayStrings() {
  std::string s = "    HolidayList.Strings = (\n";
  for (const char* l : HolidayLines()) s += std::string("      '") + l + "'\n";
  return s + "    )\n";
}

std::string Description() {
  // One Julian day is computed here and given to all three controls, so they all start on
  // 2001-04-11.
  const std::string day = std::to_string(JD(2001, 4, 11));
  // In the monthly block JuliusDay comes before OnDayChange, so setting the stored day runs no
  // handler. The weekly block has no HolidayList, and the daily block sets no AutoEquinox, so that
  // property keeps its default.
  return "object CalendarForm: TCalendarForm\n"
         "  ClientWidth = 640\n"
         "  ClientHeight = 423\n"
         "  object MonthlyCalendar1: TMonthlyCalendar\n"
         "    Left = 0\n    Top = 17\n    Width = " + std::to_string(kMonthlyW) +
         "\n    Height = " + std::to_string(kMonthlyH) + "\n"
         "    JuliusDay = " + day + "\n"
         "    FirstDayOfWeek = dowSun\n"
         "    ShowNeighbor = True\n"
         "    NeighborColor = clSilver\n"
         "    NeighborJump = True\n"
         "    AutoResize = True\n"
         "    FirstRowFirstDay = False\n"
         "    LastRowLastDay = False\n"
         "    DayOfWeekBkColor = clNavy\n"
         "    ShowRokuyo = True\n" +
         AllFonts(-12, -13, -13) + HolidayStrings() +
         "    Color = clWindow\n"
         "    TabOrder = 0\n"
         "    OnDayChange = MonthlyCalendar1DayChange\n"
         "  end\n"
         "  object WeeklyCalendar1: TWeeklyCalendar\n"
         "    Left = 0\n    Top = 220\n    Width = " + std::to_string(kWeeklyW) +
         "\n    Height = " + std::to_string(kWeeklyH) + "\n"
         "    JuliusDay = " + day + "\n"
         "    FirstDayOfWeek = dowSun\n"
         "    BorderColor = clInfoText\n" +
         AllFonts(-12, -12, -13) +
         "    Color = clInfoBk\n"
         "    TabOrder = 1\n"
         "  end\n"
         "  object DailyCalendar1: TDailyCalendar\n"
         "    Left = 213\n    Top = 17\n    Width = " + std::to_string(kDailyW) +
         "\n    Height = " + std::to_string(kDailyH) + "\n"
         "    JuliusDay = " + day + "\n" +
         AllFonts(-12, -12, -13) +
         "    Color = clWindow\n"
         "    AutoFurikae = False\n"
         "    TabOrder = 2\n"
         "  end\n"
         "end\n";
}

// The root class named in the description; reading fills its three pointers and binds the handler
// by the names declared in its published table.
class TCalendarForm : public TForm {
 public:
  explicit TCalendarForm(TComponent* AOwner) : TForm(AOwner) {}
  TMonthlyCalendar* MonthlyCalendar1 = nullptr;
  TWeeklyCalendar* WeeklyCalendar1 = nullptr;
  TDailyCalendar* DailyCalendar1 = nullptr;
  // Each date the handler received, in order of arrival.
  std::vector<YMD> changes;
  void MonthlyCalendar1DayChange(TObject* Sender, int Y, Byte M, Byte D) { changes.push_back({Y, M, D}); }

 protected:
  // The base entries are declared first so inherited properties stay readable; the names here must
  // match the object and handler names in the description, and the first test asserts that each
  // pointer was set.
  void DeclarePublished(TPublishedTable& P) override {
    TForm::DeclarePublished(P);
    P.Field("MonthlyCalendar1", MonthlyCalendar1);
    P.Field("WeeklyCalendar1", WeeklyCalendar1);
    P.Field("DailyCalendar1", DailyCalendar1);
    P.Method("MonthlyCalendar1DayChange", &TCalendarForm::MonthlyCalendar1DayChange);
  }
};

// Classes are registered before reading, so the class names in the description resolve to the
// calendar controls; the form is freed through Free when the pointer goes.
std::unique_ptr<TCalendarForm, FormFree> LoadForm() {
  RegisterCalExClasses();
  std::unique_ptr<TCalendarForm, FormFree> form(new TCalendarForm(nullptr));
  ReadComponentText(form.get(), Description(), "");
  return form;
}

// Keeps the table's order, so comparing these lists checks order as well as membership.
std::vector<std::string> Names(const std::vector<TPropInfo>& Props) {
  std::vector<std::string> names;
  for (const TPropInfo& p : Props) names.push_back(p.Name);
  return names;
}

}  // namespace

TEST(CalExStream, ControlsAreReadFromADescription) {
  auto form = LoadForm();
  ASSERT_NE(form->MonthlyCalendar1, nullptr);
  ASSERT_NE(form->WeeklyCalendar1, nullptr);
  ASSERT_NE(form->DailyCalendar1, nullptr);
  TMonthlyCalendar* m = form->MonthlyCalendar1;
  EXPECT_TRUE(form->changes.empty());  // the stored day came before the handler
  EXPECT_EQ(Selected(m), (YMD{2001, 4, 11}));
  EXPECT_TRUE(m->ShowNeighbor() && m->NeighborJump() && m->AutoResize() && m->ShowRokuyo());
  EXPECT_FALSE(m->FirstRowFirstDay() || m->LastRowLastDay());
  EXPECT_EQ(m->HolidayList()->Count(), 15);
  EXPECT_EQ(m->HolidayRules().size(), 15u);
  EXPECT_EQ(m->Fonts()->Weekday()->Height(), -12);
  EXPECT_EQ(m->Fonts()->Saturday()->Height(), -13);
  EXPECT_EQ(U8(m->Fonts()->Sunday()->Name()), "ＭＳ Ｐゴシック");
  EXPECT_EQ(m->Fonts()->Sunday()->Charset(), SHIFTJIS_CHARSET);
  EXPECT_EQ(m->Fonts()->DayOfWeek()->Color(), clWhite);
  EXPECT_EQ(m->Width(), kMonthlyW);
  EXPECT_EQ(form->WeeklyCalendar1->Color(), clInfoBk);
  EXPECT_EQ(form->WeeklyCalendar1->BorderColor(), clInfoText);
  EXPECT_FALSE(form->DailyCalendar1->AutoFurikae());
  // The description has no AutoEquinox line, so this checks the control's default.
  EXPECT_TRUE(form->DailyCalendar1->AutoEquinox());
  EXPECT_EQ(m->Parent(), form.get());

  // Moving one day after loading fires the handler bound by name exactly once, with the new date.
  m->NextDay();
  EXPECT_EQ(form->changes, (std::vector<YMD>{{2001, 4, 12}}));
}

TEST(CalExStream, PublishedPropertiesInTheirOrder) {
  RegisterCalExClasses();
  const TClassInfo* monthly = FindClassInfo("TMonthlyCalendar");
  const TClassInfo* weekly = FindClassInfo("TWeeklyCalendar");
  const TClassInfo* daily = FindClassInfo("TDailyCalendar");
  ASSERT_TRUE(monthly && weekly && daily);
  // The monthly and weekly classes share one parent class, whose table holds only the date
  // properties and OnDayChange.
  ASSERT_EQ(monthly->Parent, weekly->Parent);
  EXPECT_EQ(Names(monthly->Parent->Properties),
            (std::vector<std::string>{"JuliusDay", "Year", "Month", "Day", "OnDayChange"}));
  // The tail all three classes share, after each class's own leading properties; the daily class
  // has none of its own.
  const std::vector<std::string> common = {
      "OnStartDrag", "Fonts",      "HolidayList", "SpecialDayList", "Color",      "AutoFurikae", "AutoEquinox",
      "Align",       "Cursor",     "Enabled",     "ShowHint",       "TabOrder",   "TabStop",     "OnClick",
      "OnDblClick",  "OnDragDrop", "OnDragOver",  "OnEndDrag",      "OnMouseDown", "OnMouseMove", "OnMouseUp",
      "OnEnter",     "OnExit",     "OnKeyDown",   "OnKeyPress",     "OnKeyUp"};
  std::vector<std::string> m = {"FirstDayOfWeek", "ShowNeighbor",   "NeighborColor",    "NeighborJump", "AutoResize",
                                "FirstRowFirstDay", "LastRowLastDay", "DayOfWeekBkColor", "ShowRokuyo"};
  m.insert(m.end(), common.begin(), common.end());
  EXPECT_EQ(Names(monthly->Properties), m);
  std::vector<std::string> w = {"FirstDayOfWeek", "BorderColor"};
  w.insert(w.end(), common.begin(), common.end());
  EXPECT_EQ(Names(weekly->Properties), w);
  EXPECT_EQ(Names(daily->Properties), common);
}

TEST(CalExStream, PicturesAtTheMainWindowSizes) {
  auto form = LoadForm();
  TCustomCalendarEx* cals[] = {form->MonthlyCalendar1, form->WeeklyCalendar1, form->DailyCalendar1};
  TStringList schedule;
  FillLines(schedule, {"2001,2001,04,10,,,[山田年休]", "2001,2001,04,12,,,[鈴木出張]"});
  for (TCustomCalendarEx* c : cals) {
    // Only the monthly control read a holiday list from the description, so the other two are
    // given that same list; all three get the one schedule.
    if (c != form->MonthlyCalendar1) c->SetHolidayList(form->MonthlyCalendar1->HolidayList());
    c->SetSpecialDayList(&schedule);
  }
  // Giving the form its window also gives the child controls theirs; the check on the daily
  // control confirms this before the bitmaps are read.
  form->HandleNeeded();
  ASSERT_TRUE(form->DailyCalendar1->HandleAllocated());
  const struct {
    TCustomCalendarEx* cal;
    const char* file;
    int w, h;
  } pictures[] = {{form->MonthlyCalendar1, "calendar-monthly.png", kMonthlyW, kMonthlyH},
                  {form->WeeklyCalendar1, "calendar-weekly.png", kWeeklyW, kWeeklyH},
                  {form->DailyCalendar1, "calendar-daily.png", kDailyW, kDailyH}};
  for (const auto& p : pictures) {
    // The picture is 4 pixels smaller on each axis for the 2-pixel sunken edge on both sides; for
    // the monthly control 213 x 193 becomes 209 x 189.
    EXPECT_EQ(p.cal->Bitmap()->Width(), p.w - 4);
    EXPECT_EQ(p.cal->Bitmap()->Height(), p.h - 4);
    const QString path = korinta::test::ArtifactPath(p.file);
    // A failed save reports the path it tried.
    EXPECT_TRUE(p.cal->Bitmap()->ToImage().save(path)) << path.toStdString();
  }

  // The schedule days are marked in the special-day colour, the holiday in red.
  TMonthlyCalendar* m = form->MonthlyCalendar1;
  // With weeks starting on Sunday, 2001-04-10 is a Tuesday (column 2) in the week from April 8,
  // which these arguments place at row 3; the week from April 29 is row 6.
  EXPECT_GT(CountColor(m, m->CellRect(2, 3), RGBOf(clGreen)), 0);  // 2001-04-10
  EXPECT_GT(CountColor(m, m->CellRect(4, 3), RGBOf(clGreen)), 0);  // 2001-04-12
  EXPECT_GT(CountColor(m, m->CellRect(0, 6), RGBOf(clRed)), 0);    // 2001-04-29
  EXPECT_GT(CountColor(m, m->CellRect(1, 6), RGBOf(clRed)), 0);    // 2001-04-30, substitute holiday
  TWeeklyCalendar* w = form->WeeklyCalendar1;
  // The weekly control shows the week from Sunday April 8, so row 2 is Tuesday April 10 and row 4
  // Thursday April 12.
  EXPECT_GT(CountColor(w, w->RowRect(2), RGBOf(clGreen)), 0);
  EXPECT_GT(CountColor(w, w->RowRect(4), RGBOf(clGreen)), 0);
}

// A day-list line the calendar cannot read is the description's read error on the list's line;
// nothing ends the program.
TEST(CalExStream, ABadDayListLineIsAReadErrorNamingTheLine) {
  RegisterCalExClasses();
  std::unique_ptr<TCalendarForm, FormFree> form(new TCalendarForm(nullptr));
  const char* text =
      "object CalendarForm: TCalendarForm\n"
      "  object MonthlyCalendar1: TMonthlyCalendar\n"
      "    HolidayList.Strings = ('1,x,y')\n"
      "  end\n"
      "end\n";
  try {
    // The fourth argument is the file name that the error message starts with.
    ReadComponentText(form.get(), text, "", "Unit1.desc");
    // Reached only if reading threw nothing.
    ADD_FAILURE() << "read without an error";
  } catch (const EReadError& e) {
    // rfind from position 0 returns 0 only when the message begins with the expected file name and
    // line.
    EXPECT_EQ(U8(e.Message()).rfind("Unit1.desc (3 行): ", 0), 0u) << U8(e.Message());
  }
}
