/*
 * Checks the old-calendar table embedded in the program against its source text, checks its line
 * format, and checks the OldMonths list built from it before main runs. It then looks up month
 * code, day in month and rokuyo for chosen days, including days outside the table, and the rokuyo
 * name list.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "calendar/Julius.h"

TEST(OldCalendarTable, EmbeddedDataIsTheTable) {
  const std::string data(JdOldCalData());
  EXPECT_EQ(data.size(), 2939u);
  EXPECT_EQ(data, LoadFileBytes(KORINTA_SOURCE_DIR "/calendar/JDOLDCAL.txt"));

  // 260 lines, each "day,code" with CR LF, and no other line end.
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = data.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(data.substr(start, end - start));
  // start reaching the end shows the data ends with CR LF and leaves no unterminated piece.
  EXPECT_EQ(start, data.size());
  ASSERT_EQ(lines.size(), 260u);
  EXPECT_EQ(lines.front(), "2447889,12");
  EXPECT_EQ(lines.back(), "2455537,11");
  for (const std::string& line : lines) {
    EXPECT_EQ(line.find_first_not_of("0123456789,"), std::string::npos) << line;
    // The comma at position 7 means every start day has seven digits.
    EXPECT_EQ(line.find(','), 7u) << line;
  }

  std::vector<std::string> leap;
  for (const std::string& line : lines)
    if (line.size() == 11) leap.push_back(line);
  EXPECT_EQ(leap, (std::vector<std::string>{"2448066,105", "2449100,103", "2449986,108", "2450989,105",
                                            "2452053,104", "2453086,102", "2453972,107", "2455006,105"}));
}

TEST(OldCalendarTable, LoadedBeforeMain) {
  ASSERT_EQ(OldMonths.size(), 260u);
  EXPECT_EQ(OldMonths.front()->StartJD, 2447889);
  EXPECT_EQ(OldMonths.front()->MonthCode, 12);
  EXPECT_EQ(OldMonths.back()->StartJD, 2455537);
  EXPECT_EQ(OldMonths.back()->MonthCode, 11);
  for (size_t i = 1; i < OldMonths.size(); ++i) {
    // Consecutive starts 29 or 30 days apart also prove the list is in ascending order.
    const int length = OldMonths[i]->StartJD - OldMonths[i - 1]->StartJD;
    EXPECT_TRUE(length == 29 || length == 30) << OldMonths[i - 1]->StartJD;
  }
}

TEST(OldCalendarTable, MonthDayAndRokuyo) {
  const struct {
    int y, m, d;
    int code, day, rokuyo;
  } cases[] = {
      {1989, 12, 27, 0, 0, 0},    {1989, 12, 28, 12, 1, 6},  {2000, 1, 1, 11, 25, 5},  {2001, 1, 24, 1, 1, 1},
      {2001, 4, 11, 3, 18, 2},    {2001, 5, 23, 104, 1, 4},  {2001, 6, 20, 104, 29, 2}, {2001, 6, 21, 5, 1, 5},
      {2004, 3, 21, 102, 1, 2},   {2009, 6, 23, 105, 1, 5},  {2010, 12, 5, 10, 30, 3}, {2010, 12, 6, 0, 0, 0},
      {2011, 1, 1, 0, 0, 0},      {1990, 6, 22, 5, 30, 4},   {1990, 6, 23, 105, 1, 5}, {1900, 1, 1, 0, 0, 0},
      {2006, 8, 24, 107, 1, 1},   {2006, 9, 22, 8, 1, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.y << '-' << c.m << '-' << c.d);
    const int J = ToJulian(c.y, static_cast<Byte>(c.m), static_cast<Byte>(c.d));
    // Presetting 99 shows that OldCalendarDate writes zeros for days it cannot place.
    Byte code = 99, day = 99;
    OldCalendarDate(J, code, day);
    EXPECT_EQ(code, c.code);
    // 2010-12-06 is day 2455537, the last start in the table, yet it gives 0; the last line only
    // closes the table.
    EXPECT_EQ(day, c.day);
    EXPECT_EQ(RokuyoOf(J), c.rokuyo);
  }
  // Rokuyo 0 is what days outside the table get, extreme day numbers included.
  EXPECT_EQ(RokuyoOf(-2147483647 - 1), 0);
  EXPECT_EQ(RokuyoOf(2147483647), 0);
}

TEST(OldCalendarTable, RokuyoNames) {
  // Index 0 is the name for that outside value.
  const char* names[] = {"不明", "先勝", "友引", "先負", "仏滅", "大安", "赤口"};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(RokuyoNames[i], Utf8ToSjis(names[i])) << i;
}
