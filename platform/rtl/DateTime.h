#pragma once
// The platform's date-time value: days since 1899-12-30 with the time of day as a fraction.
#include <cstdint>

#include "platform/rtl/AnsiString.h"

using TDateTime = double;

// Raise EConvertError for a date outside 1-01-01 … 9999-12-31 or an impossible time.
TDateTime EncodeDate(int Year, int Month, int Day);
TDateTime EncodeTime(int Hour, int Min, int Sec, int MSec);
bool TryEncodeDate(int Year, int Month, int Day, TDateTime& Value);
// The calendar date (proleptic Gregorian) and the time of day of a value. A value whose day
// lies outside 1-01-01 … 9999-12-31, NaN or an infinity raises EConvertError.
void DecodeDate(TDateTime Value, int& Year, int& Month, int& Day);
void DecodeTime(TDateTime Value, int& Hour, int& Min, int& Sec, int& MSec);
bool IsLeapYearGregorian(int Year);

// Local date and time of the system clock.
TDateTime Now();
TDateTime Date();
TDateTime Time();

// The long time format: hours without a leading zero, minutes and seconds with one ("9:05:07").
AnsiString TimeToStr(TDateTime Value);
// The user locale's short date format ("yyyy/MM/dd" on a Japanese system), and a date in it.
AnsiString ShortDateFormat();
// The user locale's abbreviated weekday name; Index 1 is Sunday … 7 Saturday (日 … 土 on a
// Japanese system).
AnsiString ShortDayNames(int Index);
AnsiString DateToStr(TDateTime Value);
