#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "calendar/Julius.h"

namespace {

struct Ymd {
  int y;
  int m;
  int d;
  bool operator==(const Ymd&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Ymd& v) { return os << v.y << '-' << v.m << '-' << v.d; }

Ymd DateOf(int J) {
  int y;
  Byte m, d;
  FromJulian(J, y, m, d);
  return {y, m, d};
}

int JD(const Ymd& v) { return ToJulian(v.y, static_cast<Byte>(v.m), static_cast<Byte>(v.d)); }

}  // namespace

TEST(JulianDay, KnownDayNumbers) {
  const struct {
    Ymd date;
    int jd;
  } cases[] = {
      {{2000, 1, 1}, 2451545},   {{2001, 4, 11}, 2452011}, {{1900, 1, 1}, 2415021},
      {{9999, 12, 31}, 5373484}, {{1, 1, 1}, 1721424},     {{0, 1, 1}, 1721058},
      {{-4712, 1, 1}, 0},        {{1582, 10, 4}, 2299160}, {{1582, 10, 15}, 2299161},
      {{-1, 12, 31}, 1721057},   {{-4713, 12, 31}, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.date);
    EXPECT_EQ(JD(c.date), c.jd);
    EXPECT_EQ(DateOf(c.jd), c.date);
  }
}

TEST(JulianDay, RollOverIntoNeighbouringMonths) {
  const struct {
    Ymd given;
    Ymd same;
  } cases[] = {
      {{2001, 0, 15}, {2000, 12, 15}}, {{2001, 13, 15}, {2002, 1, 15}}, {{2001, 14, 1}, {2002, 2, 1}},
      {{2001, 2, 31}, {2001, 3, 3}},   {{2000, 3, 0}, {2000, 2, 29}},   {{2001, 1, 0}, {2000, 12, 31}},
      {{2001, 3, 0}, {2001, 2, 28}},   {{2001, 2, 30}, {2001, 3, 2}},   {{1582, 10, 0}, {1582, 9, 30}},
      {{1582, 10, 32}, {1582, 11, 1}}, {{2001, 12, 255}, {2002, 8, 12}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.given);
    EXPECT_EQ(JD(c.given), JD(c.same));
  }
  // Read in the Julian calendar, because of the month as passed, and continued past the gap.
  EXPECT_EQ(JD({1582, 9, 40}), 2299166);
  EXPECT_EQ(DateOf(2299166), (Ymd{1582, 10, 20}));
}

TEST(JulianDay, TheTenMissingDaysRaise) {
  for (int d = 5; d <= 14; ++d) {
    SCOPED_TRACE(d);
    try {
      ToJulian(1582, 10, static_cast<Byte>(d));
      ADD_FAILURE() << "no error";
    } catch (const EJuliusError& e) {
      EXPECT_EQ(e.Message(), Utf8ToSjis("1582/10/5-10/14は存在しません。"));
    }
    EXPECT_THROW(IsValidDate(1582, 10, static_cast<Byte>(d)), EJuliusError);
  }
  EXPECT_EQ(DateOf(2299160), (Ymd{1582, 10, 4}));
  EXPECT_EQ(DateOf(2299161), (Ymd{1582, 10, 15}));
}

// Walks every day of the years 1 ... 9999 with a calendar counted independently of the
// formulas (Julian leap years up to 1582-10-04, then Gregorian ones; the formulas know no
// 4000-year exception) and checks both directions for each.
TEST(JulianDay, RoundTripForEveryDateOfYears1To9999) {
  auto leap = [](int y) { return y < 1582 ? y % 4 == 0 : (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; };
  const int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  Ymd date{1, 1, 1};
  int J = 1721424;
  long failures = 0;
  for (; date.y <= 9999; ++J) {
    int y;
    Byte m, d;
    FromJulian(J, y, m, d);
    if (Ymd{y, m, d} != date || JD(date) != J) {
      if (++failures <= 5) ADD_FAILURE() << "J " << J << " date " << date << " came back " << Ymd{y, m, d};
    }
    // The next day.
    if (date == Ymd{1582, 10, 4}) {
      date.d = 15;
    } else if (date.d < lengths[date.m - 1] + (date.m == 2 && leap(date.y) ? 1 : 0)) {
      ++date.d;
    } else {
      date.d = 1;
      if (++date.m > 12) {
        date.m = 1;
        ++date.y;
      }
    }
  }
  EXPECT_EQ(failures, 0);
  EXPECT_EQ(J - 1, 5373484);
}

TEST(JulianDay, Weekdays) {
  const struct {
    int jd;
    int weekday;
  } cases[] = {
      {2451545, 7}, {2452011, 4}, {2299160, 5}, {2299161, 6}, {0, 2}, {-1, 1}, {2451546, 1}, {2451547, 2},
  };
  for (const auto& c : cases) EXPECT_EQ(JulianWeekday(c.jd), c.weekday) << c.jd;
}

TEST(JulianDay, LeapYears) {
  const struct {
    int year;
    bool leap;
  } cases[] = {
      {1500, true},  {1582, false}, {1584, true},  {1700, false}, {1900, false},  {2000, true},   {2001, false},
      {2004, true},  {2100, false}, {2400, true},  {4000, false}, {8000, false},  {12000, false}, {0, true},
      {-4, true},    {-1, false},   {-100, true},  {1200, true},
  };
  for (const auto& c : cases) EXPECT_EQ(IsLeapYear(c.year), c.leap) << c.year;
}

TEST(JulianDay, MonthLengths) {
  const struct {
    int year;
    int month;
    int days;
  } cases[] = {
      {2000, 2, 29}, {1900, 2, 28}, {1500, 2, 29}, {4000, 2, 28}, {2001, 4, 30},
      {2001, 1, 31}, {2001, 12, 31}, {2001, 2, 28}, {2004, 2, 29},
      {2001, 0, 0},  {2001, 13, 0},  // no month: no length, and no read outside the table
  };
  for (const auto& c : cases)
    EXPECT_EQ(DaysInMonth(c.year, static_cast<Byte>(c.month)), c.days) << c.year << '-' << c.month;
}

TEST(JulianDay, ValidDates) {
  const struct {
    Ymd date;
    bool valid;
  } cases[] = {
      {{2001, 2, 29}, false}, {{2000, 2, 29}, true},   {{4000, 2, 29}, true},  {{2001, 4, 31}, false},
      {{2001, 13, 1}, false}, {{2001, 1, 0}, false},   {{2001, 0, 1}, false},  {{1582, 10, 4}, true},
      {{1582, 10, 15}, true}, {{1500, 2, 29}, true},   {{1700, 2, 29}, false}, {{9999, 12, 31}, true},
      {{2001, 4, 30}, true},  {{2001, 12, 32}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.date);
    EXPECT_EQ(IsValidDate(c.date.y, static_cast<Byte>(c.date.m), static_cast<Byte>(c.date.d)), c.valid);
  }
  // The formulas know no 4000-year exception: the day after 4000-02-28 is 4000-02-29.
  EXPECT_EQ(DateOf(JD({4000, 2, 28}) + 1), (Ymd{4000, 2, 29}));
}

TEST(JulianDay, DateTimeValues) {
  EXPECT_EQ(DateTimeToJulian(EncodeDate(2001, 4, 11)), 2452011);
  EXPECT_EQ(DateTimeToJulian(EncodeDate(2001, 4, 11) + EncodeTime(23, 59, 59, 999)), 2452011);
  EXPECT_EQ(DateTimeToJulian(EncodeDate(1900, 1, 1)), 2415021);
  EXPECT_EQ(JulianToDateTime(2452011), EncodeDate(2001, 4, 11));
  EXPECT_EQ(JulianToDateTime(5373484), EncodeDate(9999, 12, 31));
  EXPECT_EQ(JulianToDateTime(2415021), 2.0);
  EXPECT_THROW(JulianToDateTime(5373485), EConvertError);  // 10000-01-01
  // A proleptic Gregorian date of the ten missing days reaches ToJulian as it is.
  EXPECT_THROW(DateTimeToJulian(EncodeDate(1582, 10, 10)), EJuliusError);
}

TEST(JulianDay, EquinoxDays) {
  const struct {
    int year;
    Ymd vernal;  // month and day; 0 when not checked
    Ymd autumnal;
  } cases[] = {
      {1900, {0, 3, 21}, {0, 9, 23}}, {2000, {0, 3, 20}, {0, 9, 23}}, {2002, {0, 3, 21}, {0, 0, 0}},
      {2012, {0, 3, 20}, {0, 9, 22}}, {2024, {0, 3, 20}, {0, 9, 22}}, {2025, {0, 0, 0}, {0, 9, 23}},
      {2100, {0, 3, 20}, {0, 9, 23}}, {2001, {0, 3, 20}, {0, 9, 23}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.year);
    if (c.vernal.m) {
      Ymd v = DateOf(VernalEquinoxJulian(c.year));
      EXPECT_EQ(v, (Ymd{c.year, c.vernal.m, c.vernal.d}));
      EXPECT_TRUE(IsVernalEquinoxDay(c.year, static_cast<Byte>(v.m), static_cast<Byte>(v.d)));
    }
    if (c.autumnal.m) {
      Ymd a = DateOf(AutumnalEquinoxJulian(c.year));
      EXPECT_EQ(a, (Ymd{c.year, c.autumnal.m, c.autumnal.d}));
      EXPECT_TRUE(IsAutumnalEquinoxDay(c.year, static_cast<Byte>(a.m), static_cast<Byte>(a.d)));
    }
  }
  // 2012's autumnal series ends at 2456193.9978..., a hair below the next day.
  EXPECT_EQ(AutumnalEquinoxJulian(2012), 2456193);
  EXPECT_TRUE(IsVernalEquinoxDay(2000, 3, 20));
  EXPECT_FALSE(IsVernalEquinoxDay(2000, 3, 21));
  EXPECT_TRUE(IsAutumnalEquinoxDay(2012, 9, 22));
  EXPECT_FALSE(IsAutumnalEquinoxDay(2012, 9, 23));
  EXPECT_FALSE(IsAutumnalEquinoxDay(2012, 3, 20));
}

namespace {
// FNV-1a over the results, in the order they are computed.
struct Digest {
  std::uint64_t h = 14695981039346656037ull;
  void Add(std::int64_t v) {
    for (int i = 0; i < 8; ++i) {
      h ^= static_cast<std::uint8_t>(v >> (8 * i));
      h *= 1099511628211ull;
    }
  }
};

// Years in and beyond every range the formulas are meant for, down to the 32-bit extremes where
// the intermediate values no longer fit an integer.
std::vector<int> ProbeYears() {
  std::vector<int> years;
  for (int y = -10000; y <= 10000; ++y) years.push_back(y);
  for (long long y = 10001; y <= 2147483647; y = y * 3 / 2 + 1) {
    years.push_back(static_cast<int>(y));
    years.push_back(static_cast<int>(-y));
  }
  for (int y : {2147483647, 2147483646, -2147483647 - 1, -2147483647, 5879610, -5884323, 5874898})
    years.push_back(y);
  return years;
}
}  // namespace

// Every result of the day-number and equinox formulas over wide ranges of arguments, rolled-over
// and absurd ones included, matches the digest recorded from the engine's first version: a faster
// truncation or a cached equinox must not change a single value.
TEST(JulianDay, ResultsMatchTheirRecordedDigest) {
  const std::vector<int> years = ProbeYears();
  Digest toJulian;
  for (int y : years)
    for (int m : {0, 1, 2, 3, 9, 10, 11, 12, 13, 14})
      for (int d : {0, 1, 4, 5, 15, 28, 29, 30, 31, 255}) {
        if (y == 1582 && m == 10 && d >= 5 && d <= 14) continue;
        toJulian.Add(ToJulian(y, static_cast<Byte>(m), static_cast<Byte>(d)));
      }
  EXPECT_EQ(toJulian.h, 4815789972604633748u) << "ToJulian";

  Digest fromJulian;
  auto from = [&fromJulian](int J) {
    const Ymd v = DateOf(J);
    fromJulian.Add(v.y);
    fromJulian.Add(v.m);
    fromJulian.Add(v.d);
  };
  for (int J = -2000000; J <= 6000000; J += 3) from(J);
  for (long long J = 6000001; J <= 2147483647; J = J * 5 / 4 + 7) {
    from(static_cast<int>(J));
    from(static_cast<int>(-J));
  }
  for (int k = 0; k < 1000; ++k) {
    from(2147483647 - k);
    from(-2147483647 - 1 + k);
  }
  EXPECT_EQ(fromJulian.h, 8317309605761409587u) << "FromJulian";

  Digest equinox;
  for (int y : years) {
    equinox.Add(VernalEquinoxJulian(y));
    equinox.Add(AutumnalEquinoxJulian(y));
  }
  EXPECT_EQ(equinox.h, 4658392064437760622u) << "equinox days";
}

// The equinox tests give the same answers however the years are visited (a year asked for again
// after others, neighbouring years in turn), for every day of the two months.
TEST(JulianDay, EquinoxDayTestsInAnyOrder) {
  for (int y : {2001, 2000, 2001, 1999, 2012, 2013, 2012, -300, 9999, 2012}) {
    SCOPED_TRACE(y);
    const Ymd v = DateOf(VernalEquinoxJulian(y)), a = DateOf(AutumnalEquinoxJulian(y));
    for (int d = 1; d <= 31; ++d) {
      EXPECT_EQ(IsVernalEquinoxDay(y, 3, static_cast<Byte>(d)), v.m == 3 && v.d == d);
      EXPECT_EQ(IsAutumnalEquinoxDay(y, 9, static_cast<Byte>(d)), a.m == 9 && a.d == d);
    }
  }
}
