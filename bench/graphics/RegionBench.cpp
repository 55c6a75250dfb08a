// Building regions from region data: N thin bars side by side in one band (a striped shape),
// N thin bars stacked one above the other, and N bars of growing height (a staircase, whose
// region holds about N * N / 2 rectangles) or of growing top (about N * N).
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/graphics/Regions.h"

namespace {
void Build(benchmark::State& State, const std::vector<TRect>& Rects) {
  const auto data = MakeRegionData(Rects);
  DWORD out = 0;
  for (auto _ : State) {
    HRGN r = ExtCreateRegion(nullptr, static_cast<DWORD>(data.size()), reinterpret_cast<const RGNDATA*>(data.data()));
    out = GetRegionData(r, 0, nullptr);
    benchmark::DoNotOptimize(out);
    DeleteObject(r);
  }
  State.counters["rects out"] = static_cast<double>((out - sizeof(RGNDATAHEADER)) / sizeof(TRect));
}

void BM_SideBySideBars(benchmark::State& State) {
  std::vector<TRect> rects;
  for (int i = 0; i < State.range(0); ++i) rects.push_back({2 * i, 0, 2 * i + 1, 100});
  Build(State, rects);
}

void BM_StackedBars(benchmark::State& State) {
  std::vector<TRect> rects;
  for (int i = 0; i < State.range(0); ++i) rects.push_back({0, 2 * i, 100 + i % 7, 2 * i + 1});
  Build(State, rects);
}

void BM_StaircaseBars(benchmark::State& State) {
  std::vector<TRect> rects;
  for (int i = 0; i < State.range(0); ++i) rects.push_back({2 * i, 0, 2 * i + 1, i + 1});
  Build(State, rects);
}

// N bars, each one row lower than the one before and N rows tall: 2 N bands.
void BM_SkewedBars(benchmark::State& State) {
  std::vector<TRect> rects;
  const int n = static_cast<int>(State.range(0));
  for (int i = 0; i < n; ++i) rects.push_back({2 * i, i, 2 * i + 1, i + n});
  Build(State, rects);
}
}  // namespace

BENCHMARK(BM_SideBySideBars)->RangeMultiplier(2)->Range(256, 4096)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StackedBars)->RangeMultiplier(2)->Range(256, 4096)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StaircaseBars)->RangeMultiplier(2)->Range(256, 4096)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SkewedBars)->RangeMultiplier(2)->Range(256, 4096)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
