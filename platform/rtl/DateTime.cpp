/*
 * Converts between calendar dates and TDateTime values, whose whole part counts days from
 * 1899-12-30. Days are computed with era-based civil arithmetic on 400-year cycles of 146097 days.
 * Decoding first refuses values outside the supported day range through CheckRange. The clock is
 * read with gettimeofday and localtime_r. Names and date text come from the system QLocale,
 * converted to Shift-JIS bytes.
 */
#include "platform/rtl/DateTime.h"

#include <QDate>
#include <QLocale>
#include <cmath>
#include <ctime>
#include <sys/time.h>

#include "platform/rtl/SysUtils.h"

namespace {

constexpr double kMSecsPerDay = 86400000.0;

// Days from 1899-12-30 for a proleptic Gregorian date.
long long DaysFromCivil(long long y, unsigned m, unsigned d) {
  // January and February count as months of the previous year, so a leap day falls at the end of
  // the shifted year.
  y -= m <= 2;
  // The subtraction makes the division floor for negative years.
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // The day of a year that starts in March: March 1 gives 0, and January 1 (month index 10) gives
  // (1530 + 2) / 5 = 306.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 719468 moves the origin from 0000-03-01 to 1970-01-01, and 25569 moves it on to 1899-12-30,
  // which gives 0.
  return era * 146097 + static_cast<long long>(doe) - 719468 + 25569;  // 25569: 1970-01-01
}

void CivilFromDays(long long z, int& y, int& m, int& d) {
  // Undoes both offsets of DaysFromCivil before splitting into eras.
  z -= 25569;
  z += 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  // January and February move back to the calendar year.
  y = static_cast<int>(static_cast<long long>(yoe) + era * 400 + (m <= 2));
}

int DaysIn(int y, int m) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Month must be 1 to 12. TryEncodeDate tests Month before it calls this, because || stops at the
  // first true test.
  return days[m - 1] + (m == 2 && IsLeapYearGregorian(y) ? 1 : 0);
}

// The values whose day lies in 1-01-01 … 9999-12-31 (the day is the value without its fraction).
// Anything else, NaN and the infinities too, is refused before any conversion to an integer.
void CheckRange(TDateTime Value) {
  // The values are the day numbers of 0001-01-01 and 9999-12-31. The open bounds admit the whole
  // fraction of each end day, such as 2958465.99. Every comparison with NaN is false, so NaN is
  // refused.
  constexpr double kFirstDay = -693593.0, kLastDay = 2958465.0;
  if (!(Value > kFirstDay - 1 && Value < kLastDay + 1)) throw EConvertError("日付の値が範囲を超えています"_sj);
}

TDateTime FromTm(const std::tm& t, int msec) {
  return EncodeDate(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday) +
         (t.tm_hour * 3600000.0 + t.tm_min * 60000.0 + t.tm_sec * 1000.0 + msec) / kMSecsPerDay;
}

}  // namespace

bool IsLeapYearGregorian(int Year) { return Year % 4 == 0 && (Year % 100 != 0 || Year % 400 == 0); }

bool TryEncodeDate(int Year, int Month, int Day, TDateTime& Value) {
  if (Year < 1 || Year > 9999 || Month < 1 || Month > 12 || Day < 1 || Day > DaysIn(Year, Month)) return false;
  Value = static_cast<double>(DaysFromCivil(Year, static_cast<unsigned>(Month), static_cast<unsigned>(Day)));
  return true;
}

TDateTime EncodeDate(int Year, int Month, int Day) {
  TDateTime v;
  if (!TryEncodeDate(Year, Month, Day, v)) throw EConvertError("日付のエンコードに対する引数が無効です"_sj);
  return v;
}

TDateTime EncodeTime(int Hour, int Min, int Sec, int MSec) {
  if (Hour < 0 || Hour > 23 || Min < 0 || Min > 59 || Sec < 0 || Sec > 59 || MSec < 0 || MSec > 999)
    throw EConvertError("時刻のエンコードに対する引数が無効です"_sj);
  // 12:00:00.000 gives 43200000 / 86400000 = 0.5.
  return (Hour * 3600000.0 + Min * 60000.0 + Sec * 1000.0 + MSec) / kMSecsPerDay;
}

void DecodeDate(TDateTime Value, int& Year, int& Month, int& Day) {
  CheckRange(Value);
  // Truncation runs toward zero, so -1.25 lies on day -1, which is 1899-12-29.
  CivilFromDays(static_cast<long long>(std::trunc(Value)), Year, Month, Day);
}

void DecodeTime(TDateTime Value, int& Hour, int& Min, int& Sec, int& MSec) {
  CheckRange(Value);
  // The fraction is taken without its sign, so -1.25 decodes to 06:00.
  double frac = std::fabs(Value - std::trunc(Value));
  long long ms = std::llround(frac * kMSecsPerDay);
  // A fraction that rounds up to a full day would read as 24:00:00.000, so it is held at
  // 23:59:59.999.
  if (ms >= 86400000) ms = 86399999;
  Hour = static_cast<int>(ms / 3600000);
  Min = static_cast<int>(ms / 60000 % 60);
  Sec = static_cast<int>(ms / 1000 % 60);
  MSec = static_cast<int>(ms % 1000);
}

TDateTime Now() {
  timeval tv;
  gettimeofday(&tv, nullptr);
  std::tm t;
  time_t secs = tv.tv_sec;
  localtime_r(&secs, &t);
  // Microseconds are truncated to whole milliseconds.
  return FromTm(t, static_cast<int>(tv.tv_usec / 1000));
}

TDateTime Date() { return std::trunc(Now()); }

TDateTime Time() {
  TDateTime n = Now();
  return n - std::trunc(n);
}

AnsiString TimeToStr(TDateTime Value) {
  int h, m, s, ms;
  DecodeTime(Value, h, m, s, ms);
  return Format("%d:%.2d:%.2d", h, m, s);
}

AnsiString ShortDateFormat() { return QStringToSjisLossy(QLocale::system().dateFormat(QLocale::ShortFormat)); }

AnsiString ShortDayNames(int Index) {
  // Qt counts from Monday = 1 to Sunday = 7.
  int qtDay = Index == 1 ? 7 : Index - 1;
  if (qtDay < 1 || qtDay > 7) return AnsiString();
  return QStringToSjisLossy(QLocale::system().dayName(qtDay, QLocale::ShortFormat));
}

AnsiString DateToStr(TDateTime Value) {
  int y, m, d;
  DecodeDate(Value, y, m, d);
  return QStringToSjisLossy(QLocale::system().toString(QDate(y, m, d), QLocale::ShortFormat));
}
