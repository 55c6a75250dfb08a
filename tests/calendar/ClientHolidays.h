#pragma once
// The holiday list the client keeps with its main window (UTF-8 lines), for the calendar tests
// and benchmarks.
#include <vector>

inline const std::vector<const char*>& ClientHolidayLines() {
  static const std::vector<const char*> lines = {
      ",,1,1,,,元旦",        ",1999,1,15,,,成人の日", "2000,,1,,2,2,成人の日", ",,2,11,,,建国の日",
      ",,4,29,,,みどりの日", ",,5,3,,,憲法記念日",    ",,5,4,,,国民の休日",     ",,5,5,,,こどもの日",
      ",,7,20,,,海の日",     ",,9,15,,,敬老の日",     ",1999,10,10,,,体育の日", "2000,,10,,2,2,体育の日",
      ",,11,3,,,文化の日",   ",,11,23,,,勤労感謝の日", ",,12,23,,,天皇誕生日",
  };
  return lines;
}
