// "yotei.dat" loaded at the start both ways: read ahead on a thread of its own, and read when the
// main window is made, each as the program loads it (the store read, shared with the other two
// calendars, the list filled, its boxes shown).
//
// Checked: both give the same store, list, rule count, read error, boxes and day names in the
// three calendars (on the days the store's lines name and two more); the start took what was read
// ahead; and the list is what adding the list line of each store line at its place in the list,
// one after another in store order, gives.
#include <algorithm>
#include <tuple>

#include "calendar/CalEx.h"
#include "calendar/Julius.h"
#include "fuzz/support/FuzzClient.h"

using namespace fuzzclient;

namespace {

struct TLoaded {
  std::vector<AnsiString> store, list;
  size_t rules = 0;
  AnsiString readError;
  std::vector<AnsiString> boxes;
  bool operator==(const TLoaded&) const = default;
};

TLoaded Load(bool Ahead) {
  Form1->StoreReadError.clear();
  Form1->MonthlyCalendar1->SpecialDayList()->Clear();
  Form1->ListBox1->Items()->Clear();
  TLoaded l;
  TMessageBoxHook previous = SetMessageBoxHook([&l](const TMessageBoxRequest& Box) {
    l.boxes.push_back(Box.Text);
    return mrOk;
  });
  if (Ahead) {
    ReadScheduleStoreAhead();
    AllowSortingScheduleStoreAhead();
  }
  try {
    LoadScheduleStore();
  } catch (const Exception& e) {
    Application->ShowException(e);
  }
  ShareScheduleStore(Form1->MonthlyCalendar1);
  if (const int leftOut = FillScheduleList()) ReportUnlistedLine(leftOut);
  SetMessageBoxHook(std::move(previous));
  FUZZ_CHECK(ScheduleStoreWasReadAhead() == Ahead);
  CheckStoreAndList();
  l.store = Items(Form1->MonthlyCalendar1->SpecialDayList());
  l.list = Items(Form1->ListBox1->Items());
  l.rules = Form1->MonthlyCalendar1->SpecialDayRules().size();
  l.readError = Form1->StoreReadError;
  return l;
}

using TDate = std::tuple<int, Byte, Byte>;

// Real dates the loaded rules name (a year, a month and a day), a few of them, and two more.
std::vector<TDate> NamedDates() {
  std::vector<TDate> dates = {{2001, 4, 11}, {2001, 4, 2}};
  for (const auto& rule : Form1->MonthlyCalendar1->SpecialDayRules()) {
    if (dates.size() >= 24) break;
    const int y = rule->YearFrom != TBinaryDayListItem::YearOpen ? rule->YearFrom : 2001;
    const Byte m = rule->MonthNumber ? rule->MonthNumber : 4, d = rule->DayOfMonth ? rule->DayOfMonth : 11;
    try {
      if (y >= 1 && y <= 9999 && IsValidDate(y, m, d)) dates.emplace_back(y, m, d);
    } catch (const EJuliusError&) {
    }
  }
  std::sort(dates.begin(), dates.end());
  dates.erase(std::unique(dates.begin(), dates.end()), dates.end());
  return dates;
}

std::vector<AnsiString> Names(const std::vector<TDate>& Dates) {
  std::vector<AnsiString> names;
  for (TCustomCalendarEx* c : {static_cast<TCustomCalendarEx*>(Form1->MonthlyCalendar1),
                               static_cast<TCustomCalendarEx*>(Form1->WeeklyCalendar1),
                               static_cast<TCustomCalendarEx*>(Form1->DailyCalendar1)})
    for (const auto& [y, m, d] : Dates) {
      AnsiString n;
      c->GetDayNames(y, m, d, n);
      names.push_back(std::move(n));
    }
  return names;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  EnsureClientWindows();
  SaveFileBytes(ScheduleFilePath(), InputText(Data, Size));

  const TLoaded plain = Load(false);
  const std::vector<TDate> dates = NamedDates();
  const std::vector<AnsiString> plainNames = Names(dates);
  std::vector<AnsiString> added;
  for (const AnsiString& line : plain.store) {
    const AnsiString listed = ScheduleListLineOf(line);
    if (listed.empty()) continue;
    added.insert(std::upper_bound(added.begin(), added.end(), listed,
                                  [](const AnsiString& a, const AnsiString& b) { return AnsiCompareText(a, b) < 0; }),
                 listed);
  }
  FUZZ_CHECK(plain.list == added);

  const TLoaded ahead = Load(true);
  FUZZ_CHECK(ahead == plain);
  FUZZ_CHECK(Names(dates) == plainNames);
  return 0;
}
