// The conversion of pictures into region data, and the stored "RgnData" property.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>

#include "components/Region.h"
#include "platform/forms/Streaming.h"
#include "platform/graphics/Regions.h"
#include "platform/rtl/Sjis.h"
#include "tests/components/ShapeTestSupport.h"

using namespace shapes_test;

TEST(ShapeRegionData, AllKeyPixelsGiveAnEmptyShape) {
  auto b = Picture(17, 5, [](int, int) { return clSilver; });
  TRgnDataBlock block;
  EXPECT_EQ(BitmapToRgnData(b.get(), block), 32u);
  ASSERT_EQ(block.size(), 32u);
  EXPECT_EQ(Field(block, 0), 32u);
  EXPECT_EQ(Field(block, 4), 1u);
  EXPECT_EQ(Field(block, 8), 0u);
}

TEST(ShapeRegionData, TitlePictureGivesTwoBands) {
  auto b = TitlePicture();
  const std::size_t handles = LiveGdiObjectCount();
  TRgnDataBlock block;
  ASSERT_EQ(BitmapToRgnData(b.get(), block), 64u);
  ASSERT_EQ(block.size(), 64u);
  EXPECT_EQ(Field(block, 0), 32u);
  EXPECT_EQ(Field(block, 4), 1u);
  EXPECT_EQ(Field(block, 8), 2u);
  EXPECT_EQ(RectAt(block, 16), Rect(0, 0, 640, 23));
  EXPECT_EQ(RectAt(block, 32), Rect(0, 0, 640, 22));
  EXPECT_EQ(RectAt(block, 48), Rect(1, 22, 640, 23));
  EXPECT_EQ(LiveGdiObjectCount(), handles) << "the working regions are deleted";
}

// Rows whose spans are equal are merged into one taller rectangle, in bands ordered by top and
// then by left, also where a band holds several spans.
TEST(ShapeRegionData, EqualRowsMergeIntoTallerRectangles) {
  struct Case {
    const char* what;
    std::function<bool(int, int)> shape;  // in a 9 x 5 picture whose bottom row is all key
    std::vector<TRect> rects;
  };
  const Case cases[] = {
      {"comb", [](int x, int) { return x < 2 || (x >= 4 && x < 6) || x >= 7; },
       {Rect(0, 0, 2, 4), Rect(4, 0, 6, 4), Rect(7, 0, 9, 4)}},
      {"ring", [](int x, int y) { return y == 0 || y == 3 || x < 2 || x >= 7; },
       {Rect(0, 0, 9, 1), Rect(0, 1, 2, 3), Rect(7, 1, 9, 3), Rect(0, 3, 9, 4)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto b = Picture(9, 5, [&](int x, int y) { return y < 4 && c.shape(x, y) ? clBlue : clWhite; });
    TRgnDataBlock block;
    BitmapToRgnData(b.get(), block);
    EXPECT_EQ(Rects(block), c.rects);
    EXPECT_EQ(RectAt(block, 16), Rect(0, 0, 9, 4));
  }
}

// The runs of a picture joined in one pass give the same region data as joining them one by one,
// whatever the shape: blotches of random pixels, in a picture whose bottom-left pixel is key.
TEST(ShapeRegionData, OnePassJoinMatchesJoiningRunByRun) {
  std::mt19937 random(2024);
  for (int round = 0; round < 40; ++round) {
    const int W = 1 + static_cast<int>(random() % 40), H = 2 + static_cast<int>(random() % 30);
    std::vector<std::vector<bool>> shape(H, std::vector<bool>(W));
    // Half the rows repeat the row above, so that bands merge.
    for (int y = 0; y < H; ++y) {
      const bool repeat = y > 0 && random() % 2;
      for (int x = 0; x < W; ++x) shape[y][x] = repeat ? shape[y - 1][x] : random() % 3 != 0;
    }
    shape[H - 1][0] = false;
    auto b = Picture(W, H, [&](int x, int y) { return shape[y][x] ? clBlue : clWhite; });
    HRGN joined = CreateRectRgn(0, 0, 0, 0);
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W;) {
        if (!shape[y][x]) {
          ++x;
          continue;
        }
        const int s = x;
        while (x < W && shape[y][x]) ++x;
        HRGN run = CreateRectRgn(s, y, x, y + 1);
        CombineRgn(joined, joined, run, RGN_OR);
        DeleteObject(run);
      }
    TRgnDataBlock expected(GetRegionData(joined, 0, nullptr));
    GetRegionData(joined, static_cast<DWORD>(expected.size()), reinterpret_cast<RGNDATA*>(expected.data()));
    DeleteObject(joined);
    TRgnDataBlock block;
    BitmapToRgnData(b.get(), block);
    EXPECT_EQ(block, expected) << "round " << round << ", " << W << " x " << H;
  }
}

// A row other than the bottom one alternates shape and key pixels, starting with a shape pixel;
// the bottom row is all key. The limit is tested before each further scan of the row.
TEST(ShapeRegionData, RunLimitOfARow) {
  struct Case {
    int width;
    int runs;  // shape pixels at 0, 2, 4 … for this many runs
    bool converts;
  };
  const Case cases[] = {
      {199, 100, true},  // 100 runs always pass
      {201, 101, true},  // the 101st run ends in the last column
      {202, 101, true},  // one key pixel after it
      {203, 101, false}, // two key pixels after it
      {210, 101, false},
      {204, 102, false}, // 102 runs always fail
      {203, 102, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " wide, " << c.runs << " runs");
    auto b = Picture(c.width, 3, [&](int x, int y) {
      return y == 1 && x % 2 == 0 && x / 2 < c.runs ? clBlue : clWhite;
    });
    const std::size_t handles = LiveGdiObjectCount();
    TRgnDataBlock block{1, 2, 3};
    if (c.converts) {
      EXPECT_EQ(BitmapToRgnData(b.get(), block), 32u + 16u * c.runs);
      EXPECT_EQ(Rects(block).size(), static_cast<std::size_t>(c.runs));
      EXPECT_EQ(Rects(block).back(), Rect(2 * (c.runs - 1), 1, 2 * c.runs - 1, 2));
    } else {
      EXPECT_EQ(MessageOf([&] { BitmapToRgnData(b.get(), block); }), "ﾋﾞｯﾄﾏｯﾌﾟの形状が不適です");
      EXPECT_THROW(BitmapToRgnData(b.get(), block), EInvalidGraphic);
      EXPECT_TRUE(block.empty()) << "no block survives an error";
    }
    EXPECT_EQ(LiveGdiObjectCount(), handles);
  }
}

TEST(ShapeRegionData, PixelFormatsAreNormalisedInPlace) {
  struct Case {
    TPixelFormat from;
    TPixelFormat to;
  };
  const Case cases[] = {{pf1bit, pf8bit},  {pf4bit, pf8bit},  {pf8bit, pf8bit},    {pf15bit, pf24bit},
                        {pf16bit, pf24bit}, {pf24bit, pf24bit}, {pf32bit, pf24bit}, {pfDevice, pf24bit},
                        {pfCustom, pf24bit}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "format " << int(c.from));
    // A 6 x 4 picture: key (black) on the left column and in the bottom row.
    auto shape = [](int x, int y) { return x > 0 && y < 3; };
    std::unique_ptr<TBitmap> b;
    if (c.from == pf1bit || c.from == pf4bit || c.from == pf8bit)
      b = IndexedPicture(6, 4, c.from, {clBlack, clWhite}, [&](int x, int y) { return shape(x, y) ? 1 : 0; });
    else
      b = Picture(6, 4, [&](int x, int y) { return shape(x, y) ? clWhite : clBlack; }, c.from);
    ASSERT_EQ(b->PixelFormat(), c.from);
    TRgnDataBlock block;
    ASSERT_EQ(BitmapToRgnData(b.get(), block), 48u);
    EXPECT_EQ(b->PixelFormat(), c.to);
    EXPECT_EQ(RectAt(block, 32), Rect(1, 0, 6, 3));
  }
}

TEST(ShapeRegionData, IndexedPicturesCompareIndexesNotColours) {
  // Index 0 (the key) and index 2 are both red; index 2 belongs to the shape.
  auto b = IndexedPicture(4, 2, pf8bit, {clRed, clBlue, clRed},
                          [](int x, int y) { return y == 0 ? (x == 3 ? 2 : 1) : 0; });
  TRgnDataBlock block;
  BitmapToRgnData(b.get(), block);
  EXPECT_EQ(Rects(block), (std::vector<TRect>{Rect(0, 0, 4, 1)}));

  // In a colour picture the same colours are the same pixel values.
  auto c = Picture(4, 2, [](int x, int y) { return y == 0 && x < 3 ? clBlue : clRed; });
  BitmapToRgnData(c.get(), block);
  EXPECT_EQ(Rects(block), (std::vector<TRect>{Rect(0, 0, 3, 1)}));
}

TEST(ShapeRegionData, SameRGBComparesThreeBytes) {
  const Byte a[4] = {1, 2, 3, 4}, b[4] = {1, 2, 3, 9}, c[4] = {1, 2, 4, 4};
  EXPECT_TRUE(SameRGB(a, b));
  EXPECT_FALSE(SameRGB(a, c));
}

TEST(ShapeRegionData, MissingOrEmptyPictures) {
  TBitmap empty;
  TBitmap flat;
  flat.SetSize(5, 0);
  TBitmap thin;
  thin.SetSize(0, 3);
  TRgnDataBlock block{7};
  EXPECT_EQ(MessageOf([&] { BitmapToRgnData(nullptr, block); }), "ﾋﾞｯﾄﾏｯﾌﾟが正しくｾｯﾄされていません");
  EXPECT_EQ(MessageOf([&] { BitmapToRgnData(&empty, block); }), "ﾋﾞｯﾄﾏｯﾌﾟが正しくｾｯﾄされていません");
  EXPECT_EQ(MessageOf([&] { BitmapToRgnData(&flat, block); }), "幅または高さが 0 です");
  EXPECT_EQ(MessageOf([&] { BitmapToRgnData(&thin, block); }), "幅または高さが 0 です");
  EXPECT_THROW(BitmapToRgnData(&flat, block), EInvalidGraphic);
  EXPECT_TRUE(block.empty());
}

TEST(ShapeRegionData, StoredPropertyReadsAndWritesTheBareBlock) {
  auto picture = TitlePicture(8, 3);
  TRgnDataBlock expected;
  BitmapToRgnData(picture.get(), expected);

  TRgn rgn(nullptr);
  TRgnBtn btn(nullptr);
  AnsiString out = "x";
  rgn.WriteRgnData(out);
  btn.WriteRgnData(out);
  EXPECT_EQ(out, "x") << "a control without region data writes an empty block";

  rgn.ReadRgnData(Bytes(expected));
  btn.ReadRgnData(Bytes(expected));
  EXPECT_EQ(rgn.RgnData(), expected);
  EXPECT_EQ(btn.RgnData(), expected);
  out.clear();
  rgn.WriteRgnData(out);
  EXPECT_EQ(out, Bytes(expected));
  out.clear();
  btn.WriteRgnData(out);
  EXPECT_EQ(out, Bytes(expected));

  rgn.ReadRgnData(AnsiString());
  btn.ReadRgnData(AnsiString());
  EXPECT_TRUE(rgn.RgnData().empty());
  EXPECT_TRUE(btn.RgnData().empty());

  // The property is defined for every control, with or without data.
  TFiler filer;
  rgn.DefineProperties(&filer);
  const TFiler::Entry* e = filer.Find("RgnData");
  ASSERT_NE(e, nullptr);
  EXPECT_TRUE(e->Binary);
  EXPECT_TRUE(e->HasData);
  EXPECT_EQ(e->WriteBinary(), AnsiString());
  e->ReadBinary(Bytes(expected));
  EXPECT_EQ(e->WriteBinary(), Bytes(expected));
}
