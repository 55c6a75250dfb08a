#pragma once
// A list of equally sized images, drawn by index with their mask colour left out.
#include <memory>
#include <vector>

#include "platform/forms/Components.h"
#include "platform/graphics/Graphics.h"

class TImageList : public TComponent {
 public:
  explicit TImageList(TComponent* AOwner);
  ~TImageList() override;

  int Width() const { return FWidth; }
  void SetWidth(int Value);
  int Height() const { return FHeight; }
  void SetHeight(int Value);
  int Count() const { return static_cast<int>(FImages.size()); }

  // Adds the picture cut into Width x Height images, left to right; pixels of MaskColor are
  // left out when drawing. Returns the index of the first image added.
  int AddMasked(TBitmap* Image, TColor MaskColor);
  // Without a mask: the colour of each image's bottom-left pixel is left out.
  int Add(TBitmap* Image);
  void Delete(int Index);
  void Clear();
  // Copies image Index into Bitmap.
  void GetBitmap(int Index, TBitmap* Bitmap) const;
  // Draws image Index at (X, Y); a disabled image is drawn in grey.
  void Draw(TCanvas* Canvas, int X, int Y, int Index, bool Enabled = true) const;

  // A strip of images stored with a description (Bitmap.FileName), cut into the list after
  // loading.
  TBitmap* Bitmap() const { return FStrip.get(); }
  void Loaded() override;

  TNotifyEvent OnChange;

 private:
  struct Image {
    std::unique_ptr<TBitmap> picture;
    TColor mask;
  };
  void Changed();
  int FWidth = 16;
  int FHeight = 16;
  std::vector<Image> FImages;
  std::unique_ptr<TBitmap> FStrip;
};
