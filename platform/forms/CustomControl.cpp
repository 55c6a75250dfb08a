/*
 * Owns a canvas that PaintWindow binds to the painter over the client area only while Paint runs;
 * the Unbind guard ends the paint even if Paint throws.
 */
#include "platform/forms/Controls.h"

TCustomControl::TCustomControl(TComponent* AOwner) : TWinControl(AOwner), FCanvas(std::make_unique<TCanvas>()) {}

TCustomControl::~TCustomControl() = default;

void TCustomControl::PaintWindow(HDC) {
  if (!FPainter) return;
  struct Unbind {
    TCanvas* c;
    ~Unbind() { c->EndPaint(); }
  };
  TRect r = ClientRect();
  FCanvas->BeginPaint(FPainter, r.Width(), r.Height());
  Unbind unbind{FCanvas.get()};
  Paint();
}
