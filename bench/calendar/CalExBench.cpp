// Rendering the three calendar views at the main window's sizes with growing special-day
// lists, and adding one line to a long special-day list (re-parse of both lists and render).
#include <benchmark/benchmark.h>

#include <memory>
#include <cstdio>
#include <string>
#include <type_traits>

#include "calendar/CalEx.h"
#include "platform/forms/Forms.h"
#include "platform/rtl/Sjis.h"
#include "tests/calendar/ClientHolidays.h"

namespace {

// Schedule entries as the client stores them, spread over fifty years, so that most drawn days
// match none of them and every rule is tested.
void FillSchedule(TStrings& Lines, int Count) {
  const AnsiString name = Utf8ToSjis("[山田年休]");
  Lines.BeginUpdate();
  Lines.Clear();
  for (int i = 0; i < Count; ++i) {
    const int year = 1980 + i % 50;
    const int month = 1 + (i / 50) % 12;
    const int day = 1 + (i / 600) % 28;
    const std::string y = std::to_string(year);
    char md[8];
    std::snprintf(md, sizeof md, "%02d,%02d", month, day);
    Lines.Add(y + "," + y + "," + md + ",,," + name);
  }
  Lines.EndUpdate();
}

struct FormFree {
  void operator()(TForm* f) const { f->Free(); }
};

// A form holding one control of the main window's size with the client's holiday list and
// Count schedule lines, its window made.
template <class C>
struct Fixture {
  Fixture(int W, int H, int Count) : form(new TForm(nullptr)) {
    form->SetBounds(0, 0, W + 20, H + 20);
    cal = new C(form.get());
    cal->SetParent(form.get());
    cal->SetBounds(0, 0, W, H);
    TStringList holidays;
    for (const char* l : ClientHolidayLines()) holidays.Add(Utf8ToSjis(l));
    cal->SetHolidayList(&holidays);
    TStringList schedule;
    FillSchedule(schedule, Count);
    cal->SetSpecialDayList(&schedule);
    cal->SetDate(2001, 4, 11);
    cal->HandleNeeded();
  }
  std::unique_ptr<TForm, FormFree> form;
  C* cal = nullptr;
};

template <class C>
void Render(benchmark::State& state, int W, int H) {
  Fixture<C> f(W, H, static_cast<int>(state.range(0)));
  if constexpr (std::is_same_v<C, TMonthlyCalendar>) {
    // As the client's main window keeps it.
    f.cal->SetShowNeighbor(true);
    f.cal->SetShowRokuyo(true);
  }
  for (auto _ : state) {
    f.cal->RenderBitmap();
    benchmark::DoNotOptimize(f.cal->Bitmap()->PixelColor(0, 0));
  }
  state.counters["lines"] = static_cast<double>(state.range(0));
}

void BM_RenderMonthly(benchmark::State& state) { Render<TMonthlyCalendar>(state, 213, 193); }
void BM_RenderWeekly(benchmark::State& state) { Render<TWeeklyCalendar>(state, 638, 145); }
void BM_RenderDaily(benchmark::State& state) { Render<TDailyCalendar>(state, 319, 193); }

void BM_AddSpecialLine(benchmark::State& state) {
  Fixture<TMonthlyCalendar> f(213, 193, static_cast<int>(state.range(0)));
  f.cal->SetShowRokuyo(true);
  f.cal->SetShowNeighbor(true);
  const AnsiString line = Utf8ToSjis("2001,2001,04,20,,,[鈴木出張]");
  TStringList* list = f.cal->SpecialDayList();
  for (auto _ : state) {
    list->Add(line);  // re-parses both lists and renders
    state.PauseTiming();
    list->Delete(list->Count() - 1);
    state.ResumeTiming();
  }
  state.counters["lines"] = static_cast<double>(state.range(0));
}

BENCHMARK(BM_RenderMonthly)->Arg(0)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderWeekly)->Arg(0)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderDaily)->Arg(0)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddSpecialLine)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
}  // namespace
