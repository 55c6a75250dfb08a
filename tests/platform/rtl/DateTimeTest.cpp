/*
 * Checks the date and time conversions and the seeded random generator. Dates are day numbers with
 * 1899-12-30 as day 0 and the time of day as the fraction, valid from 1-01-01 to 9999-12-31. The
 * tests cover encoding and decoding, the range checks, the time and date text formats, and that
 * one seed always gives the same draws.
 */
#include <cmath>
#include <tuple>

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Random.h"
#include "platform/rtl/SysUtils.h"
#include "tests/platform/rtl/TestUtil.h"

TEST(DateTime, EncodesAndDecodesDayNumbers) {
  // One known day: its year, month and day and the whole day number EncodeDate must return for it.
  struct Case {
    int y, m, d;
    double value;
  } cases[] = {{1899, 12, 30, 0}, {1899, 12, 31, 1}, {1900, 1, 1, 2}, {2001, 4, 11, 36992},
               {2000, 2, 29, 36585}, {1, 1, 1, -693593}, {9999, 12, 31, 2958465}, {1582, 10, 15, -115858}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(EncodeDate(c.y, c.m, c.d), c.value);
    int y, m, d;
    // Adding a time of day must not move the date: for 1-01-01 the value -693593 becomes
    // -693593.75, which still decodes to 1-01-01, because the fraction counts away from zero on
    // both sides.
    DecodeDate(c.value + (c.value < 0 ? -0.75 : 0.75), y, m, d);  // the time of day is |fraction|
    EXPECT_EQ(std::tie(y, m, d), std::tie(c.y, c.m, c.d));
  }
  // 2001 is no leap year, so February 29 is refused; years 0 and 10000 lie just outside the range.
  EXPECT_THROW(EncodeDate(2001, 2, 29), EConvertError);
  EXPECT_THROW(EncodeDate(0, 1, 1), EConvertError);
  EXPECT_THROW(EncodeDate(10000, 1, 1), EConvertError);
}

TEST(DateTime, TimeOfDayAndLongTimeFormat) {
  TDateTime t = EncodeDate(2001, 4, 11) + EncodeTime(13, 40, 38, 500);
  int h, m, s, ms;
  DecodeTime(t, h, m, s, ms);
  EXPECT_EQ(h, 13);
  EXPECT_EQ(m, 40);
  EXPECT_EQ(s, 38);
  EXPECT_EQ(ms, 500);
  EXPECT_EQ(TimeToStr(t), "13:40:38");
  EXPECT_EQ(TimeToStr(EncodeTime(9, 5, 7, 0)), "9:05:07");
  EXPECT_THROW(EncodeTime(24, 0, 0, 0), EConvertError);
  // Now must match Date() + Time() to within one second, which is 1/86400 of a day.
  EXPECT_LE(std::fabs(Now() - (Date() + Time())), 1.0 / 86400);
}

// Values whose day is outside 1-01-01 … 9999-12-31 have no date and no time: they are refused
// before any conversion to an integer; the first and last day still decode to their last moment.
TEST(DateTime, ValuesOutsideTheDateRangeAreRefused) {
  // One day past each end of the range, values too large for an integer, NaN and both infinities
  // are all refused by every decoder and formatter.
  const double refused[] = {-693594.0, 2958466.0, 1e19, -1e19, 1e308, NAN, INFINITY, -INFINITY};
  for (double v : refused) {
    SCOPED_TRACE(v);
    int a, b, c, d;
    EXPECT_THROW(DecodeDate(v, a, b, c), EConvertError);
    EXPECT_THROW(DecodeTime(v, a, b, c, d), EConvertError);
    EXPECT_THROW(DateToStr(v), EConvertError);
    EXPECT_THROW(TimeToStr(v), EConvertError);
  }
  int y, m, d, h, mi, s, ms;
  // The fraction .999 is almost midnight of the first day, yet it still counts as 1-01-01.
  DecodeDate(-693593.999, y, m, d);
  EXPECT_EQ(std::tie(y, m, d), std::make_tuple(1, 1, 1));
  DecodeDate(2958465.99999, y, m, d);
  EXPECT_EQ(std::tie(y, m, d), std::make_tuple(9999, 12, 31));
  DecodeTime(2958465.5, h, mi, s, ms);
  EXPECT_EQ(std::tie(h, mi, s, ms), std::make_tuple(12, 0, 0, 0));
}

TEST(DateTime, ShortDateFollowsTheJapaneseLocale) {
  EXPECT_EQ(ShortDateFormat(), "yyyy/MM/dd");
  EXPECT_EQ(DateToStr(EncodeDate(2001, 4, 11)), "2001/04/11");
}

TEST(RandomTest, SeededDrawsRepeatAndStayInRange) {
  // The seed is the milliseconds since midnight: ((13*60+40)*60+38)*1000+500 = 49238500.
  EXPECT_EQ(TimeOfDaySeed(13, 40, 38, 500), 49238500);
  RandSeed = 12345;
  int first[20];
  for (int& v : first) v = Random(100);
  // Setting the same seed again must repeat the same 20 draws, each within 0..99.
  RandSeed = 12345;
  for (int v : first) {
    EXPECT_EQ(Random(100), v);
    EXPECT_GE(v, 0);
    EXPECT_LT(v, 100);
  }
  Randomize();
  int histogram[15] = {};
  for (int i = 0; i < 15000; ++i) ++histogram[Random(15)];
  // 15000 draws over 15 values give about 1000 each; any value drawn 700 times or fewer fails the
  // test.
  for (int count : histogram) EXPECT_GT(count, 700);
}
