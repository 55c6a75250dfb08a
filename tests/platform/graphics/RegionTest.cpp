/*
 * Checks the Win32-style region layer through its raw data: a 32-byte header followed by 16-byte
 * rectangles laid out in bands, ExtCreateRegion with transforms and malformed input, building from
 * unordered rectangle lists, combine modes, and handles after deletion. Helpers read the
 * little-endian bytes directly, and JoinedOneByOne gives the reference data that rectangle lists
 * must reproduce.
 */
#include <gtest/gtest.h>

#include <QRegion>

#include <algorithm>
#include <random>
#include <vector>

#include "platform/graphics/Regions.h"

namespace {
std::vector<unsigned char> DataOf(HRGN r) {
  // The first call with no buffer returns the size needed; the second must fill exactly that many
  // bytes.
  const DWORD n = GetRegionData(r, 0, nullptr);
  std::vector<unsigned char> bytes(n);
  EXPECT_EQ(GetRegionData(r, n, reinterpret_cast<RGNDATA*>(bytes.data())), n);
  return bytes;
}

std::uint32_t U32(const std::vector<unsigned char>& b, std::size_t at) {
  // The high byte is widened before the 24-bit shift so it does not overflow int.
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

std::vector<TRect> RectsOf(const std::vector<unsigned char>& b) {
  std::vector<TRect> out;
  // Rectangles start after the 32-byte header, four 32-bit values each: Left, Top, Right, Bottom;
  // a partial tail is ignored.
  for (std::size_t at = 32; at + 16 <= b.size(); at += 16)
    out.push_back({static_cast<int>(U32(b, at)), static_cast<int>(U32(b, at + 4)),
                   static_cast<int>(U32(b, at + 8)), static_cast<int>(U32(b, at + 12))});
  return out;
}

// The shape of a 640 x 23 title picture whose only key pixel is the bottom-left one, joined
// run by run as the conversion does.
HRGN TitleShape() {
  HRGN shape = CreateRectRgn(0, 0, 0, 0);
  for (int y = 0; y < 23; ++y) {
    // Row 22 starts at x = 1, leaving out the bottom-left pixel; rows 0..21 have equal spans and
    // merge into one rectangle.
    HRGN run = CreateRectRgn(y == 22 ? 1 : 0, y, 640, y + 1);
    CombineRgn(shape, shape, run, RGN_OR);
    DeleteObject(run);
  }
  return shape;
}

// Region data holding Rects in the given order, with a header as the platform writes it.
std::vector<unsigned char> DataOfRects(const std::vector<TRect>& Rects) { return MakeRegionData(Rects); }

HRGN FromData(const std::vector<unsigned char>& Data, const XFORM* X = nullptr) {
  return ExtCreateRegion(X, static_cast<DWORD>(Data.size()), reinterpret_cast<const RGNDATA*>(Data.data()));
}

// The union of Rects joined one at a time, as the shape conversion used to build it.
std::vector<unsigned char> JoinedOneByOne(const std::vector<TRect>& Rects) {
  HRGN shape = CreateRectRgn(0, 0, 0, 0);
  for (const TRect& r : Rects) {
    HRGN one = CreateRectRgn(r.Left, r.Top, r.Right, r.Bottom);
    CombineRgn(shape, shape, one, RGN_OR);
    DeleteObject(one);
  }
  auto data = DataOf(shape);
  DeleteObject(shape);
  return data;
}
}  // namespace

TEST(GraphicsRegions, TitleShapeDataIsTwoBandedRectangles) {
  HRGN shape = TitleShape();
  const auto data = DataOf(shape);
  // 64 bytes: the header and two rectangles of 16.
  ASSERT_EQ(data.size(), 64u);
  EXPECT_EQ(U32(data, 0), 32u);
  // Header: size 32, type 1, count 2, rectangle bytes 32, then the bounding box.
  EXPECT_EQ(U32(data, 4), 1u);
  EXPECT_EQ(U32(data, 8), 2u);
  EXPECT_EQ(U32(data, 12), 32u);
  EXPECT_EQ((TRect{static_cast<int>(U32(data, 16)), static_cast<int>(U32(data, 20)),
                   static_cast<int>(U32(data, 24)), static_cast<int>(U32(data, 28))}),
            (TRect{0, 0, 640, 23}));
  EXPECT_EQ(RectsOf(data), (std::vector<TRect>{{0, 0, 640, 22}, {1, 22, 640, 23}}));
  DeleteObject(shape);
}

TEST(GraphicsRegions, EmptyRegionDataIsTheHeaderAlone) {
  // A zero-width rectangle is empty: header only, count 0, and rebuilt it is NULLREGION.
  HRGN empty = CreateRectRgn(5, 5, 5, 9);
  const auto data = DataOf(empty);
  ASSERT_EQ(data.size(), 32u);
  EXPECT_EQ(U32(data, 8), 0u);
  HRGN back = ExtCreateRegion(nullptr, 32, reinterpret_cast<const RGNDATA*>(data.data()));
  ASSERT_NE(back, nullptr);
  TRect box;
  EXPECT_EQ(GetRgnBox(back, &box), NULLREGION);
  DeleteObject(back);
  DeleteObject(empty);
}

TEST(GraphicsRegions, BufferTooSmallGivesZero) {
  HRGN shape = TitleShape();
  std::vector<unsigned char> buffer(63);
  // 63 is one byte short of the 64 needed.
  EXPECT_EQ(GetRegionData(shape, 63, reinterpret_cast<RGNDATA*>(buffer.data())), 0u);
  DeleteObject(shape);
}

TEST(GraphicsRegions, TransformScalesAndMovesStoredRectangles) {
  HRGN shape = TitleShape();
  const auto data = DataOf(shape);
  DeleteObject(shape);
  struct Case {
    XFORM x;
    std::vector<TRect> rects;
  };
  const Case cases[] = {
      {{1, 0, 0, 1, 0, 0}, {{0, 0, 640, 22}, {1, 22, 640, 23}}},
      {{2, 0, 0, 1, 0, 0}, {{0, 0, 1280, 22}, {2, 22, 1280, 23}}},
      // 0.5 x 1 = 0.5 rounds up to 1.
      {{0.5f, 0, 0, 1, 0, 0}, {{0, 0, 320, 22}, {1, 22, 320, 23}}},
      {{1, 0, 0, 1, 10, 5}, {{10, 5, 650, 27}, {11, 27, 650, 28}}},
      // 23 x 0.5 = 11.5 rounds up to 12, 22 x 0.5 = 11.
      {{1, 0, 0, 0.5f, 0, 0}, {{0, 0, 640, 11}, {1, 11, 640, 12}}},
  };
  for (const Case& c : cases) {
    HRGN r = ExtCreateRegion(&c.x, static_cast<DWORD>(data.size()),
                             reinterpret_cast<const RGNDATA*>(data.data()));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(RectsOf(DataOf(r)), c.rects) << c.x.eM11 << " " << c.x.eM22 << " " << c.x.eDx;
    DeleteObject(r);
  }
}

TEST(GraphicsRegions, MalformedDataAndTurningTransformsAreRefused) {
  HRGN shape = TitleShape();
  auto data = DataOf(shape);
  DeleteObject(shape);
  const auto* rd = reinterpret_cast<const RGNDATA*>(data.data());
  // 20 bytes do not even hold the header.
  EXPECT_EQ(ExtCreateRegion(nullptr, 63, rd), nullptr);  // fewer bytes than the count says
  EXPECT_EQ(ExtCreateRegion(nullptr, 20, rd), nullptr);
  const XFORM shear{1, 0.5f, 0, 1, 0, 0};
  // Any transform with a nonzero shear term is refused, as the result would not be rectangles.
  EXPECT_EQ(ExtCreateRegion(&shear, 64, rd), nullptr);
  data[4] = 2;  // not a rectangle list
  EXPECT_EQ(ExtCreateRegion(nullptr, 64, rd), nullptr);
}

// Region data of any rectangles, in any order, overlapping or touching, gives the region of their
// union in the platform's band layout: the same data as joining them one by one.
TEST(GraphicsRegions, RegionDataInAnyOrderGivesTheBandsOfJoiningOneByOne) {
  const std::vector<std::vector<TRect>> fixed = {
      {{0, 0, 5, 1}, {5, 0, 10, 1}},                  // touching side by side: one rectangle
      {{0, 0, 10, 1}, {0, 1, 10, 2}, {0, 2, 10, 3}},  // touching rows with equal spans: one
      {{0, 2, 4, 3}, {0, 0, 4, 2}, {6, 0, 9, 3}},     // out of order
      {{0, 0, 10, 10}, {2, 2, 5, 5}, {8, -3, 12, 4}},  // overlapping
      {{5, 5, 5, 9}, {3, 3, 1, 1}},                   // empty and inverted
      {{0, 0, 1, 4}, {2, 1, 3, 5}, {4, 2, 5, 6}},     // skewed bars
      {},
  };
  for (const auto& rects : fixed) {
    HRGN r = FromData(DataOfRects(rects));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(DataOf(r), JoinedOneByOne(rects)) << rects.size();
    DeleteObject(r);
  }
  // Fixed seed so failing rounds repeat; corners 0..15 and sizes 0..5, so empty rectangles occur.
  std::mt19937 random(12345);
  auto coord = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  for (int round = 0; round < 300; ++round) {
    std::vector<TRect> rects(1 + coord(12));
    for (TRect& t : rects) {
      t.Left = coord(16);
      t.Top = coord(16);
      t.Right = t.Left + coord(6);
      t.Bottom = t.Top + coord(6);
    }
    const auto expected = JoinedOneByOne(rects);
    HRGN r = FromData(DataOfRects(rects));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(DataOf(r), expected) << "round " << round;
    DeleteObject(r);
    // The region's own data comes back unchanged.
    HRGN back = FromData(expected);
    EXPECT_EQ(DataOf(back), expected) << "round " << round;
    DeleteObject(back);
  }
}

// A mirroring transform reverses the order of the rectangles; the region is still their union.
TEST(GraphicsRegions, MirroringTransformKeepsTheBandLayout) {
  const auto data = DataOfRects({{0, 0, 2, 1}, {3, 0, 6, 1}, {0, 1, 6, 3}});
  const XFORM mirror{-1, 0, 0, -1, 0, 0};
  HRGN r = FromData(data, &mirror);
  ASSERT_NE(r, nullptr);
  // Mirroring maps {0, 0, 2, 1} to {-2, -1, 0, 0}; the output is sorted top to bottom, then left
  // to right, so the full band from {0, 1, 6, 3} comes first.
  EXPECT_EQ(RectsOf(DataOf(r)), (std::vector<TRect>{{-6, -3, 0, -1}, {-6, -1, -3, 0}, {-2, -1, 0, 0}}));
  DeleteObject(r);
}

TEST(GraphicsRegions, CombineModesHitTestsAndKinds) {
  HRGN a = CreateRectRgn(0, 0, 10, 10);
  HRGN b = CreateRectRgn(5, 5, 15, 15);
  HRGN d = CreateRectRgn(0, 0, 0, 0);
  struct Case {
    int mode;
    int kind;
    TPoint in, out;
  };
  // a is 0..10 and b 5..15; each mode has one point that must be inside and one outside.
  const Case cases[] = {
      {RGN_OR, COMPLEXREGION, {14, 14}, {2, 12}},  {RGN_AND, SIMPLEREGION, {5, 5}, {4, 4}},
      {RGN_DIFF, COMPLEXREGION, {0, 9}, {5, 5}},   {RGN_XOR, COMPLEXREGION, {12, 12}, {7, 7}},
      {RGN_COPY, SIMPLEREGION, {9, 9}, {10, 10}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CombineRgn(d, a, b, c.mode), c.kind) << c.mode;
    EXPECT_TRUE(PtInRegion(d, c.in.X, c.in.Y)) << c.mode;
    EXPECT_FALSE(PtInRegion(d, c.out.X, c.out.Y)) << c.mode;
  }
  TRect box;
  // After the loop d holds the RGN_COPY of a.
  EXPECT_EQ(GetRgnBox(d, &box), SIMPLEREGION);
  EXPECT_EQ(box, (TRect{0, 0, 10, 10}));
  HRGN none = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(CombineRgn(d, a, none, RGN_AND), NULLREGION);
  for (HRGN r : {a, b, d, none}) DeleteObject(r);
}

TEST(GraphicsRegions, DeletedHandlesAreHarmless) {
  const std::size_t before = LiveGdiObjectCount();
  HRGN a = CreateRectRgn(0, 0, 4, 4);
  HRGN b = CreateRectRgn(0, 0, 4, 4);
  EXPECT_EQ(LiveGdiObjectCount(), before + 2);
  EXPECT_TRUE(DeleteObject(a));
  // A second delete of the same handle fails, and every call on it fails or returns empty without
  // touching b.
  EXPECT_FALSE(DeleteObject(a));
  EXPECT_EQ(RegionOf(a), nullptr);
  EXPECT_EQ(CombineRgn(b, a, b, RGN_OR), ERROR);
  EXPECT_FALSE(PtInRegion(a, 1, 1));
  EXPECT_EQ(GetRegionData(a, 0, nullptr), 0u);
  QRegion taken;
  ASSERT_TRUE(TakeRegion(b, taken));
  EXPECT_EQ(taken, QRegion(0, 0, 4, 4));
  // TakeRegion moved b's region out, so the handle is no longer live and the count is back to its
  // start.
  EXPECT_FALSE(DeleteObject(b));
  EXPECT_FALSE(DeleteObject(nullptr));
  EXPECT_EQ(LiveGdiObjectCount(), before);
}
