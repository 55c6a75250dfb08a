// The client's own pictures as committed: their sizes, their shapes and the default skin's
// skin.dat; and a contact sheet of them to look at, every picture on a tile of its own.
#include <gtest/gtest.h>

#include <QFile>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QString>

#include <memory>
#include <string>
#include <vector>

#include "components/Region.h"
#include "platform/controls/ImgList.h"
#include "platform/forms/Icons.h"
#include "platform/graphics/Graphics.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/SysUtils.h"
#include "tests/support/FormsTestUtil.h"

using namespace korinta::test;

namespace {
// Paths are rooted at KORINTA_SOURCE_DIR, so the test reads the files under the source tree.
const QString kClient = QString::fromUtf8(KORINTA_SOURCE_DIR) + "/client";
const QString kSkin = kClient + "/skin/Default";
const QString kPictures = kClient + "/pictures";
// Every key-pixel check below compares with this exact colour, so a pixel one step off counts as
// part of the picture.
constexpr TColor kKey = clFuchsia;

// Loads a bitmap from a Qt path. A failed load surfaces as whatever LoadFromFile throws;
// CheckPicture catches it with ASSERT_NO_THROW, and the other tests let it fail them.
std::unique_ptr<TBitmap> Load(const QString& Path) {
  auto b = std::make_unique<TBitmap>();
  b->LoadFromFile(FromSystemPath(Path.toStdString()));
  return b;
}

// Returns the whole file for byte-for-byte comparison, or an empty array when the file cannot be
// opened.
QByteArray FileBytes(const QString& Path) {
  QFile f(Path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct Expected {
  const char* name;
  int width, height;
  bool shaped;  // its bottom-left pixel is the key and its shape is cut out with it
};
// Each of these is checked in both the skin folder and the pictures folder, and the two copies
// must match byte for byte.
const Expected kSkinPictures[] = {
    {"caption.bmp", 640, 23, true}, {"button1.bmp", 19, 21, true},  {"button1b.bmp", 19, 21, true},
    {"button2.bmp", 19, 21, true},  {"button2b.bmp", 19, 21, true}, {"button3.bmp", 19, 21, true},
    {"button3b.bmp", 19, 21, true}, {"push1.bmp", 61, 20, true},    {"push1b.bmp", 61, 20, true},
    {"push1c.bmp", 61, 20, true},   {"wall.bmp", 38, 53, false},
};
// These are only in the pictures folder. All six share the 19 x 21 button size and must differ
// from each other.
const Expected kQuick[] = {
    {"quick1.bmp", 19, 21, true}, {"quick2.bmp", 19, 21, true}, {"quick3.bmp", 19, 21, true},
    {"quick4.bmp", 19, 21, true}, {"quick5.bmp", 19, 21, true}, {"quick6.bmp", 19, 21, true},
};

// Counts exact matches over every pixel, row by row; a 19 x 21 picture costs 399 PixelColor calls.
int Count(TBitmap* B, TColor C) {
  int n = 0;
  for (int y = 0; y < B->Height(); ++y)
    for (int x = 0; x < B->Width(); ++x) n += B->PixelColor(x, y) == C;
  return n;
}

void CheckPicture(const QString& Folder, const Expected& E) {
  // The trace names both picture and folder, because each Expected is checked in two folders.
  SCOPED_TRACE(std::string(E.name) + " in " + Folder.toStdString());
  std::unique_ptr<TBitmap> b;
  // ASSERT_NO_THROW returns only from CheckPicture, so a failed load skips the rest of this
  // picture while the caller's loop goes on.
  ASSERT_NO_THROW(b = Load(Folder + "/" + E.name));
  EXPECT_EQ(b->Width(), E.width);
  EXPECT_EQ(b->Height(), E.height);
  const int keys = Count(b.get(), kKey);
  // An unshaped picture passes only when it has no key pixel at all.
  if (!E.shaped) {
    EXPECT_EQ(keys, 0);
    return;
  }
  EXPECT_EQ(b->PixelColor(0, E.height - 1), kKey);
  // Converted as the shaped controls do: a shape that leaves out the corners and keeps most.
  TRgnDataBlock block;
  ASSERT_NO_THROW(BitmapToRgnData(b.get(), block));
  EXPECT_GT(block.size(), 32u);
  // The key count must be at least one and under half the area. For 19 x 21 that is 399 / 2 = 199
  // in integer division, so at most 198 key pixels; for the 640 x 23 caption, at most 7359.
  EXPECT_GT(keys, 0);
  EXPECT_LT(keys, E.width * E.height / 2);
  EXPECT_EQ(b->PixelColor(0, 0), kKey);  // rounded corners
}
}  // namespace

TEST(SkinArtPictures, TheDefaultSkinAndThePicturesHaveTheirSizesAndShapes) {
  for (const Expected& e : kSkinPictures) {
    CheckPicture(kSkin, e);
    CheckPicture(kPictures, e);
    // The stored pictures are the default skin's.
    EXPECT_EQ(FileBytes(kSkin + "/" + e.name), FileBytes(kPictures + "/" + e.name)) << e.name;
  }
  for (const Expected& e : kQuick) CheckPicture(kPictures, e);
  // Each quick-entry button has a glyph of its own.
  for (int i = 0; i < 6; ++i)
    for (int j = i + 1; j < 6; ++j)
      EXPECT_NE(FileBytes(kPictures + "/" + kQuick[i].name), FileBytes(kPictures + "/" + kQuick[j].name)) << i << j;
}

// toolbar.bmp is one 144 x 16 strip. The list must cut it into nine images, and each is checked
// after GetBitmap copies it out.
TEST(SkinArtPictures, TheToolbarStripCutsIntoNineMaskedImages) {
  auto strip = Load(kPictures + "/toolbar.bmp");
  EXPECT_EQ(strip->Width(), 16 * 9);
  EXPECT_EQ(strip->Height(), 16);
  TImageList list(nullptr);
  list.Add(strip.get());
  ASSERT_EQ(list.Count(), 9);
  // Every image shows something and leaves its corners out.
  for (int i = 0; i < 9; ++i) {
    TBitmap img;
    list.GetBitmap(i, &img);
    const int keys = Count(&img, kKey);
    // Each image has 256 pixels. More than 16 key pixels means the corners are cut, and fewer than
    // 216 leaves at least 41 pixels of glyph.
    EXPECT_GT(keys, 16) << i;
    EXPECT_LT(keys, 16 * 16 - 40) << i;
    EXPECT_EQ(img.PixelColor(0, 15), kKey) << i;
  }
}

TEST(SkinArtPictures, TheIconsRead) {
  // Each icon is paired with its expected square size: 32 for the application icon and 16 for the
  // tray icon.
  for (auto [name, size] : {std::pair{"Korinta.ico", 32}, std::pair{"IconTray1.ico", 16}}) {
    TIcon icon;
    ASSERT_NO_THROW(icon.LoadFromFile(FromSystemPath((kPictures + "/" + name).toStdString()))) << name;
    EXPECT_EQ(icon.Width(), size) << name;
    EXPECT_EQ(icon.Height(), size) << name;
    // Transparent round its page, opaque in the middle.
    QImage img = icon.ToImage();
    // The corner must be fully transparent and the centre fully opaque. The centre is (16, 16) for
    // the 32-pixel icon and (8, 8) for the 16-pixel one.
    EXPECT_EQ(qAlpha(img.pixel(0, 0)), 0) << name;
    EXPECT_EQ(qAlpha(img.pixel(size / 2, size / 2)), 255) << name;
  }
}

TEST(SkinArtPictures, SkinDatHoldsNineLinesWithTheButtonsOnTheStrip) {
  const QByteArray bytes = FileBytes(kSkin + "/skin.dat");
  // The file must end in CRLF. Dropping those two bytes before splitting on LF leaves exactly nine
  // pieces, so a trailing blank line or a missing line both fail.
  ASSERT_TRUE(bytes.endsWith("\r\n"));
  const QList<QByteArray> lines = bytes.left(bytes.size() - 2).split('\n');
  ASSERT_EQ(lines.size(), 9);
  std::vector<int> values;
  for (int i = 0; i < 9; ++i) {
    // Every piece but the last still carries its CR; the last one lost it with the trimmed CRLF.
    ASSERT_TRUE(lines[i].endsWith('\r') || i == 8) << i;
    const std::string line = lines[i].endsWith('\r') ? lines[i].chopped(1).toStdString() : lines[i].toStdString();
    if (i == 0) {
      EXPECT_EQ(line, "Default");
      continue;
    }
    ASSERT_NO_THROW(values.push_back(StrToInt(line))) << i << ": " << line;
    EXPECT_EQ(IntToStr(values.back()), line) << "written as the platform writes an integer";
  }
  // Close, roll and toolbar buttons: 19 x 21 each, inside the 640 x 23 strip, not overlapping.
  for (int b = 0; b < 3; ++b) {
    // Values come in pairs, top then left, one pair per button. With a 19 x 21 button in a 640 x
    // 23 strip, top must lie in 0..2 and left in 0..621.
    const int top = values[2 * b], left = values[2 * b + 1];
    EXPECT_GE(top, 0);
    EXPECT_LE(top + 21, 23);
    EXPECT_GE(left, 0);
    EXPECT_LE(left + 19, 640);
    // The buttons share one row, so only their lefts need to be at least a button width apart.
    for (int o = 0; o < b; ++o) EXPECT_GE(std::abs(left - values[2 * o + 1]), 19);
  }
  EXPECT_GT(values[1], values[3]);  // close at the far right
  EXPECT_EQ(values[6], 16777215);
  EXPECT_EQ(values[7], 0);
}

// ---------------------------------------------------------------------------------------------

namespace {
// The picture with its key pixels showing Behind, scaled.
QImage OnGround(const QString& Path, const QColor& Behind, int Scale) {
  // Converting to RGB32 first gives every pixel a fixed layout, so masking with 0xFFFFFF compares
  // only the colour bits.
  QImage img = Load(Path)->ToImage().convertToFormat(QImage::Format_RGB32);
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if ((img.pixel(x, y) & 0xFFFFFF) == 0xFF00FF) img.setPixelColor(x, y, Behind);
  // Scaling without a transform mode uses Qt's fast, unsmoothed scaling, so each source pixel
  // becomes a Scale x Scale block with no blended edges.
  return img.scaled(img.width() * Scale, img.height() * Scale);
}
}  // namespace

TEST(SkinArtPictures, ContactSheetShowsEveryPictureOnItsTile) {
  const int scale = 3;
  const QColor ground(0xF7, 0xF8, 0xFA);
  // The sheet starts taller than needed and is cut to y + 10, where the rows end, before it is
  // saved.
  QImage sheet(1320, 900, QImage::Format_RGB32);
  sheet.fill(ground);
  struct Tile {
    QString name;
    QRect place;
  };
  // Every drawn image records its rectangle here, so the checks at the end inspect exactly those
  // areas of the saved sheet.
  std::vector<Tile> tiles;
  QPainter p(&sheet);
  QFont label("IPAGothic");
  label.setPixelSize(13);
  p.setFont(label);
  p.setPen(QColor(0x44, 0x55, 0x66));
  auto caption = [&](int x, int y, const QString& t) { p.drawText(x, y, t); };
  const QColor strip(0x55, 0x76, 0x9C), paper(0xEE, 0xF1, 0xF5), face(0xEF, 0xEF, 0xEF);

  // The title strip as the window shows it, at twice its size: buttons where skin.dat puts them
  // and the title text.
  {
    QImage title(640, 23, QImage::Format_RGB32);
    title.fill(QColor(0x30, 0x30, 0x30));
    QPainter t(&title);
    t.drawImage(0, 0, OnGround(kSkin + "/caption.bmp", QColor(0x30, 0x30, 0x30), 1));
    const char* buttons[] = {"button1.bmp", "button2.bmp", "button3.bmp"};
    // The lefts are fixed here, 20 pixels apart. Each 19-wide button drawn at top 1 ends at row 22
    // of the 23-row strip.
    const int lefts[] = {618, 598, 578};
    for (int i = 0; i < 3; ++i) {
      // ARGB32 with the key pixels set to 0 makes them fully transparent, so drawImage lets the
      // caption show through around each button.
      QImage b = Load(kSkin + "/" + buttons[i])->ToImage().convertToFormat(QImage::Format_ARGB32);
      for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x)
          if ((b.pixel(x, y) & 0xFFFFFF) == 0xFF00FF) b.setPixel(x, y, 0);
      t.drawImage(lefts[i], 1, b);
    }
    QFont bold("IPAGothic");
    bold.setPixelSize(12);
    bold.setBold(true);
    t.setFont(bold);
    t.setPen(Qt::white);
    t.drawText(QRect(0, 0, 640, 23), Qt::AlignCenter, QString::fromUtf8("Korinta！"));
    t.end();
    caption(10, 18, "title strip (x2)");
    // Drawn at 1280 x 46 from y 26, the strip's tile ends at 72, above the first row's start at
    // 100.
    p.drawImage(10, 26, title.scaled(1280, 46));
    tiles.push_back({"title strip", QRect(10, 26, 1280, 46)});
  }
  int y = 100;
  // A row puts its title at y + 14, its images at y + 22 and each name 16 below its image. x steps
  // by the image width plus 24, but at least 120, and y then moves down by the tallest image plus
  // 64. For the title buttons, 19 x 21 at x3 is 57 x 63, so x steps by 120 and y goes from 100 to
  // 227, then to 354 after the quick row.
  auto row = [&](const QString& title, const std::vector<std::pair<QString, QImage>>& images) {
    caption(10, y + 14, title);
    int x = 10;
    int h = 0;
    for (const auto& [name, img] : images) {
      p.drawImage(x, y + 22, img);
      tiles.push_back({name, QRect(x, y + 22, img.width(), img.height())});
      caption(x, y + 22 + img.height() + 16, name);
      x += std::max(img.width() + 24, 120);
      h = std::max(h, img.height());
    }
    y += h + 64;
  };
  row("title buttons (x3, on the strip)", {{"button1", OnGround(kSkin + "/button1.bmp", strip, scale)},
                                           {"button1b", OnGround(kSkin + "/button1b.bmp", strip, scale)},
                                           {"button2", OnGround(kSkin + "/button2.bmp", strip, scale)},
                                           {"button2b", OnGround(kSkin + "/button2b.bmp", strip, scale)},
                                           {"button3", OnGround(kSkin + "/button3.bmp", strip, scale)},
                                           {"button3b", OnGround(kSkin + "/button3b.bmp", strip, scale)}});
  row("quick-entry buttons (x3, on the wallpaper)",
      {{"quick1 年休", OnGround(kPictures + "/quick1.bmp", paper, scale)},
       {"quick2 午前半休", OnGround(kPictures + "/quick2.bmp", paper, scale)},
       {"quick3 午後半休", OnGround(kPictures + "/quick3.bmp", paper, scale)},
       {"quick4 出張", OnGround(kPictures + "/quick4.bmp", paper, scale)},
       {"quick5 午前出張", OnGround(kPictures + "/quick5.bmp", paper, scale)},
       {"quick6 午後出張", OnGround(kPictures + "/quick6.bmp", paper, scale)}});
  // At x3 the push buttons are 183 x 60 and the toolbar strip is 432 x 48, so this row is 60 tall
  // and moves y from 354 to 478.
  row("push buttons (x3) and the toolbar strip (x3)",
      {{"push1", OnGround(kSkin + "/push1.bmp", paper, scale)},
       {"push1b", OnGround(kSkin + "/push1b.bmp", paper, scale)},
       {"push1c", OnGround(kSkin + "/push1c.bmp", paper, scale)},
       {"toolbar 0-8", OnGround(kPictures + "/toolbar.bmp", face, scale)}});
  // The wallpaper, one cell at x3 and tiled at x1 with a push button and its caption over it.
  {
    // Eight columns of 38 and three rows of 53 cover all 300 x 159 pixels, with the last column
    // clipped at 300, so the image needs no fill.
    QImage tiled(300, 159, QImage::Format_RGB32);
    QPainter t(&tiled);
    QImage cell = Load(kSkin + "/wall.bmp")->ToImage();
    for (int ty = 0; ty < 159; ty += 53)
      for (int tx = 0; tx < 300; tx += 38) t.drawImage(tx, ty, cell);
    QFont f("IPAGothic");
    f.setPixelSize(11);
    t.setFont(f);
    const char* faces[] = {"push1.bmp", "push1b.bmp", "push1c.bmp"};
    const char* texts[] = {"反映", "終了", "選択"};
    for (int i = 0; i < 3; ++i) {
      QImage b = Load(kSkin + "/" + faces[i])->ToImage().convertToFormat(QImage::Format_ARGB32);
      for (int yy = 0; yy < b.height(); ++yy)
        for (int xx = 0; xx < b.width(); ++xx)
          if ((b.pixel(xx, yy) & 0xFFFFFF) == 0xFF00FF) b.setPixel(xx, yy, 0);
      // The buttons sit at x 20, 110 and 200 on row 110 and end at row 130, inside the 159-row
      // image. The third caption is grey and the others black.
      t.drawImage(20 + i * 90, 110, b);
      t.setPen(i == 2 ? QColor(0x99, 0x99, 0x99) : Qt::black);
      t.drawText(QRect(20 + i * 90, 110, 61, 20), Qt::AlignCenter, QString::fromUtf8(texts[i]));
    }
    QImage tray;
    {
      TIcon icon;
      icon.LoadFromFile(FromSystemPath((kPictures + "/IconTray1.ico").toStdString()));
      // The 16-pixel tray icon scaled to 48 and the 32-pixel main icon scaled to 96 are both x3.
      tray = icon.ToImage().scaled(48, 48);
    }
    TIcon main;
    main.LoadFromFile(FromSystemPath((kPictures + "/Korinta.ico").toStdString()));
    // Painting on tiled must end before row draws it onto the sheet.
    t.end();
    row("wallpaper (x3, tiled x1 with push buttons) and icons (x3)",
        {{"wall", cell.scaled(38 * scale, 53 * scale)}, {"wall tiled", tiled},
         {"Korinta.ico", main.ToImage().scaled(96, 96)}, {"IconTray1.ico", tray}});
  }
  // p is ended before the sheet is copied and saved.
  p.end();
  // The wallpaper row is 159 tall, so y ends at 478 + 159 + 64 = 701 and the sheet is cut to 711
  // of its 900 rows.
  ASSERT_LE(y + 10, sheet.height()) << "every row fits the sheet";
  sheet = sheet.copy(0, 0, 1320, y + 10);
  ASSERT_TRUE(sheet.save(ArtifactPath("skin-default.png")));

  // A picture that is missing, empty or of another size moves the rows or leaves its tile plain:
  // the sheet keeps its size, and every tile shows a picture of more than one colour that covers
  // most of it.
  EXPECT_EQ(sheet.width(), 1320);
  EXPECT_EQ(sheet.height(), 711);
  // One title strip, six title buttons, six quick buttons, four tiles in the push row and four in
  // the wallpaper row make 21.
  ASSERT_EQ(tiles.size(), 21u);
  for (const Tile& t : tiles) {
    SCOPED_TRACE(t.name.toStdString());
    ASSERT_FALSE(t.place.isEmpty());
    ASSERT_TRUE(sheet.rect().contains(t.place));
    int covered = 0;
    QRgb first = sheet.pixel(t.place.topLeft());
    bool several = false;
    for (int py = t.place.top(); py <= t.place.bottom(); ++py)
      for (int px = t.place.left(); px <= t.place.right(); ++px) {
        const QRgb c = sheet.pixel(px, py);
        // A tile passes when over half its pixels differ from the ground colour and not all of
        // them are one colour.
        covered += c != ground.rgb();
        several = several || c != first;
      }
    EXPECT_TRUE(several);
    EXPECT_GT(covered, t.place.width() * t.place.height() / 2);
  }
}
