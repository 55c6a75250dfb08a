/*
 * Checks the canvas layer that draws Win32-style shapes, text and raster operations onto TBitmap
 * pictures or onto a Qt painter, by reading pixels back. Most tests fill a picture with Fill, draw
 * through TCanvas or through DrawText, BitBlt and StretchBlt on the canvas Handle, then compare
 * single pixels or the InkBox of non-background pixels with the expected geometry. The text tests
 * set the measured width and height against the drawn cell, and clipped drawing against a wider
 * picture. The painter tests bind a canvas with BeginPaint and EndPaint around a QPainter and then
 * read the target.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QPainter>
#include <QWidget>

#include <string>

#include "platform/graphics/Graphics.h"
#include "platform/graphics/Regions.h"
#include "platform/rtl/Sjis.h"
#include "tests/platform/graphics/GraphicsTestSupport.h"

// InkBox equal to the box means the ink reaches Right - 1 and Bottom - 1 but never Right or
// Bottom; the boxes cover even sizes, a 1 x 1 box and a wide flat one.
TEST(GraphicsCanvas, EllipseFillsItsBoxRightAndBottomExclusive) {
  const TRect boxes[] = {{10, 10, 16, 16}, {10, 10, 12, 12}, {10, 10, 14, 14}, {3, 5, 43, 25},
                         {7, 7, 8, 8},     {2, 30, 61, 33}};
  for (const TRect& box : boxes) {
    TBitmap b;
    Fill(b, 64, 40, clWhite);
    b.Canvas()->Pen()->SetColor(clRed);
    b.Canvas()->Brush()->SetColor(clRed);
    b.Canvas()->Ellipse(box);
    EXPECT_EQ(InkBox(b, clWhite), box);
    // The shape is symmetric in both axes.
    for (int y = box.Top; y < box.Bottom; ++y)
      for (int x = box.Left; x < box.Right; ++x) {
        // Mirror of (x, y) about the box centre: for the box 10..16, x = 10 maps to 10 + 16 - 1 -
        // 10 = 15, the last column inside.
        const int mx = box.Left + box.Right - 1 - x, my = box.Top + box.Bottom - 1 - y;
        ASSERT_EQ(b.Canvas()->Pixels(x, y), b.Canvas()->Pixels(mx, y));
        ASSERT_EQ(b.Canvas()->Pixels(x, y), b.Canvas()->Pixels(x, my));
      }
  }
}

TEST(GraphicsCanvas, SmallDotsAndOutlines) {
  TBitmap b;
  Fill(b, 20, 20, clWhite);
  TCanvas* c = b.Canvas();
  c->Pen()->SetColor(clBlue);
  c->Brush()->SetColor(clBlue);
  // A dot of half-size 1 around (5, 5) is the 2 x 2 block from (4, 4).
  c->Ellipse(4, 4, 6, 6);
  EXPECT_EQ(InkBox(b, clWhite), (TRect{4, 4, 6, 6}));
  for (int y = 4; y < 6; ++y)
    for (int x = 4; x < 6; ++x) EXPECT_EQ(c->Pixels(x, y), clBlue);

  // A pen of another colour draws a closed one-pixel outline around the brush's fill.
  Fill(b, 20, 20, clWhite);
  c->Pen()->SetColor(clBlack);
  c->Brush()->SetColor(clRed);
  // With the box 0..20 the pen sits on column 0 and rows 0 and 19 at the middle, the fill starts
  // at column 1, and the corner (0, 0) lies outside the curve and stays white.
  c->Ellipse(0, 0, 20, 20);
  EXPECT_EQ(c->Pixels(0, 10), clBlack);
  EXPECT_EQ(c->Pixels(1, 10), clRed);
  EXPECT_EQ(c->Pixels(10, 0), clBlack);
  EXPECT_EQ(c->Pixels(10, 19), clBlack);
  EXPECT_EQ(c->Pixels(10, 10), clRed);
  EXPECT_EQ(c->Pixels(0, 0), clWhite);
  // No red pixel touches white.
  for (int y = 1; y < 19; ++y)
    for (int x = 1; x < 19; ++x) {
      // Only rows and columns 1..18 are scanned, so every neighbour x ± 1, y ± 1 stays inside the
      // 20 x 20 picture.
      if (c->Pixels(x, y) != clRed) continue;
      for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}})
        ASSERT_NE(c->Pixels(x + dx, y + dy), clWhite) << x << "," << y;
    }
}

TEST(GraphicsCanvas, RectangleOutlinesWithThePenAndFillsWithTheBrush) {
  TBitmap b;
  Fill(b, 12, 10, clWhite);
  TCanvas* c = b.Canvas();
  c->Pen()->SetColor(clBlack);
  c->Brush()->SetColor(clRed);
  c->Rectangle(2, 2, 8, 6);
  EXPECT_EQ(InkBox(b, clWhite), (TRect{2, 2, 8, 6}));
  // The four corners and a point on the top edge are pen pixels; the inside 3..6 x 3..4 is the
  // brush.
  for (TPoint p : {TPoint{2, 2}, TPoint{7, 2}, TPoint{2, 5}, TPoint{7, 5}, TPoint{4, 2}})
    EXPECT_EQ(c->Pixels(p.X, p.Y), clBlack);
  for (int y = 3; y < 5; ++y)
    for (int x = 3; x < 7; ++x) EXPECT_EQ(c->Pixels(x, y), clRed);
  // Without a pen the filled part ends one pixel short on the right and at the bottom.
  Fill(b, 12, 10, clWhite);
  // With psClear the box 2..8 x 2..6 leaves ink only up to column 6 and row 4, so InkBox ends at 7
  // and 5.
  c->Pen()->SetStyle(psClear);
  c->Brush()->SetColor(clBlue);
  c->Rectangle(2, 2, 8, 6);
  EXPECT_EQ(InkBox(b, clWhite), (TRect{2, 2, 7, 5}));
}

TEST(GraphicsCanvas, LinesLeaveOutTheirEndPoint) {
  struct Case {
    TPoint from, to;
  };
  // Cases cover both directions, vertical, diagonal, shallow and steep slopes, and a line ending
  // past the right edge of the 24-wide picture is not among them: (0, 8) to (20, 8) ends inside.
  const Case cases[] = {{{2, 5}, {10, 5}},  {{10, 5}, {2, 5}}, {{4, 1}, {4, 9}},
                        {{0, 0}, {6, 6}},   {{0, 0}, {11, 3}}, {{11, 9}, {1, 2}},
                        {{0, 8}, {20, 8}}};
  for (const Case& k : cases) {
    TBitmap b;
    Fill(b, 24, 12, clWhite);
    TCanvas* c = b.Canvas();
    c->Pen()->SetColor(clBlack);
    c->MoveTo(k.from.X, k.from.Y);
    c->LineTo(k.to.X, k.to.Y);
    EXPECT_EQ(c->PenPos(), k.to);
    EXPECT_EQ(c->Pixels(k.from.X, k.from.Y), clBlack);
    EXPECT_EQ(c->Pixels(k.to.X, k.to.Y), clWhite);
    // One pixel per step along the major axis.
    const int steps = std::max(std::abs(k.to.X - k.from.X), std::abs(k.to.Y - k.from.Y));
    int count = 0;
    for (int y = 0; y < 12; ++y)
      for (int x = 0; x < 24; ++x) count += c->Pixels(x, y) == clBlack;
    EXPECT_EQ(count, steps);
  }
}

// The end point x = 30 is one past the last column of the 30-wide picture, so leaving it out still
// inks columns 0..29 and InkBox is {0, 8, 30, 9}.
TEST(GraphicsCanvas, RowSeparatorSpansTheWholeWidth) {
  TBitmap b;
  Fill(b, 30, 10, clWhite);
  b.Canvas()->Pen()->SetColor(clNavy);
  b.Canvas()->MoveTo(0, 8);
  b.Canvas()->LineTo(30, 8);
  EXPECT_EQ(InkBox(b, clWhite), (TRect{0, 8, 30, 9}));
}

TEST(GraphicsCanvas, DrawTextPlacesTheTextCellByTheAlignmentFlags) {
  TBitmap b;
  Fill(b, 200, 80, clWhite);
  TCanvas* c = b.Canvas();
  c->Font()->SetColor(clBlack);
  const AnsiString text = "12水"_sj;
  const int tw = c->TextWidth(text), th = c->TextHeight(text);
  ASSERT_GT(tw, 0);
  // A 100 x 30 box from (10, 10); each case's at is the expected top-left of the text cell in it.
  const TRect r{10, 10, 110, 40};
  struct Case {
    UINT flags;
    TPoint at;
  };
  const Case cases[] = {
      {DT_SINGLELINE, {10, 10}},
      {DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP, {10 + (100 - tw) / 2, 10 + (30 - th) / 2}},
      {DT_RIGHT | DT_BOTTOM | DT_SINGLELINE, {110 - tw, 40 - th}},
      {DT_VCENTER | DT_SINGLELINE | DT_NOCLIP, {10, 10 + (30 - th) / 2}},
      {0x29, {10 + (100 - tw) / 2, 40 - th}},  // centre, bottom
      {0x26, {110 - tw, 10 + (30 - th) / 2}},  // right, vertical centre
  };
  for (const Case& k : cases) {
    Fill(b, 200, 80, clWhite);
    c->Brush()->SetColor(clYellow);  // the text background shows the cell
    TRect rect = r;
    DrawText(c->Handle(), text, &rect, k.flags);
    EXPECT_EQ(InkBox(b, clWhite), (TRect{k.at.X, k.at.Y, k.at.X + tw, k.at.Y + th})) << k.flags;
    // Without DT_CALCRECT the passed rectangle comes back unchanged.
    EXPECT_EQ(rect, r);
  }
}

TEST(GraphicsCanvas, DrawTextMeasuresALongLineAgainInEachFont) {
  TBitmap b;
  Fill(b, 40, 40, clWhite);
  TCanvas* c = b.Canvas();
  const AnsiString text = "6/15(火) [山田年休] [鈴木出張] [佐藤研修] [高橋外出]"_sj;
  struct Case {
    int height;
    bool bold;
  };
  // The same text again and again, its font changed between the measurements.
  const Case cases[] = {{-12, false}, {-20, false}, {-12, true}, {-12, false}, {-20, false}, {-12, true}};
  for (const Case& k : cases) {
    c->Font()->SetHeight(k.height);
    c->Font()->SetStyle(k.bold ? TFontStyles{fsBold} : TFontStyles{});
    const int tw = c->TextWidth(text);
    // After DT_CALCRECT the rectangle's Right is moved to Left plus the measured width, so Width()
    // must equal TextWidth in the current font.
    TRect rect{5, 5, 10, 10};
    DrawText(c->Handle(), text, &rect, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_EQ(rect.Width(), tw) << k.height << " " << k.bold;
  }
}

TEST(GraphicsCanvas, DrawTextClipsUnlessToldNotTo) {
  TBitmap b;
  TCanvas* c = b.Canvas();
  const AnsiString text = "2001年4月11日 (水)"_sj;
  for (UINT noclip : {0u, DT_NOCLIP}) {
    Fill(b, 200, 40, clWhite);
    c->Brush()->SetStyle(bsClear);
    c->Font()->SetColor(clRed);
    // A 20-pixel box is narrower than the text, so centred text without DT_NOCLIP is cut to 50..70
    // and with it spills past both sides.
    TRect rect{50, 5, 70, 30};
    DrawText(c->Handle(), text, &rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE | noclip);
    const TRect ink = InkBox(b, clWhite);
    ASSERT_FALSE(ink.IsEmpty());
    if (noclip) {
      EXPECT_LT(ink.Left, 50);
      EXPECT_GT(ink.Right, 70);
    } else {
      EXPECT_GE(ink.Left, 50);
      EXPECT_LE(ink.Right, 70);
    }
  }
}

TEST(GraphicsCanvas, ALongLinePastTheEdgeDrawsWhatAWiderPictureShowsThere) {
  // Kerning pairs, ligatures, kana, kanji, full-width letters and a long run of names.
  std::string names = "6/15(火) AVAWAToffi";
  // Two of every three entries add one bracketed string; every third alternates between the other
  // two, giving mixed-width runs.
  for (int i = 0; i < 30; ++i) names += i % 3 ? "[山田年休]" : i % 2 ? "[Ｔａｎａｋａ午前出張]" : "[Watanabe会議]";
  const AnsiString text = Utf8ToSjis(names);
  struct Case {
    UINT flags;
    TRect rect;
    bool opaque;
  };
  // Left from inside, from the left of the picture, centred, right-aligned, clipped, on a
  // background.
  const Case cases[] = {
      {DT_VCENTER | DT_SINGLELINE | DT_NOCLIP, {3, 0, 117, 20}, false},
      {DT_SINGLELINE | DT_NOCLIP, {-150, 20, 117, 40}, false},
      {DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP, {0, 40, 120, 60}, false},
      {DT_RIGHT | DT_SINGLELINE | DT_NOCLIP, {-900, 60, 3000, 80}, false},
      {DT_SINGLELINE, {10, 80, 90, 100}, false},
      {DT_SINGLELINE | DT_NOCLIP, {5, 100, 100, 120}, true},
  };
  // Each size draws the same cases into a 120-wide and a 4000-wide picture; the narrow one must
  // equal the left 120 x 120 of the wide one, so text cut by the picture edge matches the visible
  // part of uncut text.
  for (int size : {-12, -17}) {
    TBitmap narrow, wide;
    for (TBitmap* b : {&narrow, &wide}) {
      Fill(*b, b == &narrow ? 120 : 4000, 120, clWhite);
      TCanvas* c = b->Canvas();
      c->Font()->SetHeight(size);
      c->Font()->SetColor(clBlack);
      for (const Case& k : cases) {
        c->Brush()->SetStyle(k.opaque ? bsSolid : bsClear);
        c->Brush()->SetColor(clYellow);
        TRect rect = k.rect;
        DrawText(c->Handle(), text, &rect, k.flags);
      }
    }
    // Ensures the wide picture really holds text far to the right, so the comparison covers a long
    // run.
    ASSERT_GT(InkBox(wide, clWhite).Right, 2000);
    EXPECT_TRUE(narrow.ToImage() == wide.ToImage().copy(0, 0, 120, 120)) << size;
  }
}

// A solid brush sets the context to OPAQUE with the brush colour and bsClear sets TRANSPARENT; a
// mode set directly on the handle then survives DrawText even with a solid brush.
TEST(GraphicsCanvas, BackgroundModeFollowsTheBrushUntilSetOnTheContext) {
  TBitmap b;
  Fill(b, 60, 30, clWhite);
  TCanvas* c = b.Canvas();
  c->Brush()->SetColor(clLime);
  EXPECT_EQ(GetBkMode(c->Handle()), OPAQUE);
  EXPECT_EQ(GetBkColor(c->Handle()), clLime);
  c->Brush()->SetStyle(bsClear);
  EXPECT_EQ(GetBkMode(c->Handle()), TRANSPARENT);
  c->Brush()->SetStyle(bsSolid);
  HDC dc = c->Handle();
  SetBkMode(dc, TRANSPARENT);
  TRect rect{0, 0, 60, 30};
  DrawText(c->Handle(), "8", &rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  EXPECT_EQ(GetBkMode(c->Handle()), TRANSPARENT);
  // No pixel of the background colour: only the glyph was drawn.
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 60; ++x) ASSERT_NE(c->Pixels(x, y), clLime);
  EXPECT_FALSE(InkBox(b, clWhite).IsEmpty());
}

TEST(GraphicsCanvas, TextIsDrawnWithoutAntialiasing) {
  TBitmap b;
  Fill(b, 120, 30, clWhite);
  TCanvas* c = b.Canvas();
  c->Font()->SetColor(clBlack);
  c->Font()->SetHeight(-16);
  c->Brush()->SetStyle(bsClear);
  c->TextOut(2, 2, "予定表 Korinta"_sj);
  int black = 0;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 120; ++x) {
      const TColor p = c->Pixels(x, y);
      // Any antialiased edge would give a grey pixel and fail here.
      ASSERT_TRUE(p == clBlack || p == clWhite) << x << "," << y;
      black += p == clBlack;
    }
  EXPECT_GT(black, 50);
  // TextOut leaves the pen position at the end of the text on the same Y.
  EXPECT_EQ(c->PenPos(), (TPoint{2 + c->TextWidth("予定表 Korinta"_sj), 2}));
}

namespace {
// Pixel 0 of each test pairs kS1 with kD1 and pixel 1 pairs kS2 with kD2.
constexpr TColor kD1 = 0x123456, kD2 = 0xF0F0F0, kS1 = 0x0F0FF0, kS2 = 0x00FF00;

// Computes each raster operation on 0x00BBGGRR colours; complements are masked to 24 bits so the
// top byte stays zero like the read-back pixels, and an unlisted operation gives -1, which matches
// no pixel.
TColor Expected(DWORD rop, TColor s, TColor d) {
  switch (rop) {
    case SRCCOPY: return s;
    case SRCAND: return s & d;
    case SRCPAINT: return s | d;
    case SRCINVERT: return s ^ d;
    // DSna keeps destination bits where the source is 0.
    case DSna: return d & ~s & 0xFFFFFF;
    case NOTSRCCOPY: return ~s & 0xFFFFFF;
    case SRCERASE: return s & ~d & 0xFFFFFF;
    case MERGEPAINT: return (~s | d) & 0xFFFFFF;
    case DSTINVERT: return ~d & 0xFFFFFF;
    case BLACKNESS: return 0;
    case WHITENESS: return 0xFFFFFF;
  }
  return -1;
}
}  // namespace

TEST(GraphicsCanvas, RasterOperationsCombine24BitPictures) {
  const DWORD rops[] = {SRCCOPY, SRCAND,     SRCPAINT,  SRCINVERT, DSna,     NOTSRCCOPY,
                        SRCERASE, MERGEPAINT, DSTINVERT, BLACKNESS, WHITENESS};
  for (DWORD rop : rops) {
    TBitmap dst, src;
    dst.SetPixelFormat(pf24bit);
    dst.SetSize(2, 1);
    dst.Canvas()->SetPixels(0, 0, kD1);
    dst.Canvas()->SetPixels(1, 0, kD2);
    src.SetPixelFormat(pf24bit);
    src.SetSize(2, 1);
    src.Canvas()->SetPixels(0, 0, kS1);
    src.Canvas()->SetPixels(1, 0, kS2);
    // Both pictures are 24-bit, so the result must stay 24-bit and be exact per channel.
    ASSERT_TRUE(BitBlt(dst.Canvas()->Handle(), 0, 0, 2, 1, src.Canvas()->Handle(), 0, 0, rop));
    EXPECT_EQ(dst.PixelFormat(), pf24bit);
    EXPECT_EQ(dst.Canvas()->Pixels(0, 0), Expected(rop, kS1, kD1)) << std::hex << rop;
    EXPECT_EQ(dst.Canvas()->Pixels(1, 0), Expected(rop, kS2, kD2)) << std::hex << rop;
    // The stored bytes are blue, green, red.
    const Byte* row = dst.ScanLine(0);
    const TColor e = Expected(rop, kS1, kD1);
    // The first byte of the row is blue and the third red, so a swapped channel order fails.
    EXPECT_EQ(row[0], GetBValue(e));
    EXPECT_EQ(row[2], GetRValue(e));
  }
}

TEST(GraphicsCanvas, StretchRepeatsOrDropsWholePixels) {
  TBitmap src;
  src.SetPixelFormat(pf24bit);
  src.SetSize(4, 1);
  const TColor colors[] = {clRed, clLime, clBlue, clYellow};
  for (int x = 0; x < 4; ++x) src.Canvas()->SetPixels(x, 0, colors[x]);
  TBitmap dst;
  Fill(dst, 8, 2, clWhite);
  StretchBlt(dst.Canvas()->Handle(), 0, 0, 8, 2, src.Canvas()->Handle(), 0, 0, 4, 1, SRCCOPY);
  for (int x = 0; x < 8; ++x) {
    // Doubling 4 x 1 to 8 x 2 repeats each source pixel twice across and once down: x = 5 reads
    // colours[2].
    EXPECT_EQ(dst.Canvas()->Pixels(x, 0), colors[x / 2]);
    EXPECT_EQ(dst.Canvas()->Pixels(x, 1), colors[x / 2]);
  }
  Fill(dst, 2, 1, clWhite);
  StretchBlt(dst.Canvas()->Handle(), 0, 0, 2, 1, src.Canvas()->Handle(), 0, 0, 4, 1, SRCCOPY);
  // Halving 4 to 2 keeps source pixels 0 and 2 and drops 1 and 3.
  EXPECT_EQ(dst.Canvas()->Pixels(0, 0), clRed);
  EXPECT_EQ(dst.Canvas()->Pixels(1, 0), clBlue);
}

// The mask, image and buffer steps of a shaped picture drawn with its key colour transparent.
TEST(GraphicsCanvas, MonochromeMaskMakesTheKeyColourTransparent) {
  constexpr int W = 6, H = 4;
  constexpr TColor key = clFuchsia;
  TBitmap picture;
  Fill(picture, W, H, clNavy, pf24bit);
  // Key pixels at (0, 0), (1, 1), (2, 2), (3, 3) and the bottom-left (0, 3).
  for (int y = 0; y < H; ++y) picture.Canvas()->SetPixels(y, y, key);
  picture.Canvas()->SetPixels(0, H - 1, key);

  TBitmap temp;
  temp.SetSize(W, H);
  temp.Canvas()->Draw(0, 0, &picture);
  const TColor k = temp.Canvas()->Pixels(0, H - 1);
  ASSERT_EQ(k, key);

  TBitmap mask;
  mask.SetHandle(CreateBitmap(W, H, 1, 1, nullptr));
  ASSERT_EQ(mask.PixelFormat(), pf1bit);
  // Copying colour to a one-bit picture turns pixels equal to the source background colour white
  // and all others black, which is what the mask check expects.
  SetBkColor(temp.Canvas()->Handle(), k);
  BitBlt(mask.Canvas()->Handle(), 0, 0, W, H, temp.Canvas()->Handle(), 0, 0, SRCCOPY);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x)
      EXPECT_EQ(mask.Canvas()->Pixels(x, y), picture.Canvas()->Pixels(x, y) == key ? clWhite : clBlack);

  TBitmap image;
  image.Assign(temp);
  // DSna clears image pixels where the mask is white, so key pixels become black and the rest stay
  // navy.
  BitBlt(image.Canvas()->Handle(), 0, 0, W, H, mask.Canvas()->Handle(), 0, 0, DSna);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x)
      EXPECT_EQ(image.Canvas()->Pixels(x, y), picture.Canvas()->Pixels(x, y) == key ? clBlack : clNavy);

  // Drawn over a background twice the size: the key pixels show the background.
  TBitmap buffer;
  Fill(buffer, 2 * W, 2 * H, clYellow);
  // SRCAND with the mask keeps yellow under white mask pixels and makes the rest black; SRCINVERT
  // with the image then XORs black into yellow and navy into black, giving yellow at keys and navy
  // elsewhere.
  StretchBlt(buffer.Canvas()->Handle(), 0, 0, 2 * W, 2 * H, mask.Canvas()->Handle(), 0, 0, W, H, SRCAND);
  StretchBlt(buffer.Canvas()->Handle(), 0, 0, 2 * W, 2 * H, image.Canvas()->Handle(), 0, 0, W, H,
             SRCINVERT);
  for (int y = 0; y < 2 * H; ++y)
    for (int x = 0; x < 2 * W; ++x)
      EXPECT_EQ(buffer.Canvas()->Pixels(x, y),
                picture.Canvas()->Pixels(x / 2, y / 2) == key ? clYellow : clNavy);
  EXPECT_EQ(LiveGdiObjectCount(), 0u);
}

// The transparent colour is taken from the bottom-left pixel (0, 2); the white (3, 0) is left
// undrawn too.
TEST(GraphicsCanvas, TransparentBitmapLeavesItsBottomLeftColourUndrawn) {
  TBitmap face;
  Fill(face, 4, 3, clGreen, pf8bit);
  face.Canvas()->SetPixels(0, 2, clWhite);
  face.Canvas()->SetPixels(3, 0, clWhite);
  face.SetTransparent(true);
  EXPECT_EQ(face.TransparentColor(), clWhite);
  TBitmap target;
  Fill(target, 10, 10, clMaroon);
  target.Canvas()->Draw(2, 2, &face);
  // Face (0, 2) lands at (2, 4) and face (3, 0) at (5, 2); InkBox still spans the full 4 x 3
  // because the other corners are green.
  EXPECT_EQ(target.Canvas()->Pixels(2, 4), clMaroon);
  EXPECT_EQ(target.Canvas()->Pixels(5, 2), clMaroon);
  EXPECT_EQ(target.Canvas()->Pixels(3, 3), clGreen);
  EXPECT_EQ(InkBox(target, clMaroon), (TRect{2, 2, 6, 5}));
  // Stretched, with the same rule.
  target.Canvas()->Brush()->SetColor(clMaroon);
  target.Canvas()->FillRect(Rect(0, 0, 10, 10));
  target.Canvas()->StretchDraw(Rect(0, 0, 8, 6), &face);
  // Stretched to 8 x 6 each face pixel becomes 2 x 2, so face (0, 2) covers (0..1, 4..5).
  EXPECT_EQ(target.Canvas()->Pixels(0, 5), clMaroon);
  EXPECT_EQ(target.Canvas()->Pixels(2, 2), clGreen);
}

TEST(GraphicsCanvas, DrawingOnAnIndexedPictureKeepsOtherIndexes) {
  TBitmap b;
  b.SetPixelFormat(pf8bit);
  // Indexes 0 and 2 both hold red, so the test sees whether drawing rewrites pixels by colour.
  b.SetPalette({clRed, clBlue, clRed, clWhite});
  b.SetSize(4, 2);  // new pixels white: index 3
  for (int x = 0; x < 4; ++x) b.ScanLine(0)[x] = x < 2 ? 0 : 2;  // two reds
  b.Canvas()->Pen()->SetColor(clBlue);
  b.Canvas()->MoveTo(0, 1);
  b.Canvas()->LineTo(3, 1);
  EXPECT_EQ(b.PixelFormat(), pf8bit);
  // Row 0 keeps index 2 beside its equal red 0; the line from x 0 to 3 leaves out its end, so x =
  // 3 keeps index 3.
  const Byte row0[] = {0, 0, 2, 2}, row1[] = {1, 1, 1, 3};
  for (int x = 0; x < 4; ++x) {
    EXPECT_EQ(b.ScanLine(0)[x], row0[x]);
    EXPECT_EQ(b.ScanLine(1)[x], row1[x]);
  }
}

TEST(GraphicsCanvas, BoundPainterDrawsWithinItsPlaceAndReadsBack) {
  QImage window(40, 30, QImage::Format_RGB32);
  window.fill(Qt::white);
  QPainter painter(&window);
  // The canvas origin is window (5, 4) and the clip is 10 x 10, so canvas pixels 0..9 map to
  // window 5..14 and 4..13.
  painter.translate(5, 4);
  painter.setClipRect(QRect(0, 0, 10, 10));
  TCanvas canvas;
  EXPECT_FALSE(canvas.CanDraw());
  canvas.BeginPaint(&painter, 10, 10);
  canvas.Brush()->SetColor(clRed);
  // The oversized fill is limited to the clip: window (14, 13) is red, (4, 4) and (15, 14) stay
  // white.
  canvas.FillRect(Rect(-5, -5, 20, 20));
  EXPECT_EQ(canvas.Pixels(0, 0), clRed);
  canvas.SetPixels(1, 1, clBlue);
  EXPECT_EQ(canvas.Pixels(1, 1), clBlue);
  TBitmap copy;
  copy.SetSize(3, 3);
  // BitBlt from the bound canvas handle reads what the painter's target holds.
  BitBlt(copy.Canvas()->Handle(), 0, 0, 3, 3, canvas.Handle(), 0, 0, SRCCOPY);
  EXPECT_EQ(copy.Canvas()->Pixels(1, 1), clBlue);
  EXPECT_EQ(copy.Canvas()->Pixels(2, 2), clRed);
  canvas.EndPaint();
  painter.end();
  EXPECT_EQ(window.pixel(5, 4), QColor(Qt::red).rgb());
  EXPECT_EQ(window.pixel(6, 5), QColor(Qt::blue).rgb());
  EXPECT_EQ(window.pixel(14, 13), QColor(Qt::red).rgb());
  EXPECT_EQ(window.pixel(4, 4), QColor(Qt::white).rgb());
  EXPECT_EQ(window.pixel(15, 14), QColor(Qt::white).rgb());
  // Unbound again: drawing does nothing, measuring still works.
  canvas.FillRect(Rect(0, 0, 5, 5));
  // After EndPaint the canvas has no target: drawing is dropped and Pixels gives CLR_INVALID.
  EXPECT_EQ(canvas.Pixels(0, 0), CLR_INVALID);
  EXPECT_GT(canvas.TextWidth("abc"), 0);
}

namespace {
// paintEvent fills the widget green, binds the canvas 20 x 20 at offset (10, 10), records the
// pixel under canvas (3, 3) before drawing, then fills the canvas navy.
class CanvasWidget : public QWidget {
 public:
  TColor under = -2;
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), Qt::green);
    p.translate(10, 10);
    canvas.BeginPaint(&p, 20, 20);
    under = canvas.Pixels(3, 3);
    canvas.Brush()->SetColor(clNavy);
    canvas.FillRect(Rect(0, 0, 20, 20));
    canvas.EndPaint();
  }
  TCanvas canvas;
};
}  // namespace

TEST(GraphicsCanvas, ControlCanvasReadsWhatItsWindowShows) {
  CanvasWidget w;
  w.resize(50, 40);
  // grab() renders the widget, which runs paintEvent once.
  const QImage shot = w.grab().toImage();
  // Qt green is 0, 255, 0, which as a TColor is clLime: the canvas read the pixel already on the
  // window.
  EXPECT_EQ(w.under, clLime);
  EXPECT_EQ(shot.pixel(10, 10), QColor(0, 0, 128).rgb());
  EXPECT_EQ(shot.pixel(29, 29), QColor(0, 0, 128).rgb());
  // Navy covers window 10..29 in both axes; (30, 30) is outside the 20 x 20 canvas.
  EXPECT_EQ(shot.pixel(30, 30), QColor(Qt::green).rgb());
}

TEST(GraphicsCanvas, DemoPicture) {
  TBitmap b;
  Fill(b, 360, 200, clWindow);
  TCanvas* c = b.Canvas();
  c->Brush()->SetColor(clNavy);
  c->FillRect(Rect(0, 0, 360, 24));
  c->Font()->SetColor(clWhite);
  c->Font()->SetStyle({fsBold});
  TRect title{0, 0, 360, 24};
  DrawText(c->Handle(), "予定表 Korinta！"_sj, &title, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  c->Font()->SetStyle({});
  c->Font()->SetColor(clBlack);
  c->Brush()->SetStyle(bsClear);
  c->Font()->SetHeight(-12);
  c->TextOut(8, 32, "2001年4月29日 (日) みどりの日 ＭＳ Ｐゴシック 12px"_sj);
  c->Font()->SetName("ＭＳ ゴシック"_sj);
  c->Font()->SetHeight(20);
  c->Font()->SetColor(clRed);
  c->TextOut(8, 50, "ＭＳ ゴシック 高さ20 日月火水木金土"_sj);
  // An analogue dial: an ellipse, minute dots and two hands.
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(clInfoBk);
  c->Pen()->SetColor(clBlack);
  c->Ellipse(20, 80, 130, 190);
  for (int i = 0; i < 60; ++i) {
    // Angle for minute i: i = 0 gives 2.5 pi, the top (75, 85); each step turns 6 degrees
    // clockwise, and i = 15 gives (125, 135).
    const double t = (2.5 - i / 30.0) * 3.14159265358979;
    const int x = 75 + static_cast<int>(std::lround(50 * std::cos(t)));
    const int y = 135 - static_cast<int>(std::lround(50 * std::sin(t)));
    // Dot half-size 3 every 15 minutes, 2 every 5, else 1.
    const int g = i % 15 == 0 ? 3 : i % 5 == 0 ? 2 : 1;
    c->Pen()->SetColor(clBlue);
    c->Brush()->SetColor(clBlue);
    c->Ellipse(x - g, y - g, x + g, y + g);
  }
  c->Pen()->SetColor(clAqua);
  c->Pen()->SetWidth(3);
  c->MoveTo(75, 135);
  c->LineTo(75, 100);
  c->Pen()->SetWidth(1);
  c->Pen()->SetColor(clRed);
  c->MoveTo(70, 140);
  c->LineTo(110, 120);
  // A face drawn transparently: its white corners and ring show the window colour.
  TBitmap face;
  Fill(face, 60, 40, clWhite, pf24bit);
  face.Canvas()->Pen()->SetColor(clGreen);
  face.Canvas()->Brush()->SetColor(clLime);
  face.Canvas()->Ellipse(0, 0, 60, 40);
  face.Canvas()->Brush()->SetColor(clWhite);
  face.Canvas()->Ellipse(20, 12, 40, 28);
  face.SetTransparent(true);
  c->Brush()->SetColor(clSilver);
  c->FillRect(Rect(160, 90, 350, 190));
  c->Draw(170, 100, &face);
  c->StretchDraw(Rect(240, 100, 340, 180), &face);

  // The picture is written as a PNG for a person to look at; the pixel checks below run after
  // saving.
  const QString dir = QStringLiteral(KORINTA_BINARY_DIR "/artifacts");
  QDir().mkpath(dir);
  ASSERT_TRUE(b.ToImage().save(dir + "/graphics-demo.png"));
  // The face is at (170, 100) and its key is the white bottom-left: face (1, 1) is a white corner
  // outside the ellipse, face (30, 20) the white inner ring, both showing silver.
  EXPECT_EQ(c->Pixels(171, 101), clSilver);
  EXPECT_EQ(c->Pixels(200, 120), clSilver);  // the hole of the ring
  EXPECT_EQ(c->Pixels(200, 105), clLime);
  EXPECT_EQ(c->Pixels(200, 100), clGreen);  // the rim of the face stays
}
