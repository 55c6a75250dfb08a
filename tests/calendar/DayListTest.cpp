/*
 * Tests the day-list rules and the day kinds built on them. Lines in UTF-8 are converted, parsed
 * by ParseDayList into rule lists, and matched day by day. DayKindOf and DayNamesOf then combine a
 * special-day list, a holiday list and the equinox and substitute switches into kinds and joined
 * names. DayFontIndexOf turns those kinds into a font by priority. Further tests cover rule fields
 * for each field count, parse failures that leave other lines in place, and the error for the days
 * missing from 1582.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "calendar/DayList.h"
#include "calendar/Julius.h"
#include "tests/calendar/ClientHolidays.h"

namespace {

// The parser and the name functions work on Shift-JIS strings, so each UTF-8 literal goes through
// Utf8ToSjis before it is compared or parsed.
AnsiString SJ(const char* utf8) { return Utf8ToSjis(utf8); }

TStringList LinesOf(const std::vector<const char*>& utf8) {
  TStringList lines;
  for (const char* l : utf8) lines.Add(SJ(l));
  return lines;
}

// ParseDayList may raise EConvertError; it passes through this helper, so only lists that parse
// fully come back from it.
TDayListRules RulesOf(const std::vector<const char*>& utf8) {
  TDayListRules rules;
  ParseDayList(rules, LinesOf(utf8));
  return rules;
}

struct Day {
  int y, m, d;
};

// Kinds and Names read the four members at call time, so a test can replace or clear the lists, or
// flip a switch, between calls. By default there are no special days, the client's holidays, and
// both switches on.
class DayKinds : public testing::Test {
 protected:
  TDayKinds Kinds(Day v) const { return DayKindOf(special, holidays, equinox, furikae, v.y, B(v.m), B(v.d)); }
  AnsiString Names(Day v) const { return DayNamesOf(special, holidays, equinox, furikae, v.y, B(v.m), B(v.d)); }
  // Narrows to Byte; the callers here pass months and days in 1 ... 31, which survive unchanged.
  static Byte B(int v) { return static_cast<Byte>(v); }

  TDayListRules special;
  TDayListRules holidays = RulesOf(ClientHolidayLines());
  bool equinox = true;
  bool furikae = true;
};

}  // namespace

TEST_F(DayKinds, HolidayListOfTheClient) {
  // The client list has 15 lines, and each has 7 fields, so each gives one rule.
  ASSERT_EQ(holidays.size(), 15u);
  const struct {
    Day day;
    const char* names;
  } cases[] = {
      {{1980, 1, 1}, "元旦"},        {{2001, 1, 1}, "元旦"},         {{2100, 1, 1}, "元旦"},
      {{1999, 1, 15}, "成人の日"},   {{1990, 1, 15}, "成人の日"},    {{2000, 1, 15}, ""},
      {{2000, 1, 10}, "成人の日"},   {{2001, 1, 8}, "成人の日"},     {{2002, 1, 14}, "成人の日"},
      {{1999, 1, 11}, ""},           {{2001, 1, 15}, ""},            {{1999, 10, 10}, "体育の日"},
      {{2000, 10, 10}, ""},          {{2000, 10, 9}, "体育の日"},    {{2001, 10, 8}, "体育の日"},
      {{2001, 2, 11}, "建国の日"},   {{2001, 4, 29}, "みどりの日"},  {{2001, 5, 3}, "憲法記念日"},
      {{2001, 5, 4}, "国民の休日"},  {{2001, 5, 5}, "こどもの日"},   {{2001, 7, 20}, "海の日"},
      {{2001, 9, 15}, "敬老の日"},   {{2001, 11, 3}, "文化の日"},    {{2001, 11, 23}, "勤労感謝の日"},
      {{2001, 12, 23}, "天皇誕生日"}, {{2000, 3, 20}, "春分の日"},    {{2001, 9, 23}, "秋分の日"},
      {{2001, 9, 24}, "振替休日"},   {{2001, 4, 11}, ""},            {{2001, 12, 24}, "振替休日"},
  };
  // The 1999 rules end in 1999 and the 2000 rules are weekday rules, so 2000-01-15 is empty and
  // 2000-01-10, the second Monday, is named. 2001-09-24 and 2001-12-24 follow Sundays that are
  // holidays.
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.day.y << '-' << c.day.m << '-' << c.day.d);
    EXPECT_EQ(Names(c.day), SJ(c.names));
    // Without special days, a name appears exactly when the day is a holiday or a substitute
    // holiday.
    EXPECT_EQ(Kinds(c.day).Contains(dkHoliday) || Kinds(c.day).Contains(dkFurikae), *c.names != 0);
  }
}

TEST_F(DayKinds, SubstituteHolidays) {
  // Every substitute holiday of 2000 ... 2002, found by walking the days.
  std::vector<int> found;
  // Walks day numbers and converts each one back, so the check covers every day of the three years
  // in order.
  for (int J = ToJulian(2000, 1, 1); J <= ToJulian(2002, 12, 31); ++J) {
    int y;
    Byte m, d;
    FromJulian(J, y, m, d);
    if (Kinds({y, m, d}).Contains(dkFurikae)) found.push_back(J);
  }
  std::vector<int> expected;
  for (Day v : {Day{2001, 2, 12}, Day{2001, 4, 30}, Day{2001, 9, 24}, Day{2001, 12, 24}, Day{2002, 5, 6},
                Day{2002, 9, 16}, Day{2002, 11, 4}})
    expected.push_back(ToJulian(v.y, B(v.m), B(v.d)));
  EXPECT_EQ(found, expected);

  // A Sunday holiday followed by a Monday holiday moves nothing to the Tuesday.
  EXPECT_EQ(Kinds({2003, 5, 4}), dkSunday | dkHoliday);
  // The Monday is a holiday in its own right and gets no substitute kind. The Tuesday after it
  // gets nothing.
  EXPECT_EQ(Kinds({2003, 5, 5}), TDayKinds(dkHoliday));
  EXPECT_TRUE(Kinds({2003, 5, 6}).Empty());
  EXPECT_EQ(Names({2003, 5, 6}), "");

  // The autumnal equinox on a Sunday.
  EXPECT_EQ(Kinds({2001, 9, 23}), dkSunday | dkHoliday);
  // The equinox on Sunday 2001-09-23 moves to Monday, which carries only the substitute kind.
  EXPECT_EQ(Kinds({2001, 9, 24}), TDayKinds(dkFurikae));

  // A special day on a Sunday is no holiday.
  special = RulesOf({"2001,2001,04,08,,,[山田年休]"});
  // A special day does not cancel the Sunday, and it does not count as a holiday, so the Monday
  // after it stays plain.
  EXPECT_EQ(Kinds({2001, 4, 8}), dkSunday | dkSpecialDay);
  EXPECT_TRUE(Kinds({2001, 4, 9}).Empty());
}

TEST_F(DayKinds, Switches) {
  furikae = false;
  // With substitutes off, the Sunday holiday keeps its kinds and the Monday loses its own.
  EXPECT_TRUE(Kinds({2001, 9, 24}).Empty());
  EXPECT_EQ(Names({2001, 9, 24}), "");
  EXPECT_EQ(Kinds({2001, 9, 23}), dkSunday | dkHoliday);

  furikae = true;
  equinox = false;
  // With the equinox off, 2001-09-23 is only a Sunday, has no name and gives no substitute Monday.
  EXPECT_EQ(Kinds({2001, 9, 23}), TDayKinds(dkSunday));
  EXPECT_EQ(Names({2001, 9, 23}), "");
  EXPECT_TRUE(Kinds({2001, 9, 24}).Empty());
  EXPECT_EQ(Names({2000, 3, 20}), "");
  // Holidays of the list still give substitute days.
  EXPECT_EQ(Kinds({2001, 2, 12}), TDayKinds(dkFurikae));
}

// Names come from the special rules in list order, duplicates included, with quoted fields kept
// exactly as written. The holiday names follow, all joined by commas.
TEST_F(DayKinds, NamesJoinInOrderWithQuoting) {
  special = RulesOf({"2001,2001,04,29,,,[山田年休]", "4,29,\"a b\"", "4,29,\"say \"\"hi\"\"\"", "4,29,[山田年休]"});
  EXPECT_EQ(Names({2001, 4, 29}), SJ("[山田年休],\"a b\",\"say \"\"hi\"\"\",[山田年休],みどりの日"));
  // In 2002 the rule limited to 2001 drops out, and the others still match.
  EXPECT_EQ(Names({2002, 4, 29}), SJ("\"a b\",\"say \"\"hi\"\"\",[山田年休],みどりの日"));

  holidays.clear();
  // A name field of two quote marks is returned as those two characters, not as an empty name.
  special = RulesOf({",,4,11,,,\"\""});
  EXPECT_EQ(Names({2001, 4, 11}), "\"\"");
  special.clear();
  EXPECT_EQ(Names({2001, 4, 11}), "");
}

// The cases set the priority: a special day beats a holiday or substitute, which beats Sunday,
// which beats Saturday, which beats a weekday.
TEST(DayFont, Priorities) {
  const struct {
    TDayKinds kinds;
    int font;
  } cases[] = {
      {TDayKinds(), cfWeekday},
      {TDayKinds(dkSaturday), cfSaturday},
      {TDayKinds(dkSunday), cfSunday},
      {dkSaturday | dkHoliday, cfHoliday},
      {dkSunday | dkHoliday, cfHoliday},
      {TDayKinds(dkFurikae), cfHoliday},
      {TDayKinds(dkSpecialDay), cfSpecialDay},
      {TDayKinds(dkSpecialDay) | dkSunday | dkHoliday, cfSpecialDay},
      {dkSaturday | dkSpecialDay, cfSpecialDay},
      {dkFurikae | dkSpecialDay, cfSpecialDay},
  };
  for (const auto& c : cases) EXPECT_EQ(DayFontIndexOf(c.kinds), c.font) << int(c.kinds.Bits());
  // The font indices are fixed numbers, and 3 is not among them.
  EXPECT_EQ(cfWeekday, 0);
  EXPECT_EQ(cfSaturday, 1);
  EXPECT_EQ(cfSunday, 2);
  EXPECT_EQ(cfHoliday, 4);
  EXPECT_EQ(cfSpecialDay, 5);
}

TEST_F(DayKinds, FontOfRealDays) {
  special = RulesOf({"2001,2001,09,23,,,[山田年休]"});
  // 2001-09-23 is a special day, the equinox and a Sunday at once, and the special day wins.
  EXPECT_EQ(DayFontIndexOf(Kinds({2001, 9, 23})), cfSpecialDay);  // special, holiday and Sunday
  EXPECT_EQ(DayFontIndexOf(Kinds({2001, 9, 24})), cfHoliday);     // substitute holiday
  EXPECT_EQ(DayFontIndexOf(Kinds({2001, 11, 3})), cfHoliday);     // holiday on a Saturday
  EXPECT_EQ(DayFontIndexOf(Kinds({2001, 11, 10})), cfSaturday);
  EXPECT_EQ(DayFontIndexOf(Kinds({2001, 11, 11})), cfSunday);
  EXPECT_EQ(DayFontIndexOf(Kinds({2001, 11, 12})), cfWeekday);
}

// The field count picks the form. 3 fields are month, day, name. 4 fields are month, week,
// weekday, name. 5 fields are year, mode, month, day, name. 6 fields are year, mode, month, week,
// weekday, name. 7 fields are from, to, month, day, weekday, week, name. Weekday 1 is Sunday, so
// "1,2,2" means week 2 with weekday 2, the second Monday.
TEST(DayListRules, FormsAndMatches) {
  const struct {
    const char* line;
    Day day;
    bool match;
  } cases[] = {
      // 3 fields: every year.
      {"1,15,x", {1999, 1, 15}, true},
      {"1,15,x", {2030, 1, 15}, true},
      {"1,15,x", {2001, 1, 16}, false},
      {"1,15,x", {2001, 2, 15}, false},
      // 4 fields: the second Monday of January.
      {"1,2,2,x", {2001, 1, 8}, true},
      {"1,2,2,x", {2001, 1, 15}, false},
      {"1,2,2,x", {2001, 1, 1}, false},
      {"1,2,2,x", {1950, 1, 9}, true},
      // 5 fields with mode 1: up to 1999.
      {"1999,1,1,15,x", {1999, 1, 15}, true},
      {"1999,1,1,15,x", {1980, 1, 15}, true},
      {"1999,1,1,15,x", {2000, 1, 15}, false},
      // 6 fields with mode 2: from 2000.
      {"2000,2,1,2,2,x", {2000, 1, 10}, true},
      {"2000,2,1,2,2,x", {2002, 1, 14}, true},
      {"2000,2,1,2,2,x", {1999, 1, 11}, false},
      // 5 fields with mode 0: that year only.
      {"2001,0,5,4,x", {2001, 5, 4}, true},
      {"2001,0,5,4,x", {2002, 5, 4}, false},
      {"2001,0,5,4,x", {2000, 5, 4}, false},
      // Another mode: no limit, and the year field is not read.
      {"abc,9,5,4,x", {1900, 5, 4}, true},
      {"abc,9,5,4,x", {2100, 5, 4}, true},
      {"1999,01,5,4,x", {2100, 5, 4}, true},
      {"1999,,5,4,x", {2100, 5, 4}, true},
      // 7 fields: a wrapped year range.
      {"2010,2000,1,1,,,x", {2010, 1, 1}, true},
      {"2010,2000,1,1,,,x", {2011, 1, 1}, true},
      {"2010,2000,1,1,,,x", {2000, 1, 1}, true},
      {"2010,2000,1,1,,,x", {1999, 1, 1}, true},
      {"2010,2000,1,1,,,x", {2005, 1, 1}, false},
      {"2000,2010,1,1,,,x", {2005, 1, 1}, true},
      {"2000,2010,1,1,,,x", {2011, 1, 1}, false},
      {"2000,2000,1,1,,,x", {2000, 1, 1}, true},
      // A week without a weekday is not looked at.
      {",,1,,,2,x", {2001, 1, 1}, true},
      {",,1,,,2,x", {2001, 1, 31}, true},
      {",,1,,,2,x", {2001, 2, 1}, false},
      // A weekday without a week: every Sunday of the month.
      {",,4,,1,,x", {2001, 4, 1}, true},
      {",,4,,1,,x", {2001, 4, 29}, true},
      {",,4,,1,,x", {2001, 4, 30}, false},
      // The fifth week.
      {",,4,,1,5,x", {2001, 4, 29}, true},
      {",,4,,1,5,x", {2001, 4, 22}, false},
      // Blanks end fields like commas.
      {"1 1 x", {2001, 1, 1}, true},
      {"1 1 x", {2001, 1, 2}, false},
      // A month of 257 keeps its low 8 bits.
      {"257,1,x", {2001, 1, 1}, true},
      // A schedule entry.
      {"2001,2001,04,11,,,[山田年休]", {2001, 4, 11}, true},
      {"2001,2001,04,11,,,[山田年休]", {2002, 4, 11}, false},
      {"2001,2001,04,11,,,[山田年休]", {2001, 4, 12}, false},
      {"$7D1,$7D1,$4,$B,,,hex", {2001, 4, 11}, true},
  };
  // Each line is parsed on its own and must give exactly one rule.
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.line << " @ " << c.day.y << '-' << c.day.m << '-' << c.day.d);
    TDayListRules rules = RulesOf({c.line});
    ASSERT_EQ(rules.size(), 1u);
    EXPECT_EQ(rules[0]->Match(c.day.y, static_cast<Byte>(c.day.m), static_cast<Byte>(c.day.d)), c.match);
  }
}

TEST(DayListRules, FieldsOfEachForm) {
  // Weekday and week fields are stored apart. For example, "1,2,3,b" gives week 2 and weekday 3.
  // Empty 7-field lines read as zeros with open years, and a month of 257 becomes 1.
  TDayListRules rules = RulesOf({"1,15,a", "1,2,3,b", "1999,0,2,3,c", "2000,1,3,4,5,d", "1,2,3,4,5,6,e",
                                 ",,,,,,f", "257,1,g"});
  ASSERT_EQ(rules.size(), 7u);
  // YearOpen equals the lowest 32-bit int and marks an unbounded end of the year range.
  const int open = TBinaryDayListItem::YearOpen;
  EXPECT_EQ(open, -2147483647 - 1);
  const struct {
    int day, month, weekday, week, from, to;
    const char* name;
  } expected[] = {
      {15, 1, 0, 0, open, open, "a"}, {0, 1, 3, 2, open, open, "b"}, {3, 2, 0, 0, 1999, 1999, "c"},
      {0, 3, 5, 4, open, 2000, "d"},  {4, 3, 5, 6, 1, 2, "e"},       {0, 0, 0, 0, open, open, "f"},
      {1, 1, 0, 0, open, open, "g"},
  };
  for (size_t i = 0; i < rules.size(); ++i) {
    SCOPED_TRACE(i);
    const TBinaryDayListItem& r = *rules[i];
    EXPECT_EQ(r.DayOfMonth, expected[i].day);
    EXPECT_EQ(r.MonthNumber, expected[i].month);
    EXPECT_EQ(r.WeekdayNumber, expected[i].weekday);
    EXPECT_EQ(r.WeekOfMonth, expected[i].week);
    EXPECT_EQ(r.YearFrom, expected[i].from);
    EXPECT_EQ(r.YearTo, expected[i].to);
    EXPECT_EQ(r.DayName, expected[i].name);
  }
  // A year field that holds the open value itself counts as open.
  TDayListRules openYear = RulesOf({"-2147483648,-2147483648,1,1,,,x"});
  // A rule whose from and to years both hold the open value matches year 1, so neither end limits
  // it.
  EXPECT_TRUE(openYear[0]->Match(1, 1, 1));
}

TEST(DayListRules, OtherFieldCountsGiveNoRule) {
  // Only "1,1,a" has a valid count. The others have 0, 1, 2, 8 or 9 fields; the blank inside the
  // bracketed name makes 8. None of them raises, since RulesOf would otherwise pass the error on.
  TDayListRules rules = RulesOf({"", "   ", "x", "1,x", "1,1,a", "1,2,3,4,5,6,7,8", "2001,2001,04,11,,,[山田 年休]",
                                 "1,2,3,4,5,6,7,8,9"});
  ASSERT_EQ(rules.size(), 1u);
  EXPECT_EQ(rules[0]->DayName, "a");
}

TEST(DayListRules, ParsingReplacesTheRules) {
  TDayListRules rules = RulesOf({"1,1,a", "2,2,b"});
  // Parsing clears the list first, so old rules never survive, even when the new lines are empty.
  ParseDayList(rules, LinesOf({"3,3,c"}));
  ASSERT_EQ(rules.size(), 1u);
  EXPECT_EQ(rules[0]->DayName, "c");
  ParseDayList(rules, TStringList());
  EXPECT_TRUE(rules.empty());
}

// A line with a field that is no integer gives no rule; the lines before and after it keep
// theirs, and the first failure is raised at the end with the field in its message.
TEST(DayListRules, AFailingLineIsLeftOutAndTheOthersAreRead) {
  const struct {
    const char* line;
    const char* bad;  // the field named in the message
  } cases[] = {
      {"x,15,bad", "x"},
      {"1,,bad", ""},
      {"1,2,x,bad", "x"},
      {"abc,0,5,4,nm", "abc"},
      {"abc,2,5,2,1,nm", "abc"},
      {"1999,0,,4,nm", ""},
      {"2000,zz,1,1,,,nm", "zz"},
      {",,1,1,1,w,nm", "w"},
      {"1,99999999999,nm", "99999999999"},
      {"ＡＢ,1,nm", "ＡＢ"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    // The bad line sits between two good lines, and a second bad line follows them. The message
    // names the first bad field, and the later line is still skipped.
    TStringList lines = LinesOf({"1,1,first", c.line, "2,2,second", "q,1,later failure"});
    // The old rule is gone after the failure, which shows the list is cleared before any line is
    // read.
    TDayListRules rules = RulesOf({"9,9,old"});
    try {
      ParseDayList(rules, lines);
      ADD_FAILURE() << "no error";
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), SJ((std::string("'") + c.bad + "' は整数ではありません").c_str()));
    }
    ASSERT_EQ(rules.size(), 2u);
    EXPECT_EQ(rules[0]->DayName, "first");
    EXPECT_EQ(rules[1]->DayName, "second");
    EXPECT_EQ(rules[1]->MonthNumber, 2);
    EXPECT_EQ(rules[1]->DayOfMonth, 2);
    // The parser leaves its input list untouched.
    EXPECT_EQ(lines.Count(), 4);
  }
}

// One corrupt special-day line marks no day: weekends and holidays keep their kinds.
TEST(DayListRules, ACorruptLineMarksNoDay) {
  TDayListRules special;
  EXPECT_THROW(ParseDayList(special, LinesOf({"January,1,x", "4,10,a"})), EConvertError);
  const TDayListRules holidays = RulesOf({",,4,29,,,h"});
  // 2001-04-14 is a Saturday.
  EXPECT_EQ(DayKindOf(special, holidays, true, true, 2001, 4, 14), TDayKinds(dkSaturday));
  EXPECT_EQ(DayKindOf(special, holidays, true, true, 2001, 4, 29), dkSunday | dkHoliday);
  EXPECT_EQ(DayKindOf(special, holidays, true, true, 2001, 4, 11), TDayKinds());
  // The good line after the corrupt one still marks its day.
  EXPECT_EQ(DayKindOf(special, holidays, true, true, 2001, 4, 10), TDayKinds(dkSpecialDay));
  EXPECT_EQ(DayNamesOf(special, holidays, true, true, 1500, 12, 31), "");
}

TEST(DayListRules, WeekdayRulesRaiseForTheMissingDays) {
  TDayListRules rules = RulesOf({",,10,,2,,x"});
  // Matching a weekday rule needs the weekday of the day itself, and 1582-10-10 has no day number,
  // so the conversion error comes out.
  EXPECT_THROW(rules[0]->Match(1582, 10, 10), EJuliusError);
  EXPECT_FALSE(rules[0]->Match(1582, 10, 4));  // a Thursday
  TDayListRules empty;
  // DayKindOf raises for that day even with no rules, since the day's own weekday is needed for
  // its kinds.
  EXPECT_THROW(DayKindOf(empty, empty, true, true, 1582, 10, 10), EJuliusError);
}
