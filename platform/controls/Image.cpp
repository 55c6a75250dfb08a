/*
 * Repaints the image whenever its picture changes, except for changes made during Paint. Paint
 * draws the bitmap unscaled at (0, 0) with its Transparent flag temporarily set to the control's
 * and then restored; FPainting keeps that temporary change from causing another repaint.
 */
#include "platform/controls/ExtCtrls.h"

TImage::TImage(TComponent* AOwner) : TGraphicControl(AOwner), FPicture(std::make_unique<TPicture>()) {
  FWidth = 105;
  FHeight = 105;
  FControlStyle = FControlStyle + csReplicatable;
  FPicture->OnChange = [this](TObject*) {
    if (!FPainting) Invalidate();
  };
}

// The callback captures this, so it is cleared before the picture is destroyed.
TImage::~TImage() { FPicture->OnChange = nullptr; }

void TImage::SetPicture(const TPicture* Value) {
  if (Value) FPicture->Assign(const_cast<TPicture*>(Value));
}

void TImage::SetTransparent(bool Value) {
  if (Value == FTransparent) return;
  FTransparent = Value;
  Invalidate();
}

void TImage::Paint() {
  TBitmap* b = FPicture->Bitmap();
  // No bitmap or an empty one draws nothing.
  if (!b || b->Empty()) return;
  FPainting = true;
  bool was = b->Transparent();
  if (was != FTransparent) b->SetTransparent(FTransparent);
  Canvas()->Draw(0, 0, b);
  if (was != FTransparent) b->SetTransparent(was);
  FPainting = false;
}
