/*
 * Keeps images of FWidth x FHeight as separate 24-bit bitmaps, each with its own mask colour.
 * AddMasked cuts a source strip into tiles from left to right. Draw greys disabled tiles and
 * arranges for a masked tile's transparent pixel to be the mask colour. Changing the size discards
 * all images, and each change raises OnChange. A strip loaded into FStrip is cut with Add once
 * loading ends.
 */
#include "platform/controls/ImgList.h"

#include <QImage>

#include <algorithm>

TImageList::TImageList(TComponent* AOwner) : TComponent(AOwner), FStrip(std::make_unique<TBitmap>()) {}

TImageList::~TImageList() = default;

void TImageList::Changed() {
  if (OnChange) OnChange(this);
}

void TImageList::SetWidth(int Value) {
  // Non-positive or unchanged sizes are ignored; images of the old size are dropped.
  if (Value <= 0 || Value == FWidth) return;
  FWidth = Value;
  FImages.clear();
  Changed();
}

void TImageList::SetHeight(int Value) {
  if (Value <= 0 || Value == FHeight) return;
  FHeight = Value;
  FImages.clear();
  Changed();
}

int TImageList::AddMasked(TBitmap* Source, TColor MaskColor) {
  int first = Count();
  if (!Source || Source->Empty()) return first;
  QImage all = Source->ToImage();
  // Whole tiles are cut; a source narrower than one tile still gives one partial tile. A 40-wide
  // source with FWidth 16 gives tiles at 0 and 16, and the last 8 columns are dropped; a 10-wide
  // one gives one tile.
  for (int x = 0; x + FWidth <= all.width() || (x == 0 && all.width() > 0); x += FWidth) {
    QImage part(FWidth, FHeight, QImage::Format_RGB32);
    // The tile is prefilled with the mask colour (white for clNone), so the area the source does
    // not cover is left out when drawn.
    part.fill(ColorToQColor(MaskColor == clNone ? clWhite : MaskColor));
    for (int y = 0; y < FHeight && y < all.height(); ++y)
      for (int i = 0; i < FWidth && x + i < all.width(); ++i) part.setPixel(i, y, all.pixel(x + i, y));
    Image img;
    img.picture = std::make_unique<TBitmap>();
    img.picture->SetPixelFormat(pf24bit);
    img.picture->FromImage(part);
    img.mask = MaskColor;
    FImages.push_back(std::move(img));
    // Stops once a tile reaches the source's right edge: a 32-wide strip ends after the tile at
    // 16.
    if (x + FWidth >= all.width()) break;
  }
  Changed();
  return first;
}

int TImageList::Add(TBitmap* Source) {
  if (!Source || Source->Empty()) return Count();
  // The mask is the source's bottom-left pixel, taken once for the whole strip.
  return AddMasked(Source, Source->PixelColor(0, Source->Height() - 1));
}

void TImageList::Delete(int Index) {
  if (Index < 0 || Index >= Count()) ListIndexError(Index);
  FImages.erase(FImages.begin() + Index);
  Changed();
}

void TImageList::Clear() {
  FImages.clear();
  Changed();
}

void TImageList::GetBitmap(int Index, TBitmap* Bitmap) const {
  if (Index < 0 || Index >= Count()) ListIndexError(Index);
  // A null Bitmap is ignored, but Index is still checked.
  if (Bitmap) Bitmap->Assign(*FImages[static_cast<size_t>(Index)].picture);
}

void TImageList::Draw(TCanvas* Canvas, int X, int Y, int Index, bool Enabled) const {
  if (!Canvas || Index < 0 || Index >= Count()) return;
  const Image& img = FImages[static_cast<size_t>(Index)];
  TBitmap b;
  b.SetPixelFormat(pf24bit);
  QImage q = img.picture->ToImage();
  QRgb mask = ColorToQColor(img.mask).rgb();
  if (!Enabled) {
    for (int y = 0; y < q.height(); ++y)
      for (int x = 0; x < q.width(); ++x) {
        QRgb p = q.pixel(x, y);
        // Only the RGB bits are compared; mask pixels stay as they are so they are still left out.
        if ((p & 0xFFFFFF) == (mask & 0xFFFFFF)) continue;
        // Grey is pulled halfway to white: a pixel of grey level 100 becomes 177.
        int g = (qGray(p) + 255) / 2;
        q.setPixel(x, y, qRgb(g, g, g));
      }
  }
  b.FromImage(q);
  if (img.mask != clNone) {
    // The mask colour is the picture's transparent colour: put it in the bottom-left pixel's
    // place for the canvas, which takes that pixel's colour.
    b.SetTransparent(true);
    // When the tile's bottom-left pixel differs from the mask, the tile is drawn with an extra row
    // of mask colour below it: a 16x16 tile becomes 16x17, whose bottom-left pixel is the mask.
    if (b.PixelColor(0, b.Height() - 1) != ColorToRGB(img.mask)) {
      TBitmap keyed;
      keyed.SetPixelFormat(pf24bit);
      QImage k(q.width(), q.height() + 1, QImage::Format_RGB32);
      k.fill(ColorToQColor(img.mask));
      for (int y = 0; y < q.height(); ++y)
        for (int x = 0; x < q.width(); ++x) k.setPixel(x, y, q.pixel(x, y));
      keyed.FromImage(k);
      keyed.SetTransparent(true);
      Canvas->Draw(X, Y, &keyed);
      return;
    }
  }
  Canvas->Draw(X, Y, &b);
}

void TImageList::Loaded() {
  TComponent::Loaded();
  // The strip replaces any images and is emptied once cut.
  if (!FStrip->Empty()) {
    FImages.clear();
    Add(FStrip.get());
    FStrip->Clear();
  }
}
