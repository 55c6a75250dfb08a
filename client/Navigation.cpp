// The six buttons on the month caption: month back, day back, today, day forward, month
// forward and the jump dialog. The steps keep the day number and let ToJulian carry an overrun
// into the next month (31 January ">>" is 3 March).
#include "calendar/Julius.h"
#include "client/Unit1.h"
#include "client/Unit3.h"

namespace korinta {

namespace {

// The weekly and daily calendars take the monthly calendar's day.
void FollowMonthly() {
  const int day = Form1->MonthlyCalendar1->JuliusDay();
  Form1->WeeklyCalendar1->SetJuliusDay(day);
  Form1->DailyCalendar1->SetJuliusDay(day);
}

// Moves the monthly calendar by the given month and day offsets unless Stop holds.
void Step(bool Stop, int Months, int Days) {
  TMonthlyCalendar* m = Form1->MonthlyCalendar1;
  if (!Stop) {
    m->SetDate(m->Year(), static_cast<Byte>(m->Month() + Months), static_cast<Byte>(m->Day() + Days));
    FollowMonthly();
  }
  RefreshMonthCaption();
}

}  // namespace

void TForm1::Button1Click(TObject*) {
  Step(MonthlyCalendar1->Year() == 1900 && MonthlyCalendar1->Month() == 1, -1, 0);
}

void TForm1::Button2Click(TObject*) {
  TMonthlyCalendar* m = MonthlyCalendar1;
  Step(m->Year() == 1900 && m->Month() == 1 && m->Day() == 1, 0, -1);
}

void TForm1::Button3Click(TObject*) {
  MonthlyCalendar1->GoToday();
  FollowMonthly();
  RefreshMonthCaption();
}

void TForm1::Button4Click(TObject*) {
  TMonthlyCalendar* m = MonthlyCalendar1;
  Step(m->Year() == 9999 && m->Month() == 12 && m->Day() == 31, 0, 1);
}

void TForm1::Button5Click(TObject*) {
  Step(MonthlyCalendar1->Year() == 9999 && MonthlyCalendar1->Month() == 12, 1, 0);
}

void TForm1::Button6Click(TObject*) {
  Form3->DateTimePicker1->SetDate(JulianToDateTime(MonthlyCalendar1->JuliusDay()));
  Form3->ShowModal();
  RefreshMonthCaption();
}

}  // namespace korinta
