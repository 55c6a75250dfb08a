// Refilling the client's schedule list: a sorted self-sizing list box that is cleared and
// filled again from every store line, as after each change of the store. The batch variant
// wraps the refill in Items()->BeginUpdate() … EndUpdate(); the one-by-one variant inserts and
// measures each line as it comes. The first fill of a new box is measured on its own.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <vector>

#include "components/ProCtrls.h"
#include "platform/forms/Forms.h"
#include "platform/rtl/Random.h"
#include "platform/rtl/SysUtils.h"

namespace {
// Schedule-list lines in store order (the order the entries were added): random days over ten
// years, a few persons (double-byte, Latin in both cases, half-width katakana) and kinds.
const std::vector<AnsiString>& ListLines(int n) {
  static std::map<int, std::vector<AnsiString>> made;
  auto& v = made[n];
  if (!v.empty()) return v;
  const char* persons[] = {"山田", "鈴木", "佐藤", "高橋", "Yamada", "yamada", "ｻﾄｳ", "田中"};
  const char* kinds[] = {"年休", "午前半休", "午後半休", "出張", "会議"};
  RandSeed = 7;
  for (int i = 0; i < n; ++i) {
    int y = 1995 + Random(10), m = 1 + Random(12), d = 1 + Random(28);
    v.push_back(Format("%d年%.2d月%.2d日[%s%s]"_sj, y, m, d, Utf8ToSjis(persons[Random(8)]),
                       Utf8ToSjis(kinds[Random(5)])));
  }
  return v;
}

struct Window {
  TForm form{nullptr};
  TProListBox* box;
  Window() {
    box = new TProListBox(&form);
    box->SetParent(&form);
    box->SetBounds(0, 0, 300, 200);
    box->SetSorted(true);
    box->HandleNeeded();
    form.Show();
  }
};

void Fill(TProListBox* box, const std::vector<AnsiString>& lines, bool batch) {
  TStrings* items = box->Items();
  if (batch) items->BeginUpdate();
  items->Clear();
  for (const AnsiString& s : lines) items->Add(s);
  if (batch) items->EndUpdate();
}

// Clear and refill of a box that already shows the same lines.
void Refill(benchmark::State& state, bool batch) {
  const auto& lines = ListLines(static_cast<int>(state.range(0)));
  Window w;
  Fill(w.box, lines, batch);
  for (auto _ : state) {
    Fill(w.box, lines, batch);
    benchmark::DoNotOptimize(w.box->HorizontalExtent());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
void BM_ScheduleRefillBatch(benchmark::State& state) { Refill(state, true); }
void BM_ScheduleRefillOneByOne(benchmark::State& state) { Refill(state, false); }

// The first fill of a new box (nothing measured or sorted before).
void FirstFill(benchmark::State& state, bool batch) {
  const auto& lines = ListLines(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    auto w = std::make_unique<Window>();
    state.ResumeTiming();
    Fill(w->box, lines, batch);
    benchmark::DoNotOptimize(w->box->HorizontalExtent());
    state.PauseTiming();
    w.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
void BM_ScheduleFirstFillBatch(benchmark::State& state) { FirstFill(state, true); }
void BM_ScheduleFirstFillOneByOne(benchmark::State& state) { FirstFill(state, false); }

BENCHMARK(BM_ScheduleRefillBatch)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScheduleRefillOneByOne)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScheduleRefillOneByOne)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScheduleFirstFillBatch)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScheduleFirstFillOneByOne)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
}  // namespace
