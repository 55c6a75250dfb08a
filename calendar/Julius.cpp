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

// Steps 1 and 2 shared by both calendars: the month moved behind February, and the days of the
// whole years before it.
void YearPart(int Y, Byte M, int& m, int& y, int& C) {
  if (M < 3) {
    m = M + 12;
    y = Wrap(std::int64_t{Y} - 1);
  } else {
    m = M;
    y = Y;
  }
  C = Y > 0 ? Trunc(365.25L * y) : Trunc(365.25L * y - 0.75L);
}

// The common tail of both day-number-to-date formulas.
void DateFromA(int a, int& Y, Byte& M, Byte& D) {
  const int b = Trunc((a - 122.1L) / 365.25L);
  const int c = Trunc(b * 365.25L);
  const int d = Trunc(Wrap(std::int64_t{a} - c) / 30.6001L);
  D = static_cast<Byte>(Wrap(std::int64_t{a} - c - Trunc(d * 30.6001L)));
  M = static_cast<Byte>(d < 13.5L ? d - 1 : d - 13);
  Y = M > 2.5L ? Wrap(std::int64_t{b} - 4716) : Wrap(std::int64_t{b} - 4715);
}

// One equinox series: six angles base + slope * y in degrees, then the correction terms.
struct EquinoxSeries {
  Extended base[6];
  Extended slope[6];
  Extended k;   // per-year term of the correction
  Extended R;   // days per year
  Extended C0;  // day number of the equinox of 2000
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

int EquinoxJulian(int Y, const EquinoxSeries& s) {
  const Extended y = Wrap(std::int64_t{Y} - 2000);
  Extended sine[6];
  for (int i = 0; i < 6; ++i) sine[i] = std::sin(((s.base[i] + s.slope[i] * y) / 180.0L) * kPi);
  const Extended S = ((sine[0] + sine[1]) + sine[2]) + sine[3];
  Extended P = S * 0.002L + y * s.k;
  P = sine[4] * 0.001L + P;
  P = sine[5] * 0.005L + P;
  P = ToDouble(P);
  const Extended Q = ToDouble((y * 0.0000001L) * y - P);
  return Trunc((y * s.R + s.C0) + Q);
}

}  // namespace

// ---- dates and day numbers

int JulianCalendarToJD(int Y, Byte M, Byte D) {
  int m, y, C;
  YearPart(Y, M, m, y, C);
  return Wrap(std::int64_t{Trunc((m + 1) * 30.6001L)} + 1720995 + C + D);
}

int GregorianToJD(int Y, Byte M, Byte D) {
  int m, y, C;
  YearPart(Y, M, m, y, C);
  const int A = Trunc(y / 100.0L);
  const int B = Wrap(2 - std::int64_t{A} + Trunc(A / 4.0L));
  return Wrap(std::int64_t{Trunc((m + 1) * 30.6001L)} + 1720995 + B + C + D);
}

void JDToJulianCalendar(int J, int& Y, Byte& M, Byte& D) { DateFromA(Wrap(std::int64_t{J} + 1524), Y, M, D); }

void JDToGregorian(int J, int& Y, Byte& M, Byte& D) {
  const int alpha = Trunc((J - 1867216.25L) / 36524.25L);
  DateFromA(Wrap(std::int64_t{J} + 1 + alpha - Trunc(alpha / 4.0L) + 1524), Y, M, D);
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
  int y;
  Byte m, d;
  FromJulian(ToJulian(Y, M, D), y, m, d);
  return y == Y && m == M && d == D;
}

int DateTimeToJulian(TDateTime T) {
  int y, m, d;
  DecodeDate(T, y, m, d);
  return ToJulian(y, static_cast<Byte>(m), static_cast<Byte>(d));
}

TDateTime JulianToDateTime(int J) {
  int y;
  Byte m, d;
  FromJulian(J, y, m, d);
  return EncodeDate(y, m, d);
}

// ---- equinox days

int VernalEquinoxJulian(int Y) { return EquinoxJulian(Y, kVernal); }

int AutumnalEquinoxJulian(int Y) { return EquinoxJulian(Y, kAutumnal); }

namespace {
// The month and day of one series' equinox for the last few years asked for, per thread: the
// views ask for every drawn day, and the days of a view lie in one or two years.
class EquinoxDayCache {
 public:
  explicit EquinoxDayCache(const EquinoxSeries& Series) : series_(Series) {}

  bool Is(int Y, Byte M, Byte D) {
    Entry& e = entries_[static_cast<unsigned>(Y) % kEntries];
    if (!e.valid || e.year != Y) {
      int y;
      FromJulian(EquinoxJulian(Y, series_), y, e.month, e.day);
      e.year = Y;
      e.valid = true;
    }
    return e.month == M && e.day == D;
  }

 private:
  static constexpr unsigned kEntries = 4;
  struct Entry {
    int year = 0;
    bool valid = false;
    Byte month = 0, day = 0;
  };
  const EquinoxSeries& series_;
  Entry entries_[kEntries];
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
  Byte m, d;
  OldCalendarDate(J, m, d);
  if (m == 0) return 0;
  if (m > 100) m -= 100;
  return static_cast<Byte>(((m - 1) + (d - 1)) % 6 + 1);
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
