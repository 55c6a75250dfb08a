// The drawing of one month view: a full-window fill and 42 centred day numbers.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include "platform/graphics/Graphics.h"
#include "platform/rtl/Sjis.h"

namespace {
// Fills the whole bitmap with clWindow, then draws the numbers 1 to 42 (row * 7 + col + 1) into a
// 6-by-7 grid, in red in column 0, blue in column 6 and black elsewhere.
void RenderMonth(TBitmap& b) {
  TCanvas* c = b.Canvas();
  const int W = b.Width(), H = b.Height();
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(clWindow);
  c->FillRect(Rect(0, 0, W, H));
  for (int row = 0; row < 6; ++row)
    for (int col = 0; col < 7; ++col) {
      // Integer division makes each cell start where the one before ends: with W = 640, column 0
      // spans 0 to 91, column 1 spans 91 to 182, and column 6 ends at exactly 640.
      TRect cell{W * col / 7, H * row / 6, W * (col + 1) / 7, H * (row + 1) / 6};
      c->Font()->SetColor(col == 0 ? clRed : col == 6 ? clBlue : clBlack);
      // A clear brush lets the numbers go onto the fill without painting a background box behind
      // them.
      c->Brush()->SetStyle(bsClear);
      DrawText(c->Handle(), IntToStr(row * 7 + col + 1), &cell,
               DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
}

void BM_MonthView(benchmark::State& state) {
  TBitmap b;
  // The argument picks the pixel format, so the device format and 24-bit format runs can be
  // compared.
  b.SetPixelFormat(static_cast<TPixelFormat>(state.range(0)));
  b.SetSize(640, 423);
  b.Canvas()->Font()->SetHeight(-13);
  for (auto _ : state) {
    RenderMonth(b);
    // Keeps the compiler from dropping the drawing writes between iterations.
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_MonthView)->Arg(pfDevice)->Arg(pf24bit)->Unit(benchmark::kMicrosecond);

// Painting: the finished picture copied to a window's painter.
void BM_CopyToWindow(benchmark::State& state) {
  TBitmap b;
  b.SetSize(640, 423);
  RenderMonth(b);
  // The month is drawn once before the loop, so each iteration times only beginning the paint, the
  // blit and ending the paint.
  QImage window(640, 423, QImage::Format_RGB32);
  TCanvas canvas;
  for (auto _ : state) {
    QPainter p(&window);
    canvas.BeginPaint(&p, 640, 423);
    BitBlt(canvas.Handle(), 0, 0, 640, 423, b.Canvas()->Handle(), 0, 0, SRCCOPY);
    canvas.EndPaint();
  }
}
BENCHMARK(BM_CopyToWindow)->Unit(benchmark::kMicrosecond);
}  // namespace

int main(int argc, char** argv) {
  // Must be set before the QGuiApplication exists, so that the benchmark runs without a display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
