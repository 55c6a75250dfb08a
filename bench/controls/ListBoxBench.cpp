// Sorted list-box inserts (each one a binary search, one row insertion and the messages through
// WndProc), on a list box whose window exists.
#include <benchmark/benchmark.h>

#include "platform/controls/StdCtrls.h"
#include "platform/forms/Forms.h"
#include "platform/rtl/Random.h"
#include "platform/rtl/SysUtils.h"

namespace {
std::vector<AnsiString> Lines(int n) {
  std::vector<AnsiString> v;
  RandSeed = 1;
  for (int i = 0; i < n; ++i) {
    int y = 1990 + Random(20), m = 1 + Random(12), d = 1 + Random(28);
    v.push_back(Format("%d年%.2d月%.2d日[予定%d]"_sj, y, m, d, i));
  }
  return v;
}

void BM_SortedAdd(benchmark::State& state) {
  std::vector<AnsiString> lines = Lines(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    TForm form(nullptr);
    auto* box = new TListBox(&form);
    box->SetParent(&form);
    box->SetSorted(true);
    box->HandleNeeded();
    for (const AnsiString& s : lines) box->Items()->Add(s);
    benchmark::DoNotOptimize(box->Items()->Count());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SortedAdd)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);
}  // namespace
