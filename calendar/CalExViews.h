#pragma once
// What the three calendar views share beyond the base class: the weekday names they draw and
// the first day of a week.
#include "calendar/CalEx.h"
#include "platform/rtl/AnsiString.h"

namespace calex_detail {

// The user locale's abbreviated weekday name; 0 is Sunday … 6 Saturday.
AnsiString WeekdayName(int Weekday);

// The last day on or before J that falls on First.
int WeekStartOf(int J, TDayOfWeek First);

}  // namespace calex_detail
