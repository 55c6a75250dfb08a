#pragma once
// Calendar arithmetic on Julian day numbers, the old-calendar table and the rokuyo.
//
// A Julian day number counts whole days; day 0 is -4712-01-01 of the Julian calendar. Dates up
// to 1582-10-04 are Julian-calendar dates, dates from 1582-10-15 on Gregorian ones; the days in
// between do not exist. Years are astronomical (year 0 precedes year 1). Weekdays run
// 1 = Sunday ... 7 = Saturday.
#include <array>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/rtl/AnsiString.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/SysUtils.h"

KORINTA_EXCEPTION(EJuliusError, Exception);

// Date to day number. Month 0, 13 and 14 and days 0 ... 255 roll over into the neighbouring
// months; the calendar is chosen on the arguments as passed. 1582-10-05 ... 14 raise EJuliusError.
int ToJulian(int Y, Byte M, Byte D);
void FromJulian(int J, int& Y, Byte& M, Byte& D);
// 1 = Sunday ... 7 = Saturday; defined for J >= -1.
Byte JulianWeekday(int J);
// Julian rule before 1582; Gregorian rule from 1582 on, with no leap year in years divisible by 4000.
bool IsLeapYear(int Y);
// For months 1 ... 12 (0 for any other month).
Byte DaysInMonth(int Y, Byte M);
// True when the date comes back unchanged from a round trip through its day number.
bool IsValidDate(int Y, Byte M, Byte D);
// Through the calendar date of the date-time value (its time of day is ignored).
int DateTimeToJulian(TDateTime T);
// Midnight of the day; raises EConvertError outside the years 1 ... 9999.
TDateTime JulianToDateTime(int J);
int VernalEquinoxJulian(int Y);
int AutumnalEquinoxJulian(int Y);
// Compare only month and day with the equinox day of year Y.
bool IsVernalEquinoxDay(int Y, Byte M, Byte D);
bool IsAutumnalEquinoxDay(int Y, Byte M, Byte D);

// The four formulas behind ToJulian and FromJulian.
int JulianCalendarToJD(int Y, Byte M, Byte D);
int GregorianToJD(int Y, Byte M, Byte D);
void JDToJulianCalendar(int J, int& Y, Byte& M, Byte& D);
void JDToGregorian(int J, int& Y, Byte& M, Byte& D);

// One line of the old-calendar table: the first day of an old-calendar month and its code
// (1 ... 12, or 101 ... 112 for the leap month that repeats month code - 100).
class TJDOldMonth : public TObject {
 public:
  int StartJD = 0;
  Byte MonthCode = 0;
};

using TJDOldMonthList = std::vector<std::unique_ptr<TJDOldMonth>>;

// The old-calendar table in its file order; filled before main from the embedded data item
// "JDOLDCAL" and released at the end of the program. Read-only in between.
extern TJDOldMonthList OldMonths;

// The embedded data item "JDOLDCAL" as it was built into the program.
std::string_view JdOldCalData();

// The old-calendar month code and day (1 ... 30) of J; (0, 0) outside the table.
void OldCalendarDate(int J, Byte& MonthCode, Byte& Day);
// The rokuyo number 1 ... 6 of J, 0 outside the table.
Byte RokuyoOf(int J);
// The names of the rokuyo numbers; 0 is "unknown" and is not drawn.
extern const std::array<AnsiString, 7> RokuyoNames;
