#include <benchmark/benchmark.h>

#include "calendar/DayList.h"
#include "calendar/Julius.h"
#include "tests/calendar/ClientHolidays.h"

namespace {

TStringList HolidayLines() {
  TStringList lines;
  for (const char* l : ClientHolidayLines()) lines.Add(Utf8ToSjis(l));
  return lines;
}

// Schedule entries spread over the days of 2000 ... 2009, as the client stores them.
TStringList ScheduleLines(int count) {
  TStringList lines;
  const AnsiString text = Utf8ToSjis(",,[山田年休]");
  const int first = ToJulian(2000, 1, 1);
  lines.BeginUpdate();
  for (int i = 0; i < count; ++i) {
    int y;
    Byte m, d;
    FromJulian(first + (i * 37) % 3653, y, m, d);
    lines.Add(Format("%.4d,%.4d,%.2d,%.2d,", y, y, m, d) + text);
  }
  lines.EndUpdate();
  return lines;
}

void BM_JulianRoundTrip(benchmark::State& state) {
  const int first = ToJulian(1900, 1, 1);
  int J = first;
  for (auto _ : state) {
    int y;
    Byte m, d;
    FromJulian(J, y, m, d);
    benchmark::DoNotOptimize(ToJulian(y, m, d));
    if (++J > 5373484) J = first;
  }
  state.SetItemsProcessed(state.iterations());
  state.SetLabel("items = FromJulian + ToJulian");
}
BENCHMARK(BM_JulianRoundTrip);

// The 42 days of a month view with N schedule lines and the fifteen holidays: April 2001, among
// the entries (a day stops at its first matching entry), or April 2015, after all of them (every
// day tests every line).
int ViewStart(const benchmark::State& state) { return state.range(1) ? ToJulian(2015, 3, 29) : ToJulian(2001, 4, 1); }

// Day(special, holidays, y, m, d) for each of the view's 42 days.
template <class Day>
void MonthViewDays(benchmark::State& state, Day day) {
  TDayListRules special, holidays;
  ParseDayList(special, ScheduleLines(static_cast<int>(state.range(0))));
  ParseDayList(holidays, HolidayLines());
  const int first = ViewStart(state);
  for (auto _ : state) {
    for (int J = first; J < first + 42; ++J) {
      int y;
      Byte m, d;
      FromJulian(J, y, m, d);
      benchmark::DoNotOptimize(day(special, holidays, y, m, d));
    }
  }
  state.SetItemsProcessed(state.iterations() * 42);
  state.SetLabel("items = days");
}

void BM_MonthViewDayKinds(benchmark::State& state) {
  MonthViewDays(state, [](const TDayListRules& s, const TDayListRules& h, int y, Byte m, Byte d) {
    return DayFontIndexOf(DayKindOf(s, h, true, true, y, m, d));
  });
}
BENCHMARK(BM_MonthViewDayKinds)->ArgsProduct({{0, 1000, 10000}, {0, 1}})->ArgNames({"lines", "empty"})->Unit(benchmark::kMicrosecond);

// The same view's day names, which test every rule of both lists for each day.
void BM_MonthViewDayNames(benchmark::State& state) {
  MonthViewDays(state, [](const TDayListRules& s, const TDayListRules& h, int y, Byte m, Byte d) {
    return DayNamesOf(s, h, true, true, y, m, d);
  });
}
BENCHMARK(BM_MonthViewDayNames)->ArgsProduct({{0, 1000, 10000}, {0, 1}})->ArgNames({"lines", "empty"})->Unit(benchmark::kMicrosecond);

void BM_ParseScheduleLines(benchmark::State& state) {
  const TStringList lines = ScheduleLines(static_cast<int>(state.range(0)));
  TDayListRules rules;
  for (auto _ : state) {
    ParseDayList(rules, lines);
    benchmark::DoNotOptimize(rules.size());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetLabel("items = lines");
}
BENCHMARK(BM_ParseScheduleLines)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
