#pragma once
// The client's five windows for the fuzz targets: made once, as the program makes them, in the
// fuzz folder as the program folder (local mode), with every box answered by FuzzGui's hook.
#include <algorithm>
#include <vector>

#include "client/ScheduleStore.h"
#include "client/Unit1.h"
#include "client/Unit2.h"
#include "client/Unit3.h"
#include "client/Unit4.h"
#include "client/Unit5.h"
#include "fuzz/support/FuzzGui.h"
#include "fuzz/support/FuzzSupport.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/SysUtils.h"

namespace fuzzclient {

using namespace korinta;

template <class T>
void Make(T*& Reference) {
  T* form = new T(nullptr);
  Reference = form;
  form->AfterConstruction();
}

inline void EnsureClientWindows() {
  static bool ready = [] {
    EnsureGuiApplication();
    RegisterClientClasses();
    SetProgramFileNameForTesting(FuzzFolder() + "Korinta");
    SaveFileBytes(FuzzFolder() + "Korinta.ini", "[NetWork]\r\nLocal=1\r\n");
    Make(Form1);
    Make(Form2);
    Make(Form3);
    Make(Form4);
    Make(Form5);
    return true;
  }();
  (void)ready;
}

inline std::vector<AnsiString> Items(const TStrings* S) {
  std::vector<AnsiString> v;
  for (int i = 0; i < S->Count(); ++i) v.push_back(S->Get(i));
  return v;
}

// The three calendars hold the same store, and the list holds the list line of every store line
// of seven fields or more, once each.
inline void CheckStoreAndList() {
  const std::vector<AnsiString> store = Items(Form1->MonthlyCalendar1->SpecialDayList());
  FUZZ_CHECK(Items(Form1->WeeklyCalendar1->SpecialDayList()) == store);
  FUZZ_CHECK(Items(Form1->DailyCalendar1->SpecialDayList()) == store);
  std::vector<AnsiString> listable;
  for (const AnsiString& line : store) {
    AnsiString listed = ScheduleListLineOf(line);
    if (!listed.empty()) listable.push_back(std::move(listed));
  }
  std::vector<AnsiString> listed = Items(Form1->ListBox1->Items());
  std::sort(listable.begin(), listable.end());
  std::sort(listed.begin(), listed.end());
  FUZZ_CHECK(listed == listable);
}

}  // namespace fuzzclient
