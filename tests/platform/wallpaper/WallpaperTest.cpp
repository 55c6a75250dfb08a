// The tiled wallpaper behind forms and group boxes.
#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>
#include <QWidget>

#include <memory>
#include <string>

#include "platform/controls/ExtCtrls.h"
#include "platform/controls/ImgList.h"
#include "platform/controls/StdCtrls.h"
#include "platform/forms/Forms.h"
#include "platform/forms/Streaming.h"
#include "platform/rtl/LittleEndian.h"
#include "platform/rtl/Sjis.h"
#include "platform/rtl/SysUtils.h"
#include "platform/toolbar/TB97.h"
#include "platform/wallpaper/MDIWallpaper.h"
#include "tests/support/FormsTestUtil.h"

using namespace korinta::test;

namespace {
// A 10 x 6 picture: red on the left half, blue on the right, a lime top-left pixel (unless
// Plain).
std::unique_ptr<TBitmap> Halves(TColor Left = clRed, TColor Right = clBlue, bool Plain = false) {
  // Columns 0 to 4 get Left and 5 to 9 get Right. The lime pixel at (0, 0) marks where each tile
  // starts, so the tests can tell one cell of the tiling from the next.
  auto b = std::make_unique<TBitmap>();
  b->SetPixelFormat(pf24bit);
  b->SetSize(10, 6);
  TCanvas* c = b->Canvas();
  c->Brush()->SetColor(Left);
  c->FillRect(Rect(0, 0, 5, 6));
  c->Brush()->SetColor(Right);
  c->FillRect(Rect(5, 0, 10, 6));
  if (!Plain) c->SetPixels(0, 0, clLime);
  return b;
}

// ColorToRGB comes first so that system colours such as clBtnShadow compare as the RGB values a
// screenshot holds.
QColor Q(TColor C) { return ColorToQColor(ColorToRGB(C)); }

// Pending events are processed before the grab, so any layout and repaint queued by earlier
// setters shows in the image.
QImage Shot(TWinControl* C) {
  ProcessEvents();
  return C->Handle()->grab().toImage();
}

// Two upper-case digits per byte, high nibble first: byte 74 gives 74 >> 4 = 4 and 74 & 15 = 10,
// so "4A". This is the form text for a braced binary property such as Picture.Data.
std::string Hex(const std::string& Bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string hex;
  for (unsigned char b : Bytes) {
    hex += digits[b >> 4];
    hex += digits[b & 15];
  }
  return hex;
}
}  // namespace

// A tile size of 0 means the picture's own 10 x 6. At that size x = 15 gives 15 % 10 = 5, which is
// blue, and (10, 6) starts the next cell, which is lime. At 20 x 12 each picture pixel covers 2 x
// 2, so lime fills (0..1, 0..1) and reappears at (21, 13). At 5 x 6 columns are halved, so x = 3
// shows picture column 6, which is blue.
TEST(WallpaperTiling, CellsOfThePictureSizeOrStretchedToTheStoredSize) {
  struct Case {
    const char* name;
    int tw, th;
    // Points of the form and the colour expected there.
    std::vector<std::pair<QPoint, QColor>> pixels;
  } cases[] = {
      {"picture size", 0, 0,
       {{{0, 0}, QColor(0, 255, 0)}, {{4, 5}, QColor(255, 0, 0)}, {{5, 0}, QColor(0, 0, 255)},
        {{10, 0}, QColor(0, 255, 0)}, {{15, 1}, QColor(0, 0, 255)}, {{10, 6}, QColor(0, 255, 0)},
        {{91, 57}, QColor(255, 0, 0)}}},
      {"stretched to 20 x 12", 20, 12,
       {{{1, 1}, QColor(0, 255, 0)}, {{9, 11}, QColor(255, 0, 0)}, {{10, 0}, QColor(0, 0, 255)},
        {{19, 11}, QColor(0, 0, 255)}, {{20, 0}, QColor(0, 255, 0)}, {{21, 13}, QColor(0, 255, 0)},
        {{30, 12}, QColor(0, 0, 255)}}},
      {"squeezed to 5 x 6", 5, 6,
       {{{0, 1}, QColor(255, 0, 0)}, {{3, 0}, QColor(0, 0, 255)}, {{5, 1}, QColor(255, 0, 0)}}},
  };
  for (const Case& c : cases) {
    TForm form(nullptr);
    form.SetBounds(0, 0, 97, 61);
    // Owned by the form and given no container, the wallpaper takes its owner as the container.
    auto* wall = new TMDIWallpaper(&form);
    EXPECT_EQ(wall->Container(), &form);
    wall->Picture()->Bitmap()->Assign(*Halves());
    wall->SetTileWidth(c.tw);
    wall->SetTileHeight(c.th);
    // Set to 0, the getters report the picture's size instead.
    EXPECT_EQ(wall->TileWidth(), c.tw ? c.tw : 10) << c.name;
    EXPECT_EQ(wall->TileHeight(), c.th ? c.th : 6) << c.name;
    form.Show();
    QImage shot = Shot(&form);
    for (const auto& [p, colour] : c.pixels) EXPECT_EQ(shot.pixelColor(p), colour) << c.name << " " << p.x() << "," << p.y();
  }
}

// The first check has no picture, so the form's white colour shows. After that, loading a file
// into the same Picture object must repaint without any reassignment.
TEST(WallpaperTiling, ALoadInPlaceRepaintsAndRemovingTheWallpaperLeavesTheColour) {
  QTemporaryDir dir;
  const AnsiString green = FromSystemPath(dir.path().toStdString() + "/green.bmp");
  Halves(clGreen, clGreen)->SaveToFile(green);
  TForm form(nullptr);
  form.SetBounds(0, 0, 40, 20);
  form.SetColor(clWhite);
  auto* wall = new TMDIWallpaper(&form);
  form.Show();
  EXPECT_EQ(Shot(&form).pixelColor(7, 3), QColor(255, 255, 255));  // no picture: the colour
  wall->Picture()->Bitmap()->Assign(*Halves());
  EXPECT_EQ(Shot(&form).pixelColor(7, 3), QColor(0, 0, 255));
  wall->Picture()->LoadFromFile(green);
  EXPECT_EQ(Shot(&form).pixelColor(7, 3), QColor(0, 128, 0));
  // The all-green file still has the lime origin pixel, because Plain was left false.
  EXPECT_EQ(Shot(&form).pixelColor(0, 0), QColor(0, 255, 0));
  // Freed, it paints no more; a wallpaper whose container goes first is left without one.
  wall->Free();
  // Once freed, the wallpaper no longer paints, and the form's own colour shows again.
  EXPECT_EQ(Shot(&form).pixelColor(7, 3), QColor(255, 255, 255));
  auto* box = new TGroupBox(&form);
  box->SetParent(&form);
  // With no owner, freeing the box clears the container, and Container then reads null.
  auto* orphan = new TMDIWallpaper(nullptr);
  orphan->SetContainer(box);
  box->Free();
  EXPECT_EQ(orphan->Container(), nullptr);
  orphan->Free();
}

// Both pictures are plain, so any pixel that is not the wallpaper colour is drawing by the label
// or the box.
TEST(WallpaperTiling, LiesBehindTransparentLabelsAndGroupBoxFrames) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 200, 120);
  auto* formWall = new TMDIWallpaper(&form);
  formWall->Picture()->Bitmap()->Assign(*Halves(clRed, clRed, true));
  auto* label = new TLabel(&form);
  label->SetParent(&form);
  label->SetBounds(2, 2, 60, 14);
  label->SetTransparent(true);
  label->SetCaption("あ"_sj);
  auto* box = new TGroupBox(&form);
  box->SetParent(&form);
  box->SetBounds(80, 20, 100, 80);
  box->SetCaption("設定"_sj);
  auto* boxWall = new TMDIWallpaper(&form);
  // The wallpaper belongs to the form, but SetParentComponent makes the box its container, as
  // nesting does in a stored description.
  boxWall->SetParentComponent(box);
  EXPECT_EQ(boxWall->Container(), box);
  boxWall->Picture()->Bitmap()->Assign(*Halves(clYellow, clYellow, true));
  form.Show();
  QImage shot = Shot(&form);
  EXPECT_EQ(shot.pixelColor(50, 10), QColor(255, 0, 0));   // beside the label's text
  EXPECT_EQ(shot.pixelColor(70, 50), QColor(255, 0, 0));   // the form outside the box
  EXPECT_EQ(shot.pixelColor(130, 60), QColor(255, 255, 0)); // inside the box: its own wallpaper
  // The frame and the caption are drawn over it.
  QImage boxShot = Shot(box);
  // Scan down column 50 past the yellow wallpaper to the first frame pixel. The assert stops the
  // test if the column holds only wallpaper.
  int top = 0;
  while (top < boxShot.height() && boxShot.pixelColor(50, top) == QColor(255, 255, 0)) ++top;
  ASSERT_LT(top, boxShot.height());
  EXPECT_EQ(boxShot.pixelColor(50, top), Q(clBtnShadow));
  EXPECT_EQ(boxShot.pixelColor(0, 60), Q(clBtnShadow));
  // The caption lies on its own background: no wallpaper shows between its letters.
  int face = 0;
  // The rows above the frame line at x 9 to 29 hold the caption. Counting clBtnFace pixels shows
  // that its background is filled in, not merely drawn over the wallpaper.
  for (int y = 0; y < top; ++y)
    for (int x = 9; x < 30; ++x) {
      EXPECT_NE(boxShot.pixelColor(x, y), QColor(255, 255, 0)) << x << "," << y;
      if (boxShot.pixelColor(x, y) == Q(clBtnFace)) ++face;
    }
  EXPECT_GT(face, 10);
  // Only the label's glyph is drawn over the form's wallpaper.
  QImage labelPart = shot.copy(2, 2, 14, 14);
  int ink = 0;
  for (int y = 0; y < labelPart.height(); ++y)
    for (int x = 0; x < labelPart.width(); ++x)
      if (labelPart.pixelColor(x, y) != QColor(255, 0, 0)) ++ink;
  EXPECT_GT(ink, 5);
  // (1, 1) lies outside the label's bounds, so it must still be the wallpaper.
  EXPECT_EQ(shot.pixelColor(1, 1), QColor(255, 0, 0));
}

// Each pass stores the box's picture in one of three ways: after a class-name header, after that
// header plus a 32-bit little-endian size, and as bare bitmap bytes. All three must load.
TEST(WallpaperDescription, ReadsFileNameOrDataAndTilesItsBlocksContainer) {
  RegisterWallpaperClass();
  QTemporaryDir dir;
  Halves()->SaveToFile(FromSystemPath(dir.path().toStdString() + "/wall.bmp"));
  const std::string bmp = Halves(clYellow, clYellow)->SaveToBytes();
  const std::string data = std::string("\x07TBitmap") + bmp;
  std::string sized = std::string("\x07TBitmap");
  // PutLE32 appends the byte count of the bitmap before the bytes themselves.
  PutLE32(sized, static_cast<std::uint32_t>(bmp.size()));
  sized += bmp;
  for (const std::string& stored : {data, sized, bmp}) {
    const std::string text = "object F: TForm\n"
                             "  object MDIWallpaper1: TMDIWallpaper\n"
                             "    TileWidth = 38\n    TileHeight = 53\n"
                             "    Picture.FileName = 'wall.bmp'\n"
                             "  end\n"
                             "  object GroupBox1: TGroupBox\n"
                             "    Left = 10\n    Top = 10\n    Width = 100\n    Height = 60\n"
                             "    object MDIWallpaper2: TMDIWallpaper\n"
                             "      Picture.Data = {" + Hex(stored) + "}\n"
                             "    end\n"
                             "  end\n"
                             "end\n";
    TForm form(nullptr);
    // The directory argument is what lets 'wall.bmp' resolve to the file saved above.
    ReadComponentText(&form, text, FromSystemPath(dir.path().toStdString()));
    auto* w1 = dynamic_cast<TMDIWallpaper*>(form.FindComponent("MDIWallpaper1"));
    auto* w2 = dynamic_cast<TMDIWallpaper*>(form.FindComponent("MDIWallpaper2"));
    ASSERT_TRUE(w1 && w2);
    EXPECT_EQ(w1->Container(), &form);
    // Declared inside GroupBox1, the second wallpaper tiles that box, not the form.
    EXPECT_EQ(w2->Container(), form.FindComponent("GroupBox1"));
    EXPECT_EQ(w1->TileWidth(), 38);
    EXPECT_EQ(w1->TileHeight(), 53);
    EXPECT_EQ(w1->Picture()->Width(), 10);
    EXPECT_EQ(w2->Picture()->Bitmap()->PixelColor(3, 3), clYellow);
    // No TileWidth is stored for it, so the width comes from the picture's 10 pixels.
    EXPECT_EQ(w2->TileWidth(), 10);
  }
  // Data of another kind of picture is refused.
  TForm form(nullptr);
  // Only the class-name header differs here, and the read must throw.
  const std::string bad = "object F: TForm\n  object W: TMDIWallpaper\n    Picture.Data = {" +
                          Hex(std::string("\x09TMetafile") + "xxxx") + "}\n  end\nend\n";
  EXPECT_ANY_THROW(ReadComponentText(&form, bad, ""));
}

// A picture to look at: the client's toolbar images on a dock of two bars, over a group box
// with the client's wallpaper.
TEST(WallpaperPicture, DockBarsAndAWallpaperedGroupBox) {
  RegisterToolbarClasses();
  // These are real client pictures from the source tree, so the result depends on those files.
  const std::string pictures = std::string(KORINTA_SOURCE_DIR) + "/client/pictures/";
  TForm form(nullptr);
  form.SetBounds(0, 0, 320, 150);
  auto* images = new TImageList(&form);
  {
    TBitmap strip;
    strip.LoadFromFile(FromSystemPath(pictures + "toolbar.bmp"));
    images->Add(&strip);
  }
  // Add splits the loaded strip into separate images, and the check expects nine of them.
  ASSERT_EQ(images->Count(), 9);
  auto* dock = new TDock97(&form);
  dock->SetParent(&form);
  dock->SetBoundLines({blTop, blBottom});
  // These are the image indices shown on each bar, left to right.
  const std::vector<int> order[2] = {{0, 1, 2, 3, 8}, {4, 5, 7, 6}};
  TToolbar97* bars[2];
  for (int b = 0; b < 2; ++b) {
    bars[b] = new TToolbar97(&form);
    bars[b]->SetParent(dock);
    bars[b]->SetDockPos(b * 125);
    for (int index : order[b]) {
      auto* button = new TToolbarButton97(&form);
      button->SetParent(bars[b]);
      button->SetImages(images);
      button->SetImageIndex(index);
    }
  }
  // The delete button disabled, as with no line selected.
  bars[0]->Controls(2)->SetEnabled(false);
  auto* box = new TGroupBox(&form);
  box->SetParent(&form);
  box->SetBounds(10, 36, 300, 104);
  box->SetCaption("短縮設定"_sj);
  auto* wall = new TMDIWallpaper(&form);
  // The container is set directly here, rather than through SetParentComponent.
  wall->SetContainer(box);
  wall->SetTileWidth(38);
  wall->SetTileHeight(53);
  wall->Picture()->LoadFromFile(FromSystemPath(pictures + "wall.bmp"));
  auto* label = new TLabel(&form);
  label->SetParent(box);
  label->SetBounds(16, 40, 240, 14);
  label->SetTransparent(true);
  label->SetCaption("壁紙の上の透明なラベル"_sj);
  form.Show();
  // The settings button framed, as under the mouse.
  MouseMove(bars[1]->Controls(0), 5, 5);
  QImage shot = Shot(&form);
  // The grab is written out as an artifact for viewing, and the save must succeed.
  ASSERT_TRUE(shot.save(ArtifactPath("toolbar-wallpaper.png")));
  EXPECT_EQ(dock->Height(), 26);
  // Inside the box, away from the label: the wallpaper's own pixel of that cell.
  TBitmap cell;
  cell.LoadFromFile(FromSystemPath(pictures + "wall.bmp"));
  // Tiles are laid out from the box's client origin. With 38 x 53 tiles, x = 200 gives 200 % 38 =
  // 10 and y = 80 gives 80 % 53 = 27, so the expected colour is wall.bmp's pixel (10, 27).
  const int x = 200, y = 80;  // in the box
  TPoint boxOrigin = box->ClientToScreen(Point(0, 0));
  TPoint formOrigin = form.ClientToScreen(Point(0, 0));
  // Subtracting the form's client origin turns the box point into form coordinates, which the
  // form's screenshot uses.
  EXPECT_EQ(QColorToColor(shot.pixelColor(boxOrigin.X - formOrigin.X + x, boxOrigin.Y - formOrigin.Y + y)),
            cell.PixelColor(x % 38, y % 53));
}
