#pragma once
// A tiled wallpaper: a non-visual component that covers the client area of its container (the
// form or group box it is placed on) with its picture, in cells of TileWidth x TileHeight
// starting at the top-left corner. The picture is stretched to the cell; with cells of the
// picture's own size it is drawn unscaled. It lies behind everything the container draws and
// holds: a group box's frame and caption, transparent labels and the child controls.
#include <memory>

#include "platform/forms/Controls.h"
#include "platform/graphics/Graphics.h"

class TMDIWallpaper : public TComponent {
 public:
  // A wallpaper made with an owner that is a windowed control covers that owner until it is
  // given another container.
  explicit TMDIWallpaper(TComponent* AOwner);
  ~TMDIWallpaper() override;
  void BeforeDestruction() override;

  // A picture loaded into it in place repaints the container.
  TPicture* Picture() const { return FPicture.get(); }
  void SetPicture(const TPicture* Value);

  // The cell size; 0 (the default) stands for the picture's width or height.
  int TileWidth() const;
  void SetTileWidth(int Value);
  int TileHeight() const;
  void SetTileHeight(int Value);

  // The control whose background it paints, or nullptr.
  TWinControl* Container() const { return FContainer; }
  void SetContainer(TWinControl* Value);

  void SetParentComponent(TComponent* Value) override;
  TComponent* GetParentComponent() const override { return FContainer; }
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  void PaintOn(TCanvas* Canvas, const TRect& Client);
  void Changed();

  std::unique_ptr<TPicture> FPicture;
  // The picture at the cell size, made on first need after a change.
  std::unique_ptr<TBitmap> FCell;
  int FTileWidth = 0;
  int FTileHeight = 0;
  TWinControl* FContainer = nullptr;
};

// Makes TMDIWallpaper creatable from stored descriptions (its picture as Picture.FileName or
// Picture.Data). Call once at program start, after RegisterStandardControls(); calling again
// does no harm.
void RegisterWallpaperClass();
