#pragma once
// Pictures and region data for the tests of the shaped controls and the clock.
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QImage>
#include <QRegion>

#include "components/Region.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/Regions.h"
#include "platform/rtl/Sjis.h"
#include "platform/rtl/SysUtils.h"

namespace shapes_test {

// A picture of a direct-colour format whose pixel (x, y) is Pixel(x, y).
inline std::unique_ptr<TBitmap> Picture(int W, int H, const std::function<TColor(int, int)>& Pixel,
                                        TPixelFormat Format = pf24bit) {
  auto b = std::make_unique<TBitmap>();
  b->SetPixelFormat(Format);
  b->SetSize(W, H);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) b->Canvas()->SetPixels(x, y, Pixel(x, y));
  return b;
}

// An indexed picture (1, 4 or 8 bits) with its own palette; pixel (x, y) is palette index
// Index(x, y).
inline std::unique_ptr<TBitmap> IndexedPicture(int W, int H, TPixelFormat Format,
                                               const std::vector<TColor>& Palette,
                                               const std::function<int(int, int)>& Index) {
  auto b = std::make_unique<TBitmap>();
  b->SetPixelFormat(Format);
  b->SetSize(W, H);
  b->SetPalette(Palette);
  const int bpp = Format == pf1bit ? 1 : Format == pf4bit ? 4 : 8;
  for (int y = 0; y < H; ++y) {
    Byte* row = b->ScanLine(y);
    std::memset(row, 0, static_cast<std::size_t>(b->BytesPerLine()));
    for (int x = 0; x < W; ++x) {
      const int i = Index(x, y);
      const int bit = x * bpp;
      row[bit / 8] = static_cast<Byte>(row[bit / 8] | (i << (8 - bpp - bit % 8)));
    }
  }
  return b;
}

// The example title picture: every pixel navy except the bottom-left one, red.
inline std::unique_ptr<TBitmap> TitlePicture(int W = 640, int H = 23) {
  return Picture(W, H, [H](int x, int y) { return x == 0 && y == H - 1 ? clRed : clNavy; });
}

inline DWORD Field(const TRgnDataBlock& Block, int Offset) {
  DWORD v;
  std::memcpy(&v, Block.data() + Offset, 4);
  return v;
}

inline TRect RectAt(const TRgnDataBlock& Block, int Offset) {
  TRect r;
  std::memcpy(&r, Block.data() + Offset, sizeof r);
  return r;
}

// The rectangles of a block (from its count field).
inline std::vector<TRect> Rects(const TRgnDataBlock& Block) {
  std::vector<TRect> out;
  const DWORD n = Field(Block, 8);
  for (DWORD i = 0; i < n; ++i) out.push_back(RectAt(Block, 32 + 16 * static_cast<int>(i)));
  return out;
}

inline QRegion ToQRegion(const std::vector<TRect>& Rects) {
  QRegion r;
  for (const TRect& t : Rects) r += QRect(t.Left, t.Top, t.Width(), t.Height());
  return r;
}

inline QRegion RegionOfHandle(HRGN Region) {
  const QRegion* r = RegionOf(Region);
  return r ? *r : QRegion();
}

inline AnsiString Bytes(const TRgnDataBlock& Block) { return AnsiString(Block.begin(), Block.end()); }

// The message (UTF-8) of the error Work raises, or "(no error)".
inline std::string MessageOf(const std::function<void()>& Work) {
  try {
    Work();
  } catch (const Exception& e) {
    return SjisToUtf8(e.Message());
  }
  return "(no error)";
}

// The colour of a pixel of a grabbed window picture.
inline TColor At(const QImage& Image, int X, int Y) {
  const QRgb c = Image.pixel(X, Y);
  return RGB(static_cast<Byte>(qRed(c)), static_cast<Byte>(qGreen(c)), static_cast<Byte>(qBlue(c)));
}

}  // namespace shapes_test
