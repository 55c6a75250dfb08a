/*
 * Paints a picture as tiles over the background of a windowed control, the container, through a
 * background painter registered on it. Changes to the picture or to the tile size drop the cached
 * scaled tile and repaint the container. The container is taken from the owner or the parent
 * component, and is dropped when it is freed. Stored pictures are read by a custom reader that
 * accepts bitmaps only.
 */
#include "platform/wallpaper/MDIWallpaper.h"

#include <algorithm>

#include "platform/forms/Streaming.h"

TMDIWallpaper::TMDIWallpaper(TComponent* AOwner) : TComponent(AOwner), FPicture(std::make_unique<TPicture>()) {
  FPicture->OnChange = [this](TObject*) { Changed(); };
  SetContainer(dynamic_cast<TWinControl*>(AOwner));
}

TMDIWallpaper::~TMDIWallpaper() {
  // Cleared before FPicture is destroyed after this body, so that its destruction cannot call
  // Changed on this object.
  FPicture->OnChange = nullptr;
  SetContainer(nullptr);
}

void TMDIWallpaper::BeforeDestruction() {
  // Detaches from the container while the object is still whole. The painter lambda captures this,
  // so it must not outlive the object.
  SetContainer(nullptr);
  TComponent::BeforeDestruction();
}

void TMDIWallpaper::SetPicture(const TPicture* Value) {
  // The picture's content is copied in with Assign; nullptr and the wallpaper's own picture are
  // ignored.
  if (Value && Value != FPicture.get()) FPicture->Assign(const_cast<TPicture*>(Value));
}

// A tile size of 0 means the picture's own size.
int TMDIWallpaper::TileWidth() const { return FTileWidth > 0 ? FTileWidth : FPicture->Width(); }
int TMDIWallpaper::TileHeight() const { return FTileHeight > 0 ? FTileHeight : FPicture->Height(); }

void TMDIWallpaper::SetTileWidth(int Value) {
  Value = std::max(0, Value);
  if (Value == FTileWidth) return;
  FTileWidth = Value;
  Changed();
}

void TMDIWallpaper::SetTileHeight(int Value) {
  Value = std::max(0, Value);
  if (Value == FTileHeight) return;
  FTileHeight = Value;
  Changed();
}

void TMDIWallpaper::SetContainer(TWinControl* Value) {
  if (Value == FContainer) return;
  if (FContainer) {
    FContainer->RemoveBackgroundPainter(this);
    FContainer->RemoveFreeNotification(this);
  }
  FContainer = Value;
  if (FContainer) {
    FContainer->FreeNotification(this);
    FContainer->AddBackgroundPainter(this, [this](TCanvas* C, const TRect& R) { PaintOn(C, R); });
  }
}

void TMDIWallpaper::SetParentComponent(TComponent* Value) { SetContainer(dynamic_cast<TWinControl*>(Value)); }

void TMDIWallpaper::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  // The container goes first: nothing is left to paint on.
  if (Operation == opRemove && AComponent == FContainer) FContainer = nullptr;
}

void TMDIWallpaper::Changed() {
  // The cached tile depends on the picture and the tile size, so it is rebuilt at the next paint.
  FCell.reset();
  if (FContainer) FContainer->Invalidate();
}

void TMDIWallpaper::PaintOn(TCanvas* Canvas, const TRect& Client) {
  TBitmap* pic = FPicture->Bitmap();
  const int tw = TileWidth(), th = TileHeight();
  if (pic->Empty() || pic->Width() <= 0 || pic->Height() <= 0 || tw <= 0 || th <= 0) return;
  TBitmap* cell = pic;
  // For a 64x64 picture with TileWidth 32 and TileHeight 0, the tile is 32x64. A cell scaled with
  // StretchDraw is built once and kept in FCell until Changed.
  if (tw != pic->Width() || th != pic->Height()) {
    if (!FCell) {
      FCell = std::make_unique<TBitmap>();
      FCell->SetPixelFormat(pf24bit);
      FCell->SetSize(tw, th);
      FCell->Canvas()->StretchDraw(Rect(0, 0, tw, th), pic);
    }
    cell = FCell.get();
  }
  // The wallpaper is opaque whatever the picture's transparency says.
  const bool transparent = cell->Transparent();
  if (transparent) cell->SetTransparent(false);
  // Tiles start at the client rectangle's top-left and step by the tile size. The last ones may
  // reach past Right and Bottom.
  for (int y = Client.Top; y < Client.Bottom; y += th)
    for (int x = Client.Left; x < Client.Right; x += tw) Canvas->Draw(x, y, cell);
  if (transparent) cell->SetTransparent(true);
}

namespace {
// A picture stored as data: the graphic's class name (a length byte and the name), then the
// graphic's own bytes, for a bitmap the bitmap file (possibly after its length as 4 bytes).
void ReadPictureData(TPicture* Picture, const AnsiString& Data) {
  AnsiString bytes = Data;
  // Data beginning with BM is taken as a bitmap file as it stands. Otherwise, with a name of
  // length 7, the first 8 bytes are removed, and then 4 more when BM follows them.
  if (bytes.size() >= 2 && bytes.compare(0, 2, "BM") != 0) {
    const size_t n = static_cast<unsigned char>(bytes[0]);
    const AnsiString name = bytes.substr(1, n);
    // A name length past the end of the data, or any class but TBitmap (case ignored), throws
    // EInvalidGraphic.
    if (n + 1 > bytes.size() || !AnsiSameText(name, "TBitmap"))
      throw EInvalidGraphic("ビットマップではない画像データです"_sj);
    bytes = bytes.substr(n + 1);
    if (bytes.size() >= 6 && bytes.compare(4, 2, "BM") == 0) bytes = bytes.substr(4);
  }
  // No bytes after the header means an empty picture: the bitmap is cleared and nothing is loaded.
  if (bytes.empty()) {
    Picture->Bitmap()->Clear();
    return;
  }
  Picture->Bitmap()->LoadFromBytes(bytes);
}
}  // namespace

void RegisterWallpaperClass() {
  DeclareClass<TPicture, TPersistent>("TPicture").Custom("Data", [](TPicture* p, const TValue& v, TReader&) {
    ReadPictureData(p, v.AsBinary());
  });
  RegisterClass<TMDIWallpaper, TComponent>("TMDIWallpaper")
      .Object("Picture", &TMDIWallpaper::Picture)
      .Property("TileWidth", &TMDIWallpaper::SetTileWidth)
      .Property("TileHeight", &TMDIWallpaper::SetTileHeight);
}
