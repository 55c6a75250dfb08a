/*
 * Tests TBitmap's reading of hand-built BMP files, save-and-load round trips in every pixel
 * format, failed loads, in-place format changes, growth, scan-line bounds, copies and
 * CreateBitmap. The helpers assemble little-endian header fields byte by byte, so each case shows
 * exactly what the reader is given. Colours are compared as TColor through Canvas()->Pixels, and
 * raw indexes through ScanLine.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "platform/graphics/Graphics.h"
#include "platform/graphics/Regions.h"
#include "platform/rtl/LittleEndian.h"
#include "platform/rtl/Sjis.h"
#include "tests/platform/graphics/GraphicsTestSupport.h"

namespace {
// Each value becomes one byte of the string, in order.
AnsiString Bytes(std::initializer_list<int> list) {
  AnsiString s;
  for (int b : list) s.push_back(static_cast<char>(b));
  return s;
}
AnsiString Le32(std::uint32_t v) {
  AnsiString s;
  PutLE32(s, v);
  return s;
}
AnsiString Le16(std::uint32_t v) {
  AnsiString s;
  PutLE16(s, v);
  return s;
}

// File header and a 40-byte information header as the system's tools write them.
AnsiString Headers(int width, int height, int bpp, int compression, std::uint32_t offBits,
                   std::uint32_t imageSize, std::uint32_t colorsUsed) {
  // Pixel data starts at offBits. The 14-byte file header plus the 40-byte information header give
  // 54, and a palette adds four bytes an entry: 16 entries make 118, two make 62 and three make
  // 66, and the three bit-field masks also make 66. The size field is offBits + imageSize.
  return "BM" + Le32(offBits + imageSize) + Le32(0) + Le32(offBits) + Le32(40) +
         Le32(static_cast<std::uint32_t>(width)) + Le32(static_cast<std::uint32_t>(height)) +
         Le16(1) + Le16(static_cast<std::uint32_t>(bpp)) + Le32(static_cast<std::uint32_t>(compression)) +
         Le32(imageSize) + Le32(3780) + Le32(3780) + Le32(colorsUsed) + Le32(0);
}

// Sixteen entries, each in file order blue, green, red, zero, so index 9 is clRed, 10 clLime and
// 12 clBlue.
AnsiString Vga16Palette() {
  const TColor colors[] = {clBlack, clMaroon, clGreen, clOlive, clNavy, clPurple, clTeal, clSilver,
                           clGray,  clRed,    clLime,  clYellow, clBlue, clFuchsia, clAqua, clWhite};
  AnsiString s;
  for (TColor c : colors) s += Bytes({GetBValue(c), GetGValue(c), GetRValue(c), 0});
  return s;
}
}  // namespace

// In the run-length case, (4,1) repeats lime four times and (0,0) ends the row. (0,3) starts three
// literal indexes padded to even length, (1,2) adds one blue, and (0,1) ends the picture. In the
// bit-field case, 0xF800 and 0x07E0 are full red and full green under the masks.
TEST(GraphicsBitmap, ReadsFilesAsTheSystemWritesThem) {
  struct Case {
    const char* name;
    AnsiString file;
    TPixelFormat format;
    int width, height;
    std::vector<TColor> pixels;  // row by row from the top
  };
  // 24-bit rows are 9 bytes padded to 12 and stored bottom-up in blue, green, red order, so the
  // first stored row is the bottom one. At 4 bits each byte holds two pixels, high nibble first:
  // 0xCA is blue then lime on the bottom row. At 1 bit, the negative height means top-down;
  // palette entry 0 is navy and 1 is yellow, so 0xAA 0x80 alternates over ten pixels.
  const Case cases[] = {
      {"24-bit bottom-up",
       Headers(3, 2, 24, 0, 54, 24, 0) +
           Bytes({0, 0, 255, 0, 255, 0, 255, 0, 0, 0, 0, 0}) +
           Bytes({255, 255, 255, 0, 0, 0, 0x20, 0x40, 0x80, 0, 0, 0}),
       pf24bit, 3, 2,
       {clWhite, clBlack, RGB(0x80, 0x40, 0x20), clRed, clLime, clBlue}},
      {"4-bit with the 16-colour palette",
       Headers(3, 2, 4, 0, 118, 8, 0) + Vga16Palette() + Bytes({0xCA, 0x10, 0, 0, 0x09, 0xF0, 0, 0}),
       pf4bit, 3, 2,
       {clBlack, clRed, clWhite, clBlue, clLime, clMaroon}},
      {"1-bit top-down with two colours",
       Headers(10, -2, 1, 0, 62, 8, 2) + Bytes({0x80, 0, 0, 0, 0, 0xFF, 0xFF, 0}) +
           Bytes({0xAA, 0x80, 0, 0, 0x00, 0x40, 0, 0}),
       pf1bit, 10, 2,
       {clYellow, clNavy, clYellow, clNavy, clYellow, clNavy, clYellow, clNavy, clYellow, clNavy,
        clNavy, clNavy, clNavy, clNavy, clNavy, clNavy, clNavy, clNavy, clNavy, clYellow}},
      {"8-bit run-length coded",
       Headers(4, 2, 8, 1, 66, 16, 3) + Bytes({0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0}) +
           Bytes({4, 1, 0, 0, 0, 3, 0, 1, 2, 0, 1, 2, 0, 1, 0, 0}),
       pf8bit, 4, 2,
       {clRed, clLime, clBlue, clBlue, clLime, clLime, clLime, clLime}},
      {"16-bit 5-6-5 with bit fields",
       Headers(2, 1, 16, 3, 66, 4, 0) + Le32(0xF800) + Le32(0x07E0) + Le32(0x001F) +
           Bytes({0x00, 0xF8, 0xE0, 0x07}),
       pf16bit, 2, 1,
       {clRed, clLime}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TBitmap b;
    b.LoadFromBytes(c.file);
    EXPECT_EQ(b.PixelFormat(), c.format);
    ASSERT_EQ(b.Width(), c.width);
    ASSERT_EQ(b.Height(), c.height);
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x)
        EXPECT_EQ(b.Canvas()->Pixels(x, y), c.pixels[y * c.width + x]) << x << "," << y;
  }
}

// Every format including pfDevice, shared by the round-trip and growth tests.
const TPixelFormat kEveryFormat[] = {pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit, pfDevice};

TEST(GraphicsBitmap, EveryPixelFormatSurvivesASaveAndLoad) {
  for (TPixelFormat f : kEveryFormat) {
    SCOPED_TRACE(static_cast<int>(f));
    TBitmap b;
    b.SetPixelFormat(f);
    b.SetSize(13, 5);  // rows that need padding
    if (f == pf1bit || f == pf4bit || f == pf8bit) {
      // Palette formats get min(2^bpp, 20) entries: 2, 16 and 20.
      const int n = 1 << b.BitsPerPixel();
      std::vector<TColor> palette;
      for (int i = 0; i < std::min(n, 20); ++i) palette.push_back(RGB(Byte(i * 12), Byte(255 - i), 7));
      palette.back() = palette.front();  // two entries of one colour keep their own indexes
      b.SetPalette(palette);
      for (int y = 0; y < 5; ++y)
        for (int x = 0; x < (13 * b.BitsPerPixel() + 7) / 8; ++x)
          b.ScanLine(y)[x] = static_cast<Byte>(x * 37 + y * 11);
      // At 8 bits a raw byte could point past the 20 entries, so it is reduced below the palette
      // size; 1-bit and 4-bit values always fall inside their palettes.
      if (b.BitsPerPixel() == 8)
        for (int y = 0; y < 5; ++y)
          for (int x = 0; x < 13; ++x) b.ScanLine(y)[x] %= palette.size();
    } else {
      for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 13; ++x)
          b.Canvas()->SetPixels(x, y, RGB(Byte(x * 19), Byte(y * 50), Byte(x * y * 3)));
    }
    TBitmap back;
    back.LoadFromBytes(b.SaveToBytes());
    // A pfDevice picture comes back as pf32bit.
    EXPECT_EQ(back.PixelFormat(), f == pfDevice ? pf32bit : f);
    EXPECT_EQ(back.Palette(), b.Palette());
    ASSERT_EQ(back.Width(), 13);
    ASSERT_EQ(back.Height(), 5);
    const int used = (13 * b.BitsPerPixel() + 7) / 8;
    for (int y = 0; y < 5; ++y) {
      // Thirteen bits fill 2 bytes and thirteen nibbles fill 7, so the last byte of those rows
      // holds bits past the width and is left out; at 8 bits all 13 bytes are compared.
      const int keep = b.BitsPerPixel() == 4 ? used - 1 : b.BitsPerPixel() == 1 ? used - 1 : used;
      for (int x = 0; x < keep; ++x) ASSERT_EQ(back.ScanLine(y)[x], b.ScanLine(y)[x]) << x << "," << y;
      for (int x = 0; x < 13; ++x) ASSERT_EQ(back.Canvas()->Pixels(x, y), b.Canvas()->Pixels(x, y));
    }
  }
}

TEST(GraphicsBitmap, FileErrorsLeaveThePictureAsItWas) {
  QTemporaryDir dir;
  const AnsiString folder = FromSystemPath(dir.path().toStdString()) + "/";
  TBitmap b;
  Fill(b, 3, 3, clRed, pf24bit);
  b.SaveToFile(folder + "red.bmp");
  SaveFileBytes(folder + "text.bmp", "not a picture at all, only text");
  const AnsiString good = b.SaveToBytes();
  // Cutting the last five bytes keeps the headers whole but leaves the pixel data short.
  SaveFileBytes(folder + "short.bmp", good.substr(0, good.size() - 5));
  SaveFileBytes(folder + "zero.bmp", "");

  TBitmap target;
  Fill(target, 2, 2, clBlue);
  // Each failed load below must leave target's 2x2 blue contents as they were.
  EXPECT_THROW(target.LoadFromFile(folder + "missing.bmp"), EFOpenError);
  for (const char* name : {"text.bmp", "short.bmp", "zero.bmp"})
    EXPECT_THROW(target.LoadFromFile(folder + name), EInvalidGraphic) << name;
  EXPECT_EQ(target.Width(), 2);
  EXPECT_EQ(target.Canvas()->Pixels(1, 1), clBlue);
  // A good file still loads afterwards, replacing size and format.
  target.LoadFromFile(folder + "red.bmp");
  EXPECT_EQ(target.Width(), 3);
  EXPECT_EQ(target.PixelFormat(), pf24bit);
  EXPECT_EQ(target.Canvas()->Pixels(2, 2), clRed);

  TPicture picture;
  int changes = 0;
  picture.OnChange = [&](TObject*) { ++changes; };
  picture.LoadFromFile(folder + "red.bmp");
  EXPECT_EQ(picture.Width(), 3);
  EXPECT_GE(changes, 1);
  // No red.png was written, yet the expected error is EInvalidGraphic rather than the EFOpenError
  // a missing .bmp gives.
  EXPECT_THROW(picture.LoadFromFile(folder + "red.png"), EInvalidGraphic);
}

TEST(GraphicsBitmap, PixelFormatChangesInPlace) {
  // 4-bit to 8-bit keeps palette and indexes.
  TBitmap four;
  four.SetPixelFormat(pf4bit);
  four.SetSize(5, 2);
  four.SetPalette({clRed, clGreen, clRed, clBlue});
  // Pixels pack high nibble first, so 0x21 holds indexes 2 and 1 and 0x30 holds 3 and 0, while row
  // 1's 0x20 puts index 2 in the fifth pixel.
  four.ScanLine(0)[0] = 0x21;
  four.ScanLine(0)[1] = 0x30;
  four.ScanLine(1)[0] = 0;
  four.ScanLine(1)[1] = 0;
  four.ScanLine(1)[2] = 0x20;
  const std::vector<TColor> palette = four.Palette();
  four.SetPixelFormat(pf8bit);
  EXPECT_EQ(four.Palette(), palette);
  const Byte row0[] = {2, 1, 3, 0}, row1[] = {0, 0, 0, 0, 2};
  for (int x = 0; x < 4; ++x) EXPECT_EQ(four.ScanLine(0)[x], row0[x]);
  for (int x = 0; x < 5; ++x) EXPECT_EQ(four.ScanLine(1)[x], row1[x]);

  // 32-bit to 24-bit keeps the colours in three bytes a pixel.
  TBitmap wide;
  wide.SetPixelFormat(pf32bit);
  wide.SetSize(3, 1);
  wide.Canvas()->SetPixels(0, 0, RGB(1, 2, 3));
  wide.Canvas()->SetPixels(2, 0, RGB(250, 128, 7));
  wide.SetPixelFormat(pf24bit);
  // Three pixels take 9 bytes, padded to 12.
  EXPECT_EQ(wide.BytesPerLine(), 12);
  // The unset middle pixel reads 255,255,255, so the new 32-bit picture started white; each pixel
  // is stored as blue, green, red.
  const Byte expect[] = {3, 2, 1, 255, 255, 255, 7, 128, 250};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(wide.ScanLine(0)[i], expect[i]);

  // 8-bit to 24-bit takes the palette colours; 24-bit to 8-bit the nearest standard entries.
  four.SetPixelFormat(pf24bit);
  // Palette index 2 is clRed and index 3 is clBlue.
  EXPECT_EQ(four.Canvas()->Pixels(0, 0), clRed);
  EXPECT_EQ(four.Canvas()->Pixels(2, 0), clBlue);
  four.SetPixelFormat(pf8bit);
  EXPECT_EQ(four.Canvas()->Pixels(0, 0), clRed);
  EXPECT_EQ(four.Canvas()->Pixels(1, 0), clGreen);
  // The way back gives a 256-entry palette that still holds exact clRed and clGreen.
  EXPECT_EQ(four.Palette().size(), 256u);

  // Device and custom pictures become 24-bit on request.
  TBitmap device;
  device.SetSize(2, 2);
  // A sized bitmap with no format set reports pfDevice.
  EXPECT_EQ(device.PixelFormat(), pfDevice);
  device.SetPixelFormat(pf24bit);
  EXPECT_EQ(device.Canvas()->Pixels(1, 1), clWhite);
}

TEST(GraphicsBitmap, AGrownPictureIsWhiteAroundWhatItHeldInEveryFormat) {
  for (TPixelFormat f : kEveryFormat) {
    SCOPED_TRACE(static_cast<int>(f));
    TBitmap b;
    b.SetPixelFormat(f);
    b.SetSize(3, 2);
    b.Canvas()->SetPixels(0, 0, clBlack);
    b.Canvas()->SetPixels(2, 1, clBlack);
    // Pixel (1,0) is never set, so whatever colour this format starts with is what growth must
    // keep there.
    const TColor held = b.Canvas()->Pixels(1, 0);
    b.SetSize(13, 5);  // rows that need padding
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 13; ++x) {
        const bool old = x < 3 && y < 2;
        const TColor want = (x == 0 && y == 0) || (x == 2 && y == 1) ? clBlack : old ? held : clWhite;
        EXPECT_EQ(b.Canvas()->Pixels(x, y), want) << x << "," << y;
      }
  }
}

TEST(GraphicsBitmap, SizeScanLinesAndCopies) {
  TBitmap b;
  EXPECT_TRUE(b.Empty());
  // A zero width with a nonzero height already counts as not empty.
  b.SetSize(0, 10);
  EXPECT_FALSE(b.Empty());
  Fill(b, 3, 2, clAqua);
  b.SetSize(5, 3);
  EXPECT_EQ(b.Canvas()->Pixels(2, 1), clAqua);
  EXPECT_EQ(b.Canvas()->Pixels(4, 1), clWhite);
  EXPECT_EQ(b.Canvas()->Pixels(0, 2), clWhite);
  // Pixels returns -1 outside the picture.
  EXPECT_EQ(b.Canvas()->Pixels(5, 0), -1);
  // Rows run 0..2 for height 3, so both 3 and -1 raise.
  EXPECT_THROW(b.ScanLine(3), EInvalidGraphic);
  EXPECT_THROW(b.ScanLine(-1), EInvalidGraphic);

  TBitmap copy;
  copy.Assign(&b);
  b.Canvas()->SetPixels(0, 0, clBlack);
  // Assign copied the pixels, so drawing on b afterwards leaves copy unchanged.
  EXPECT_EQ(copy.Canvas()->Pixels(0, 0), clAqua);
  EXPECT_EQ(copy.Width(), 5);
  // Assigning null empties the bitmap.
  copy.Assign(static_cast<TPersistent*>(nullptr));
  EXPECT_TRUE(copy.Empty());

  int changes = 0;
  b.OnChange = [&](TObject*) { ++changes; };
  b.Canvas()->FillRect(Rect(0, 0, 2, 2));
  // A single FillRect fires OnChange exactly once.
  EXPECT_EQ(changes, 1);
}

// A one-bit picture made from rows of bits that each start on a 16-bit boundary; a picture of
// no width or height takes none of the bits given.
TEST(GraphicsBitmap, CreateBitmapReadsRowsAlignedTo16Bits) {
  const Byte bits[] = {0xA5, 0x80, 0xFF, 0xFF, 0x00, 0x00};  // 9 pixels a row
  // 0xA5 and the top bit of 0x80 give these nine bits; the second row (0xFF 0xFF) is all set and
  // the third (0x00 0x00) all clear.
  const bool row0[] = {1, 0, 1, 0, 0, 1, 0, 1, 1};
  struct Case {
    int width, height;
  };
  for (const Case c : {Case{9, 3}, Case{0, 3}, Case{9, 0}, Case{0, 0}}) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    TBitmap b;
    // Set bits read as white and clear bits as black; with width or height 0 the result is an
    // empty 1-bit picture that takes no bits.
    b.SetHandle(CreateBitmap(c.width, c.height, 1, 1, bits));
    EXPECT_EQ(b.Width(), c.width);
    EXPECT_EQ(b.Height(), c.height);
    EXPECT_EQ(b.PixelFormat(), pf1bit);
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x)
        EXPECT_EQ(b.Canvas()->Pixels(x, y), (y == 0 ? row0[x] : y == 1) ? clWhite : clBlack) << x << ", " << y;
  }
  // No GDI object stays live once every TBitmap given a handle is gone.
  EXPECT_EQ(LiveGdiObjectCount(), 0u);
}
