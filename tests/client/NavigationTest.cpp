// The month caption's six buttons and the jump dialog: each step as a table (date in, button,
// date and caption out), the limits, the 1582 gap, today, and the jump dialog's keys.
#include "calendar/Julius.h"
#include "platform/rtl/DateTime.h"
#include "tests/client/ClientTestSupport.h"

using namespace clienttest;

namespace {

struct Ymd {
  int y, m, d;
};

class Navigation : public ClientWindows {
 protected:
  void SetUp() override {
    ClientWindows::SetUp();
    WriteLocalIni();
    Start();
  }
  TButton* ButtonFor(const std::string& Caption) const {
    for (TButton* b : {Form1->Button1, Form1->Button2, Form1->Button3, Form1->Button4, Form1->Button5, Form1->Button6})
      if (Utf8(b->Caption()) == Caption) return b;
    return nullptr;
  }
  // A click as the button's own event gives it (an error goes to the error box).
  static void Press(TButton* B) {
    RunGuarded([B] { B->OnClick(B); });
  }
  static void ExpectAllOn(int Day) {
    EXPECT_EQ(Form1->MonthlyCalendar1->JuliusDay(), Day);
    EXPECT_EQ(Form1->WeeklyCalendar1->JuliusDay(), Day);
    EXPECT_EQ(Form1->DailyCalendar1->JuliusDay(), Day);
  }
};

struct StepCase {
  Ymd in;
  const char* button;
  Ymd out;
  const char* caption;
};

TEST_F(Navigation, StepsKeepTheDayNumberAndStopOnlyAtTheirLimits) {
  const StepCase cases[] = {
      {{2001, 4, 11}, "<<", {2001, 3, 11}, "2001年3月"},
      {{2001, 4, 11}, ">>", {2001, 5, 11}, "2001年5月"},
      {{2001, 4, 11}, "<", {2001, 4, 10}, "2001年4月"},
      {{2001, 4, 11}, ">", {2001, 4, 12}, "2001年4月"},
      {{2001, 1, 15}, "<<", {2000, 12, 15}, "2000年12月"},
      {{2001, 12, 15}, ">>", {2002, 1, 15}, "2002年1月"},
      {{2001, 3, 1}, "<", {2001, 2, 28}, "2001年2月"},
      {{2001, 12, 31}, ">", {2002, 1, 1}, "2002年1月"},
      // The day runs over into the next month instead of being clamped.
      {{2001, 1, 31}, ">>", {2001, 3, 3}, "2001年3月"},
      {{2004, 1, 31}, ">>", {2004, 3, 2}, "2004年3月"},
      {{2001, 3, 31}, "<<", {2001, 3, 3}, "2001年3月"},
      {{2001, 5, 31}, "<<", {2001, 5, 1}, "2001年5月"},
      // The limits are tests of exact months and days.
      {{1900, 1, 20}, "<<", {1900, 1, 20}, "1900年1月"},
      {{1900, 1, 20}, "<", {1900, 1, 19}, "1900年1月"},
      {{1900, 1, 1}, "<<", {1900, 1, 1}, "1900年1月"},
      {{1900, 1, 1}, "<", {1900, 1, 1}, "1900年1月"},
      {{9999, 12, 5}, ">>", {9999, 12, 5}, "9999年12月"},
      {{9999, 12, 5}, ">", {9999, 12, 6}, "9999年12月"},
      {{9999, 12, 31}, ">>", {9999, 12, 31}, "9999年12月"},
      {{9999, 12, 31}, ">", {9999, 12, 31}, "9999年12月"},
      // Before 1900 (reached through the jump dialog) the back buttons go on.
      {{1899, 12, 31}, "<", {1899, 12, 30}, "1899年12月"},
      {{1899, 12, 31}, "<<", {1899, 12, 1}, "1899年12月"},
      // Either side of the calendar change.
      {{1582, 10, 15}, ">", {1582, 10, 16}, "1582年10月"},
      {{1582, 10, 4}, "<", {1582, 10, 3}, "1582年10月"},
  };
  // The buttons' own follow step is checked: the day synchronisation of the calendars is off.
  Form1->MonthlyCalendar1->OnDayChange = nullptr;
  Form1->WeeklyCalendar1->OnDayChange = nullptr;
  for (const StepCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.in.y) + "-" + std::to_string(c.in.m) + "-" + std::to_string(c.in.d) + " " +
                 c.button);
    Form1->MonthlyCalendar1->SetDate(c.in.y, c.in.m, c.in.d);
    Form1->WeeklyCalendar1->SetJuliusDay(0);
    Form1->DailyCalendar1->SetJuliusDay(0);
    Form1->Panel5->SetCaption("-");
    Press(ButtonFor(c.button));
    EXPECT_EQ(Form1->MonthlyCalendar1->JuliusDay(), ToJulian(c.out.y, c.out.m, c.out.d));
    EXPECT_EQ(Utf8(Form1->Panel5->Caption()), c.caption);
    // The other two follow when the date moved.
    const bool moved = c.out.y != c.in.y || c.out.m != c.in.m || c.out.d != c.in.d;
    EXPECT_EQ(Form1->WeeklyCalendar1->JuliusDay(), moved ? Form1->MonthlyCalendar1->JuliusDay() : 0);
    EXPECT_EQ(Form1->DailyCalendar1->JuliusDay(), moved ? Form1->MonthlyCalendar1->JuliusDay() : 0);
  }
}

// A step into the days between the two calendars: the error box, the date stays, the caption
// is not refreshed.
TEST_F(Navigation, StepIntoTheCalendarGapIsRefused) {
  const StepCase cases[] = {
      {{1582, 10, 15}, "<", {}, nullptr},
      {{1582, 10, 4}, ">", {}, nullptr},
      {{1582, 11, 10}, "<<", {}, nullptr},
      {{1582, 9, 8}, ">>", {}, nullptr},
  };
  for (const StepCase& c : cases) {
    SCOPED_TRACE(std::string(c.button) + " from " + std::to_string(c.in.m) + "/" + std::to_string(c.in.d));
    Form1->MonthlyCalendar1->SetDate(c.in.y, c.in.m, c.in.d);
    const int before = Form1->MonthlyCalendar1->JuliusDay();
    Form1->Panel5->SetCaption("-");
    const size_t boxes = FBoxes.Boxes.size();
    ExpectBoxes(1);
    Press(ButtonFor(c.button));
    ASSERT_EQ(FBoxes.Boxes.size(), boxes + 1);
    EXPECT_EQ(FBoxes.Text(boxes), "1582/10/5-10/14は存在しません。");
    EXPECT_EQ(Form1->MonthlyCalendar1->JuliusDay(), before);
    EXPECT_EQ(Utf8(Form1->Panel5->Caption()), "-");
  }
}

TEST_F(Navigation, TodayMovesAllThreeCalendars) {
  Form1->MonthlyCalendar1->SetDate(2001, 4, 11);
  Form1->WeeklyCalendar1->SetJuliusDay(0);
  Form1->DailyCalendar1->SetJuliusDay(0);
  Press(ButtonFor("○"));
  ExpectAllOn(DateTimeToJulian(Date()));
  EXPECT_EQ(Utf8(Form1->Panel5->Caption()), std::to_string(Form1->MonthlyCalendar1->Year()) + "年" +
                                                std::to_string(Form1->MonthlyCalendar1->Month()) + "月");
}

// The jump dialog opens on the selected day; Enter in the picker jumps there and closes, Esc
// and cancel close without moving. The caption follows once the dialog has closed.
struct JumpCase {
  const char* name;
  std::function<void()> answer;
  bool jumps;
};

TEST_F(Navigation, JumpDialogKeysAndButtons) {
  const JumpCase cases[] = {
      {"Enter", [] { korinta::test::PressKey(Form3->DateTimePicker1, Qt::Key_Return, "\r"); }, true},
      {"Esc", [] { korinta::test::PressKey(Form3->DateTimePicker1, Qt::Key_Escape, "\x1b"); }, false},
      {"JumpLabel", [] { Form3->Label3->OnClick(Form3->Label3); }, true},
      {"CancelLabel", [] { Form3->Label2->OnClick(Form3->Label2); }, false},
      {"CancelButton", [] { Form3->Button2->OnClick(Form3->Button2); }, false},
  };
  for (const JumpCase& c : cases) {
    SCOPED_TRACE(c.name);
    Form1->MonthlyCalendar1->SetDate(2001, 4, 11);
    Form1->Panel5->SetCaption("-");
    TDateTime shown = 0;
    WhenModal(Form3, [&] {
      shown = Form3->DateTimePicker1->Date();
      Form3->DateTimePicker1->SetDate(JulianToDateTime(ToJulian(1899, 7, 1)));
      c.answer();
    });
    Press(ButtonFor("□"));
    EXPECT_EQ(shown, JulianToDateTime(ToJulian(2001, 4, 11)));
    EXPECT_FALSE(Form3->Visible());
    EXPECT_EQ(Form1->MonthlyCalendar1->JuliusDay(), c.jumps ? ToJulian(1899, 7, 1) : ToJulian(2001, 4, 11));
    EXPECT_EQ(Utf8(Form1->Panel5->Caption()), c.jumps ? "1899年7月" : "2001年4月");
  }
}

}  // namespace
