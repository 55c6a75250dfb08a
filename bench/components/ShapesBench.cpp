// Conversion of shaping pictures into region data: the client's title strip and full-screen
// shapes (an ellipse, one run per row, and a comb of 100 runs in every row, the most a row may
// hold).
#include <benchmark/benchmark.h>

#include <functional>
#include <memory>

#include "components/Region.h"

namespace {
// A 24-bit picture; Shape(x, y) tells which pixels belong to the shape (the key is black and
// the bottom-left pixel must be one of its pixels).
std::unique_ptr<TBitmap> Picture(int W, int H, const std::function<bool(int, int)>& Shape) {
  auto b = std::make_unique<TBitmap>();
  b->SetPixelFormat(pf24bit);
  b->SetSize(W, H);
  for (int y = 0; y < H; ++y) {
    Byte* row = b->ScanLine(y);
    for (int x = 0; x < W; ++x) {
      const Byte v = Shape(x, y) ? 0xC0 : 0x00;
      row[3 * x] = row[3 * x + 1] = row[3 * x + 2] = v;
    }
  }
  return b;
}

void Convert(benchmark::State& State, TBitmap& Picture) {
  TRgnDataBlock block;
  for (auto _ : State) {
    benchmark::DoNotOptimize(BitmapToRgnData(&Picture, block));
    benchmark::ClobberMemory();
  }
  State.counters["rects"] = static_cast<double>((block.size() - 32) / 16);
  State.counters["pixels/s"] =
      benchmark::Counter(static_cast<double>(Picture.Width()) * Picture.Height(), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_Title640x23(benchmark::State& State) {
  auto p = Picture(640, 23, [](int x, int y) { return !(x == 0 && y == 22); });
  Convert(State, *p);
}

void BM_Ellipse1920x1080(benchmark::State& State) {
  auto p = Picture(1920, 1080, [](int x, int y) {
    const double dx = (x + 0.5 - 960) / 960, dy = (y + 0.5 - 540) / 540;
    return dx * dx + dy * dy <= 1.0;
  });
  Convert(State, *p);
}

void BM_Comb1920x1080(benchmark::State& State) {
  // 100 teeth of 10 pixels every 19 pixels, in every row but the bottom one.
  auto p = Picture(1920, 1080, [](int x, int y) { return y < 1079 && x % 19 < 10 && x / 19 < 100; });
  Convert(State, *p);
}
}  // namespace

BENCHMARK(BM_Title640x23)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Ellipse1920x1080)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Comb1920x1080)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
