#include "calendar/Julius.h"

#include <cmath>
#include <cstdint>

// The bytes of the data item "JDOLDCAL", generated into the build from calendar/JDOLDCAL.txt.
extern const unsigned char JdOldCalBytes[];
extern const std::size_t JdOldCalBytesSize;

namespace {

// All floating steps run in x87 extended precision (64-bit mantissa).
using Extended = long double;

#if defined(__x86_64__) || defined(__i386__)
// Whether the processor has the x87 store that truncates (SSE3). False until the unit's
// initialisers run, which only means the slower conversion is used before then.
const bool kTruncatingStore = [] {
  __builtin_cpu_init();
  return __builtin_cpu_supports("sse3") != 0;
}();
#endif

// x truncated toward zero and kept to its low 32 bits; a value beyond any integer gives the
// lowest integer instead of undefined behaviour. A plain conversion switches the x87 rounding
// mode there and back; where the processor can truncate as it stores, that is used instead.
int Trunc(Extended x) {
#if defined(__x86_64__) || defined(__i386__)
  if (kTruncatingStore && x >= -2147483648.0L && x <= 2147483647.0L) {
    std::int64_t r;
    asm("fisttpll %0" : "=m"(r) : "t"(x) : "st");
    return static_cast<int>(r);
  }
#endif
  if (!(x > -9.2e18L && x < 9.2e18L)) return INT32_MIN;
  return static_cast<int>(static_cast<std::int64_t>(x));
}

// Integer sums wrap around at 32 bits like the machine's, without undefined behaviour.
int Wrap(std::int64_t v) { return static_cast<int>(v); }

// Rounds to double precision through memory, so the value cannot stay in an x87 register.
Extended ToDouble(Extended x) {
  volatile double d = static_cast<double>(x);
  return d;
}

const Byte kDaysInMonth[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// The days 1582-10-05 ... 1582-10-14, between the two calendars.
bool InCalendarGap(int Y, Byte M, Byte D) { return Y == 1582 && M == 10 && D >= 5 && D <= 14; }

// Ranges below are for the dates 1 ... 9999 and the day numbers of those years; outside them the
// same steps run on, wrapping at 32 bits.

// A date's year counted from March, so that a leap day ends its year: January and February are
// months 13 and 14 of the year before.
struct MarchDate {
  int Month;  // [3, 14]; a month 0 gives 12 of the year before, months past 12 are kept
  int Year;   // [0, 9999]
};

MarchDate FromMarch(int Year, Byte Month) {
  if (Month < 3) return {Month + 12, Wrap(std::int64_t{Year} - 1)};
  return {Month, Year};
}

// The days of the whole March years before MarchYear, counted from year 0, with the Julian
// calendar's leap years. The rounding follows the year as passed (PassedYear), not the March
// year. [0, 3652134]
int DaysBeforeYear(int PassedYear, int MarchYear) {
  return PassedYear > 0 ? Trunc(365.25L * MarchYear) : Trunc(365.25L * MarchYear - 0.75L);
}

// The days from the start of a fictitious month 1 of the March year to the start of Month.
// [122, 459] for the months [3, 14]
int DaysBeforeMonth(int Month) { return Trunc((Month + 1) * 30.6001L); }

// Minus the days the Gregorian calendar has dropped against the Julian one by the March year:
// the century leap days it leaves out, less two. [-73, -10] for the years 1582 ... 9999
int GregorianShift(int MarchYear) {
  const int century = Trunc(MarchYear / 100.0L);  // [15, 99]
  return Wrap(2 - std::int64_t{century} + Trunc(century / 4.0L));
}

// The day number of a date from its parts; 1720995 places March year 0, whose March 1 is day
// 1721118. [1721424, 5373484]
int JulianDayOf(const MarchDate& Date, int YearDays, Byte Day, int Shift) {
  return Wrap(std::int64_t{DaysBeforeMonth(Date.Month)} + 1720995 + Shift + YearDays + Day);
}

// The date of a day count in the Julian calendar's reckoning: the day number + 1524, which
// puts -4716-03-01 at count 123.
void DateFromDayCount(int Count, int& Y, Byte& M, Byte& D) {
  const int year = Trunc((Count - 122.1L) / 365.25L);  // the March year + 4716; [4716, 14715]
  const int yearStart = Trunc(year * 365.25L);          // the whole March years before it, in days
  const int month = Trunc(Wrap(std::int64_t{Count} - yearStart) / 30.6001L);  // the March month + 1; [4, 15]
  D = static_cast<Byte>(Wrap(std::int64_t{Count} - yearStart - Trunc(month * 30.6001L)));  // [1, 31]
  M = static_cast<Byte>(month <= 13 ? month - 1 : month - 13);                             // [1, 12]
  Y = M >= 3 ? Wrap(std::int64_t{year} - 4716) : Wrap(std::int64_t{year} - 4715);
}

// The days the Gregorian calendar has dropped against the Julian one by day number J.
// [10, 73] for the day numbers of 1582-10-15 ... 9999-12-31
int DroppedDays(int J) {
  const int centuries = Trunc((J - 1867216.25L) / 36524.25L);  // Gregorian centuries; [11, 95]
  return Wrap(1 + std::int64_t{centuries} - Trunc(centuries / 4.0L));
}

// One equinox series: the mean equinox day moving by the year length, corrected by six periodic
// terms whose angles run at their own rates, and a slow drift.
struct EquinoxSeries {
  Extended Phase[6];  // the angles in 2000, in degrees
  Extended Rate[6];   // their change per year, in degrees
  Extended Drift;     // days per year of the correction
  Extended YearLength;
  Extended Epoch;  // day number of the equinox of 2000
};

const EquinoxSeries kVernal = {
    {321.0L, 249.0L, 202.0L, 84.0L, 132.0L, 239.0L},
    {-30.37L, 0.19L, -132.57L, -90.37L, -134.81L, -19.34L},
    -4.871850323926e-5L,
    365.24229L,
    2451624.683L,
};

const EquinoxSeries kAutumnal = {
    {485.0L, 249.0L, 268.2L, 309.2L, 244.6L, 248.6L},
    {-30.37L, 0.19L, -132.57L, -90.37L, -134.81L, -19.34L},
    4.871850323926e-5L,
    365.24206L,
    2451811.096L,
};

constexpr Extended kPi = 3.1415926535897932385L;

// The periodic terms and the drift of Series, in days, Years after 2000; the sums run in this
// order. The terms are within [-0.014, 0.014]; the drift stays under 0.4 for the years 1 ... 9999.
Extended PeriodicCorrection(Extended Years, const EquinoxSeries& Series) {
  Extended sine[6];  // [-1, 1]
  for (int i = 0; i < 6; ++i)
    sine[i] = std::sin(((Series.Phase[i] + Series.Rate[i] * Years) / 180.0L) * kPi);
  const Extended firstFour = ((sine[0] + sine[1]) + sine[2]) + sine[3];
  Extended correction = firstFour * 0.002L + Years * Series.Drift;
  correction = sine[4] * 0.001L + correction;
  correction = sine[5] * 0.005L + correction;
  return correction;
}

int EquinoxJulian(int Y, const EquinoxSeries& Series) {
  const Extended years = Wrap(std::int64_t{Y} - 2000);  // [-1999, 7999]
  const Extended periodic = ToDouble(PeriodicCorrection(years, Series));
  const Extended correction = ToDouble((years * 0.0000001L) * years - periodic);
  return Trunc((years * Series.YearLength + Series.Epoch) + correction);
}

}  // namespace

// ---- dates and day numbers

int JulianCalendarToJD(int Y, Byte M, Byte D) {
  const MarchDate date = FromMarch(Y, M);
  return JulianDayOf(date, DaysBeforeYear(Y, date.Year), D, 0);
}

int GregorianToJD(int Y, Byte M, Byte D) {
  const MarchDate date = FromMarch(Y, M);
  return JulianDayOf(date, DaysBeforeYear(Y, date.Year), D, GregorianShift(date.Year));
}

void JDToJulianCalendar(int J, int& Y, Byte& M, Byte& D) { DateFromDayCount(Wrap(std::int64_t{J} + 1524), Y, M, D); }

void JDToGregorian(int J, int& Y, Byte& M, Byte& D) {
  DateFromDayCount(Wrap(std::int64_t{J} + DroppedDays(J) + 1524), Y, M, D);
}

int ToJulian(int Y, Byte M, Byte D) {
  if (InCalendarGap(Y, M, D)) throw EJuliusError("1582/10/5-10/14は存在しません。"_sj);
  const bool julian = Y < 1582 || (Y == 1582 && (M < 10 || (M == 10 && D < 5)));
  return julian ? JulianCalendarToJD(Y, M, D) : GregorianToJD(Y, M, D);
}

void FromJulian(int J, int& Y, Byte& M, Byte& D) {
  if (J <= 2299160)
    JDToJulianCalendar(J, Y, M, D);
  else
    JDToGregorian(J, Y, M, D);
}

Byte JulianWeekday(int J) { return static_cast<Byte>((std::int64_t{J} + 1) % 7 + 1); }

bool IsLeapYear(int Y) {
  if (Y < 1582) return Y % 4 == 0;
  return ((Y % 4 == 0 && Y % 100 != 0) || Y % 400 == 0) && Y % 4000 != 0;
}

Byte DaysInMonth(int Y, Byte M) {
  if (M < 1 || M > 12) return 0;
  return static_cast<Byte>(kDaysInMonth[M - 1] + (M == 2 && IsLeapYear(Y) ? 1 : 0));
}

bool IsValidDate(int Y, Byte M, Byte D) {
  int year;
  Byte month, day;
  FromJulian(ToJulian(Y, M, D), year, month, day);
  return year == Y && month == M && day == D;
}

int DateTimeToJulian(TDateTime T) {
  int year, month, day;
  DecodeDate(T, year, month, day);
  return ToJulian(year, static_cast<Byte>(month), static_cast<Byte>(day));
}

TDateTime JulianToDateTime(int J) {
  int year;
  Byte month, day;
  FromJulian(J, year, month, day);
  return EncodeDate(year, month, day);
}

// ---- equinox days

int VernalEquinoxJulian(int Y) { return EquinoxJulian(Y, kVernal); }

int AutumnalEquinoxJulian(int Y) { return EquinoxJulian(Y, kAutumnal); }

namespace {
// The month and day of one series' equinox for the last few years asked for, per thread: the
// views ask for every drawn day, and the days of a view lie in one or two years.
class EquinoxDayCache {
 public:
  explicit EquinoxDayCache(const EquinoxSeries& Series) : FSeries(Series) {}

  bool Is(int Y, Byte M, Byte D) {
    Entry& e = FEntries[static_cast<unsigned>(Y) % kEntries];
    if (!e.Valid || e.Year != Y) {
      int year;
      FromJulian(EquinoxJulian(Y, FSeries), year, e.Month, e.Day);
      e.Year = Y;
      e.Valid = true;
    }
    return e.Month == M && e.Day == D;
  }

 private:
  static constexpr unsigned kEntries = 4;
  struct Entry {
    int Year = 0;
    bool Valid = false;
    Byte Month = 0, Day = 0;
  };
  const EquinoxSeries& FSeries;
  Entry FEntries[kEntries];
};

thread_local EquinoxDayCache VernalDays(kVernal);
thread_local EquinoxDayCache AutumnalDays(kAutumnal);
}  // namespace

bool IsVernalEquinoxDay(int Y, Byte M, Byte D) { return VernalDays.Is(Y, M, D); }

bool IsAutumnalEquinoxDay(int Y, Byte M, Byte D) { return AutumnalDays.Is(Y, M, D); }

// ---- old calendar and rokuyo

TJDOldMonthList OldMonths;

const std::array<AnsiString, 7> RokuyoNames = {
    "不明"_sj, "先勝"_sj, "友引"_sj, "先負"_sj, "仏滅"_sj, "大安"_sj, "赤口"_sj,
};

std::string_view JdOldCalData() { return {reinterpret_cast<const char*>(JdOldCalBytes), JdOldCalBytesSize}; }

void OldCalendarDate(int J, Byte& MonthCode, Byte& Day) {
  MonthCode = 0;
  Day = 0;
  if (OldMonths.empty() || J < OldMonths.front()->StartJD || J > OldMonths.back()->StartJD) return;
  for (std::size_t i = 1; i < OldMonths.size(); ++i) {
    if (OldMonths[i]->StartJD > J) {
      const TJDOldMonth& month = *OldMonths[i - 1];
      MonthCode = month.MonthCode;
      Day = static_cast<Byte>(J - month.StartJD + 1);
      return;
    }
  }
}

Byte RokuyoOf(int J) {
  Byte monthCode, day;
  OldCalendarDate(J, monthCode, day);
  if (monthCode == 0) return 0;
  if (monthCode > 100) monthCode -= 100;
  return static_cast<Byte>(((monthCode - 1) + (day - 1)) % 6 + 1);
}

namespace {

// The unit's start-up and shut-down: the old-calendar table is read from the embedded data item
// before main and released after it. This object lives beside the date routines so that every
// program that uses the unit links it.
class TJuliusUnit {
 public:
  TJuliusUnit() {
    for (const AnsiString& line : SplitTextLines(JdOldCalData())) {
      const std::vector<AnsiString> fields = SplitCommaText(line);
      if (fields.size() < 2) ListIndexError(static_cast<int>(fields.size()));
      auto month = std::make_unique<TJDOldMonth>();
      month->StartJD = StrToInt(fields[0]);
      month->MonthCode = static_cast<Byte>(StrToInt(fields[1]));
      OldMonths.push_back(std::move(month));
    }
  }
  ~TJuliusUnit() { OldMonths.clear(); }
  TJuliusUnit(const TJuliusUnit&) = delete;
  TJuliusUnit& operator=(const TJuliusUnit&) = delete;
};

const TJuliusUnit JuliusUnit;

}  // namespace
