// "yotei.dat" loaded as the main window loads it at its creation: the store read, shared with the
// other two calendars, the list filled (an unlisted line reported through its box).
//
// Checked: the three calendars hold the same lines; the list holds each listable store line once;
// the number of the first line left out is that of the first store line that has no list line;
// nothing but an Exception escapes. A store the calendars refuse (CalendarsRefuse) is only
// checked for the last.
#include "fuzz/support/FuzzClient.h"

using namespace fuzzclient;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  EnsureClientWindows();
  SaveFileBytes(ScheduleFilePath(), InputText(Data, Size));
  Form1->StoreReadError.clear();
  Form1->MonthlyCalendar1->SpecialDayList()->Clear();
  Form1->ListBox1->Items()->Clear();
  try {
    LoadScheduleStore();
  } catch (const Exception& e) {
    Application->ShowException(e);
  }
  int leftOut = 0;
  try {
    ShareScheduleStore(Form1->MonthlyCalendar1);
    leftOut = FillScheduleList();
    if (leftOut) ReportUnlistedLine(leftOut);
  } catch (const Exception&) {
    FUZZ_CHECK(CalendarsRefuse(*Form1->MonthlyCalendar1->SpecialDayList()));
    return 0;
  }
  if (CalendarsRefuse(*Form1->MonthlyCalendar1->SpecialDayList())) return 0;
  CheckStoreAndList();

  const std::vector<AnsiString> store = Items(Form1->MonthlyCalendar1->SpecialDayList());
  int firstUnlisted = 0;
  for (size_t i = 0; i < store.size() && !firstUnlisted; ++i)
    if (ScheduleListLineOf(store[i]).empty()) firstUnlisted = static_cast<int>(i) + 1;
  FUZZ_CHECK(leftOut == firstUnlisted);
  return 0;
}
