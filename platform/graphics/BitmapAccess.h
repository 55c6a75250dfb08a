#pragma once
// Pixel access to a bitmap's storage, shared by the bitmap, the canvas and the file reader.
#include <cstdint>
#include <vector>

#include <QImage>

#include "platform/graphics/Graphics.h"

struct BitmapAccess {
  static std::vector<Byte>& Bits(TBitmap& B) { return B.FBits; }
  static bool Monochrome(const TBitmap& B) { return B.FMonochrome; }
};

namespace bitmap_detail {
int BitsPerPixel(TPixelFormat Format);
bool IsIndexed(TPixelFormat Format);
int StrideFor(int Width, int Bpp);
// The standard palette of an indexed depth (2, 16 or 256 colours).
std::vector<TColor> StandardPalette(int Bpp);
// Index of the palette entry nearest to Color (exact matches first, then the lowest index).
int NearestIndex(const std::vector<TColor>& Palette, TColor Color);

// 0x00RRGGBB (Qt's order) of a plain RGB TColor, and back.
inline std::uint32_t ToQRgb(TColor C) {
  return 0xFF000000u | (static_cast<std::uint32_t>(GetRValue(C)) << 16) |
         (static_cast<std::uint32_t>(GetGValue(C)) << 8) | GetBValue(C);
}
inline TColor FromQRgb(std::uint32_t Q) {
  return RGB(static_cast<Byte>(Q >> 16), static_cast<Byte>(Q >> 8), static_cast<Byte>(Q));
}

// Raw value of a pixel: a palette index, or 0xFFRRGGBB for direct formats.
std::uint32_t ReadRaw(const TBitmap& B, int X, int Y);
// Colour of a pixel as 0xFFRRGGBB.
std::uint32_t ReadRgb(const TBitmap& B, int X, int Y);
void WriteIndex(TBitmap& B, int X, int Y, int Index);
// Writes a colour (0xFFRRGGBB); indexed pictures take the nearest palette entry.
void WriteRgb(TBitmap& B, int X, int Y, std::uint32_t Rgb);
// A Qt image that shares the storage of a 15, 16, 24 or 32-bit picture; a null image for
// indexed pictures, which Qt cannot paint on.
QImage SharedImage(TBitmap& B);
}  // namespace bitmap_detail
